/*
 * Format and informat specifications applied to values.  The input's first
 * line is a format text (COMMA10.2, $UPCASE8., DATE9., ...), the rest a
 * value.  The format text is parsed as the host parses it (a width or
 * decimals is given or -1, never a negative number of its own); the format
 * and the informat of its name, where there are such, are applied with its
 * width and decimals: the format to the value read as a number (and, when
 * the value has eight bytes, to those bytes as a double) and to the value
 * as a text, the informat to the text.  Every output goes into a block of
 * exactly its capacity (a large one and one as small as the input makes
 * it); nothing is written past it, the length reported stays within it,
 * and a numeric format fills exactly a width within its limits.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "host/format.h"
#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view format_text) {
  vekfuzz::fault("formats", what, "format text", format_text);
}

struct parsed_format {
  std::string name;
  int width = 0;      /* 0: the default */
  int decimals = 0;
};

bool parse(std::string_view text, parsed_format *out) {
  if (text.size() > UINT16_MAX) return false;
  vek::format_parse_request request{};
  request.text = text.data();
  request.text_length = static_cast<uint16_t>(text.size());
  char name[vek::format_name_field_size];
  std::memset(name, ' ', sizeof name);
  int16_t width = 0, decimals = 0;
  if (host_format_parse(&request, name, &width, &decimals) != vek::status_ok) return false;
  if (width < -1 || decimals < -1) fault("a width or decimals parsed as a negative number", text);
  size_t length = sizeof name;
  while (length > 0 && name[length - 1] == ' ') --length;
  out->name.assign(name, length);
  out->width = width < 0 ? 0 : width;
  out->decimals = decimals < 0 ? 0 : decimals;
  return true;
}

/* A request over a block of exactly capacity bytes. */
struct applied {
  std::unique_ptr<char[]> block;
  vek::format_apply_request request{};

  applied(const parsed_format &format_text, const void *value, size_t value_length, uint32_t capacity)
      : block(std::make_unique<char[]>(capacity ? capacity : 1)) {
    request.width = static_cast<uint32_t>(format_text.width);
    request.decimals = static_cast<uint32_t>(format_text.decimals);
    request.value = value;
    request.value_length = static_cast<uint32_t>(value_length);
    request.output = block.get();
    request.capacity = capacity;
  }
};

void check_length(const applied &a, uint32_t capacity, std::string_view format_text) {
  if (a.request.output_length > capacity) fault("an output is longer than its block", format_text);
}

void apply_format(void *handle, const vek::format_limits &limits, const parsed_format &format_text,
                  double number, std::string_view text, uint32_t capacity, std::string_view format_source) {
  const bool numeric = limits.default_width > 0;  /* character formats default to the text's length */
  {
    applied a(format_text, &number, sizeof number, capacity);
    const vek::status_t s = host_format_num(&a.request, handle);
    if (s == vek::status_ok) {
      check_length(a, capacity, format_source);
      if (numeric && (a.request.output_length < static_cast<uint32_t>(limits.min_width) ||
                      a.request.output_length > static_cast<uint32_t>(limits.max_width)))
        fault("a numeric format wrote a width outside its limits", format_source);
    }
  }
  {
    applied a(format_text, text.data(), text.size(), capacity);
    if (host_format_char(&a.request, handle) == vek::status_ok) check_length(a, capacity, format_source);
  }
  /* host_format_apply writes the settled width, at most the largest. */
  const size_t widest = static_cast<size_t>(std::max<int16_t>(limits.max_width, 1));
  auto block = std::make_unique<char[]>(widest);
  host_format_apply(number, format_text.width, format_text.decimals, handle, block.get());
}

void apply_informat(void *handle, const parsed_format &format_text, std::string_view text, uint32_t capacity,
                    std::string_view format_source) {
  {
    applied a(format_text, text.data(), text.size(), sizeof(double));
    if (host_informat_num(&a.request, handle) >= 0 && a.request.output_length != sizeof(double))
      fault("a numeric informat did not give a double", format_source);
  }
  {
    applied a(format_text, text.data(), text.size(), capacity);
    if (host_informat_char(&a.request, handle) >= 0) check_length(a, capacity, format_source);
  }
  double value = 0;
  host_informat_apply(text.data(), static_cast<int32_t>(text.size()), format_text.width, handle, &value);
}

}  // namespace

/* The target plays a module in a stand-in session and calls the services
 * through the frame, as a module does. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static vektest::module_session module;
  std::string_view input(reinterpret_cast<const char *>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view format_source = input.substr(0, newline);
  /* The value's own block, so that reading past it is seen. */
  const std::string_view rest = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
  auto value_block = std::make_unique<char[]>(rest.size() + 1);
  if (!rest.empty()) std::memcpy(value_block.get(), rest.data(), rest.size());
  const std::string_view text(value_block.get(), rest.size());

  parsed_format format_text;
  if (!parse(format_source, &format_text)) return 0;

  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  const uint32_t small = static_cast<uint32_t>(size % 40);

  void *format = nullptr;
  vek::format_limits limits{};
  if (host_format_create(nullptr, format_text.name.data(), static_cast<int32_t>(format_text.name.size()),
                         vek::format_kind_format, &limits, &format) == vek::status_ok) {
    for (uint32_t capacity : {uint32_t{256}, small}) {
      apply_format(format, limits, format_text, number, text, capacity, format_source);
      if (text.size() >= sizeof(double)) {
        double bits;
        std::memcpy(&bits, text.data(), sizeof bits);
        apply_format(format, limits, format_text, bits, text, capacity, format_source);
      }
    }
    host_format_free(nullptr, format);
  }

  void *informat = nullptr;
  if (host_format_create(nullptr, format_text.name.data(), static_cast<int32_t>(format_text.name.size()),
                         vek::format_kind_informat, nullptr, &informat) == vek::status_ok) {
    for (uint32_t capacity : {uint32_t{256}, small}) apply_informat(informat, format_text, text, capacity, format_source);
    host_format_free(nullptr, informat);
  }
  return 0;
}
