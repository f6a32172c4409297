/*
 * vekxp's format check against the host formatter.  The input's first line
 * is a script's format; each further line is one argument, as vekxp passes
 * it: "#123" a number (an integer), anything else a text.  Whatever the
 * check lets through, the host formatter formats without a fault, into a
 * buffer of vekxp's size and for the log alike, and never reads an
 * argument the call does not pass: the words after the arguments point at
 * one unterminated byte each, so a text read from one of them runs past
 * its block.
 */
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/formatter.h"
#include "script/lib/vekxp_format_check.h"

namespace {

/* vekxp's buffer for getf. */
constexpr int32_t buffer_size = 256;
/* The words a call passes: the arguments, then what lies beyond them. */
constexpr int word_count = vek::vekxp_max_values + 3;

using words = int64_t[word_count];

int32_t to_buffer(char *buffer, int32_t capacity, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t n = hk::format_to_buffer(buffer, capacity, format, &args);
  va_end(args);
  return n;
}

hk::formatted for_log(const char *format, ...) {
  va_list args;
  va_start(args, format);
  hk::formatted f = hk::format_host(format, &args);
  va_end(args);
  return f;
}

/* A number as vekxp makes one: toward zero, kept within 32 bits. */
int32_t to_integer(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) v = text.starts_with('-') ? INT32_MIN : INT32_MAX;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  const size_t newline = input.find('\n');
  const std::string format(input.substr(0, newline));
  std::string_view rest = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

  std::vector<std::unique_ptr<std::string>> texts;
  vek::vekxp_value values[vek::vekxp_max_values];
  int count = 0;
  while (!rest.empty() && count < vek::vekxp_max_values) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.starts_with('#')) {
      values[count++] = vek::vekxp_value{true, to_integer(line.substr(1)), nullptr, 0};
    } else {
      texts.push_back(std::make_unique<std::string>(line));
      values[count++] = vek::vekxp_value{false, 0, texts.back()->c_str(), texts.back()->size()};
    }
  }

  vek::vekxp_check check = vek::check_vekxp_format(format.c_str(), values, count, 2);
  if (check.message != 0) return 0;

  /* One unterminated byte behind every word past the arguments. */
  std::vector<std::unique_ptr<char[]>> beyond;
  words w{};
  for (int i = 0; i < word_count; ++i) {
    if (i < count) {
      const vek::vekxp_value &v = values[i];
      w[i] = !v.is_integer ? reinterpret_cast<intptr_t>(v.text) : v.integer;
      continue;
    }
    beyond.push_back(std::make_unique<char[]>(1));
    beyond.back()[0] = 'x';
    w[i] = reinterpret_cast<intptr_t>(beyond.back().get());
  }

  auto buffer = std::make_unique<char[]>(buffer_size);
  const int32_t n = to_buffer(buffer.get(), buffer_size, format.c_str(), w[0], w[1], w[2], w[3],
                              w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]);
  if (n < 0 || n > buffer_size) {
    vekfuzz::fault("vekxp format", "the formatter gave more bytes than its buffer holds", "format", format);
  }
  for_log(format.c_str(), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]);
  return 0;
}
