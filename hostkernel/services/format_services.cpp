/*
 * Format, informat and function services over the stand-in's engine
 * (hostkernel/formats/): parsing specifications, looking formats,
 * informats and functions up by name, applying formats and informats.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "hostkernel/formats/format_status.h"
#include "hostkernel/formats/format_table.h"
#include "hostkernel/formats/function_table.h"
#include "hostkernel/formats/renderers.h"
#include "hostkernel/formats/spec_parse.h"
#include "hostkernel/service.h"

namespace hk {

namespace {

using formats::definition;
using formats::direction;
using formats::value_kind;
using vek::status_t;

std::string_view counted(const char *text, int64_t length) {
  if (text == nullptr || length <= 0) return {};
  return {text, static_cast<size_t>(length)};
}

const definition *format_of(void *handle, direction dir) {
  const definition *d = formats::from_handle(handle);
  return d && d->dir == dir ? d : nullptr;
}

/* The BEST text of a number, without blanks: what a character format or
 * informat makes of one. */
std::string number_text(double value) {
  char buf[32];
  formats::render_best(value, 32, 0, buf);
  size_t start = 0;
  while (start < 32 && buf[start] == ' ') ++start;
  return std::string(buf + start, 32 - start);
}

void set_output_length(vek::format_apply_request *r, int n) {
  r->capacity = static_cast<uint32_t>(n);
  r->output_length = static_cast<uint32_t>(n);
}

/* Reads a number with a numeric informat; invalid data is a warning that
 * names the text and the informat. */
status_t read_number(const definition &d, std::string_view text, int64_t width, int64_t decimals,
                     double *value) {
  if (width > 0 && static_cast<size_t>(width) < text.size()) text = text.substr(0, static_cast<size_t>(width));
  int dec = formats::settle_decimals(d, decimals);
  int32_t r = d.kind == value_kind::numeric
                  ? d.read_number(text.data(), static_cast<int>(text.size()), dec, value)
                  : formats::read_plain(text.data(), static_cast<int>(text.size()), dec, value);
  if (r == formats::invalid_data)
    return formats::fail_with(formats::status_invalid_data, {std::string(text), d.name});
  return vek::status_ok;
}

}  // namespace

status_t host_format_parse(vek::format_parse_request *request, char *name, int16_t *width,
                           int16_t *decimals) {
  if (request == nullptr || name == nullptr || width == nullptr || decimals == nullptr ||
      (request->text == nullptr && request->text_length > 0))
    return vek::status_bad_request;
  std::string_view text = counted(request->text, request->text_length);
  formats::format_spec parsed;
  if (!formats::parse_spec(text, &parsed))
    return formats::fail_with(formats::status_bad_spec, {std::string(text)});
  static_assert(formats::max_field_size <= INT16_MAX, "widths and decimals travel in 16 bits");
  std::memcpy(name, parsed.name.data(), parsed.name.size());
  *width = static_cast<int16_t>(parsed.width);
  *decimals = static_cast<int16_t>(parsed.decimals);
  return vek::status_ok;
}
HK_SERVICE(host_format_parse);

status_t host_format_create(void *env, const char *name, int32_t length, int32_t kind,
                            void *limits, void **handle_out) {
  if (handle_out == nullptr) return vek::status_bad_request;
  std::string_view asked = counted(name, length);
  if (kind == vek::format_kind_function) {
    const formats::function_definition *f = formats::find_function(asked);
    if (f == nullptr) return formats::fail_with(formats::status_function_not_found, {std::string(asked)});
    if (limits) std::memcpy(limits, &f->descriptor, sizeof f->descriptor);
    *handle_out = reinterpret_cast<void *>(static_cast<uintptr_t>(formats::function_id(f)));
    return vek::status_ok;
  }
  if (kind != vek::format_kind_format && kind != vek::format_kind_informat)
    return vek::status_bad_request;
  const bool is_format = kind == vek::format_kind_format;
  const definition *d = formats::find(asked, is_format ? direction::format : direction::informat);
  if (d == nullptr)
    return formats::fail_with(is_format ? formats::status_format_not_found : formats::status_informat_not_found,
                              {std::string(asked)});
  if (limits) std::memcpy(limits, &d->limits, sizeof d->limits);
  *handle_out = formats::handle_of(d);
  return vek::status_ok;
}
HK_SERVICE(host_format_create);

/* Handles name table entries; there is nothing to release. */
status_t host_format_free(void *env, void *handle) {
  return formats::from_handle(handle) ? vek::status_ok : formats::status_bad_handle;
}
HK_SERVICE(host_format_free);

const char *host_format_name(void *env, void *handle) {
  const definition *d = formats::from_handle(handle);
  return d ? formats::padded_name(d) : nullptr;
}
HK_SERVICE(host_format_name);

/* width bytes into buffer (width 0: the format's default). */
status_t host_format_apply(double value, int32_t width, int32_t decimals, void *handle,
                           char *buffer) {
  const definition *d = format_of(handle, direction::format);
  if (d == nullptr) return formats::status_bad_handle;
  if (buffer == nullptr) return vek::status_bad_request;
  int w = formats::settle_width(*d, width);
  int dec = formats::settle_decimals(*d, decimals);
  if (d->kind == value_kind::numeric) {
    d->render_number(value, w, dec, buffer);
  } else {
    std::string text = number_text(value);
    d->render_text(text.data(), static_cast<int>(text.size()), w, buffer, w);
  }
  return vek::status_ok;
}
HK_SERVICE(host_format_apply);

status_t host_format_num(vek::format_apply_request *request, void *handle) {
  const definition *d = format_of(handle, direction::format);
  if (d == nullptr) return formats::status_bad_handle;
  if (request == nullptr || request->value == nullptr || request->output == nullptr)
    return vek::status_bad_request;
  const double value = *static_cast<const double *>(request->value);
  const int w = formats::settle_width(*d, request->width);
  const int dec = formats::settle_decimals(*d, request->decimals);
  auto *out = static_cast<char *>(request->output);
  const int capacity = static_cast<int>(std::min<uint32_t>(request->capacity, 0x7FFFFFFF));
  if (d->kind == value_kind::character) {
    std::string text = number_text(value);
    set_output_length(request, d->render_text(text.data(), static_cast<int>(text.size()), w, out, capacity));
    return vek::status_ok;
  }
  if (w > capacity) return formats::status_output_too_small;
  d->render_number(value, w, dec, out);
  set_output_length(request, w);
  return vek::status_ok;
}
HK_SERVICE(host_format_num);

/* A numeric format given a text writes the text right-aligned in its width. */
status_t host_format_char(vek::format_apply_request *request, void *handle) {
  const definition *d = format_of(handle, direction::format);
  if (d == nullptr) return formats::status_bad_handle;
  if (request == nullptr || request->output == nullptr ||
      (request->value == nullptr && request->value_length > 0))
    return vek::status_bad_request;
  std::string_view text = counted(static_cast<const char *>(request->value), request->value_length);
  const int w = formats::settle_width(*d, request->width);
  auto *out = static_cast<char *>(request->output);
  const int capacity = static_cast<int>(std::min<uint32_t>(request->capacity, 0x7FFFFFFF));
  if (d->kind == value_kind::character) {
    set_output_length(request, d->render_text(text.data(), static_cast<int>(text.size()), w, out, capacity));
    return vek::status_ok;
  }
  if (w > capacity) return formats::status_output_too_small;
  if (text.size() > static_cast<size_t>(w)) text = text.substr(0, static_cast<size_t>(w));
  formats::right_align(text.data(), static_cast<int>(text.size()), w, out);
  set_output_length(request, w);
  return vek::status_ok;
}
HK_SERVICE(host_format_char);

status_t host_informat_num(vek::format_apply_request *request, void *handle) {
  const definition *d = format_of(handle, direction::informat);
  if (d == nullptr) return formats::status_bad_handle;
  if (request == nullptr || request->output == nullptr ||
      (request->value == nullptr && request->value_length > 0))
    return vek::status_bad_request;
  if (request->capacity < sizeof(double)) return formats::status_output_too_small;
  std::string_view text = counted(static_cast<const char *>(request->value), request->value_length);
  double value = 0;
  status_t s = read_number(*d, text, request->width, request->decimals, &value);
  std::memcpy(request->output, &value, sizeof value);
  set_output_length(request, sizeof value);
  return s;
}
HK_SERVICE(host_informat_num);

status_t host_informat_char(vek::format_apply_request *request, void *handle) {
  const definition *d = format_of(handle, direction::informat);
  if (d == nullptr) return formats::status_bad_handle;
  if (request == nullptr || request->output == nullptr ||
      (request->value == nullptr && request->value_length > 0))
    return vek::status_bad_request;
  std::string_view text = counted(static_cast<const char *>(request->value), request->value_length);
  const int64_t width = request->width;
  if (width > 0 && static_cast<size_t>(width) < text.size()) text = text.substr(0, static_cast<size_t>(width));
  auto *out = static_cast<char *>(request->output);
  const int capacity = static_cast<int>(std::min<uint32_t>(request->capacity, 0x7FFFFFFF));
  if (d->kind == value_kind::character) {
    set_output_length(request, d->read_text(text.data(), static_cast<int>(text.size()), out, capacity));
    return vek::status_ok;
  }
  double value = 0;
  status_t s = read_number(*d, text, 0, request->decimals, &value);
  std::string shown = number_text(value);
  int n = static_cast<int>(std::min<size_t>(shown.size(), static_cast<size_t>(capacity)));
  std::memcpy(out, shown.data(), static_cast<size_t>(n));
  set_output_length(request, n);
  return s;
}
HK_SERVICE(host_informat_char);

status_t host_informat_apply(const char *text, int32_t length, int32_t width, void *handle,
                             double *value) {
  const definition *d = format_of(handle, direction::informat);
  if (d == nullptr) return formats::status_bad_handle;
  if (value == nullptr || (text == nullptr && length > 0)) return vek::status_bad_request;
  return read_number(*d, counted(text, length), width, 0, value);
}
HK_SERVICE(host_informat_apply);

status_t host_function_entry(void *env, uint32_t id, vek::host_function **entry) {
  if (entry == nullptr) return vek::status_bad_request;
  const formats::function_definition *f = formats::function_of_id(id);
  if (f == nullptr)
    return formats::fail_with(formats::status_function_not_found, {"#" + std::to_string(id)});
  *entry = f->entry;
  return vek::status_ok;
}
HK_SERVICE(host_function_entry);

}  // namespace hk
