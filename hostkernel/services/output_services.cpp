/*
 * Output-delivery services: host strings and writes to stream objects.
 *
 * host_stream_write turns its format into bytes and hands each piece to the
 * stream through method 7102 (write bytes: 504 the bytes, 939 their count),
 * so any stream class that answers 7102 can be written this way.
 */
#include <cstdarg>
#include <cstring>

#include "frame/dispatch.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/service.h"

namespace hk {

void *host_make_string(const char *text, int32_t length) {
  if (text == nullptr || length < 0) length = 0;
  return intern_host_string(std::string_view(text ? text : "", static_cast<size_t>(length)));
}
HK_SERVICE(host_make_string);

vek::status_t host_string_text(void *, void *string, const char **text, int32_t *length) {
  auto s = static_cast<const host_string *>(string);
  if (text) *text = s ? s->text : nullptr;
  if (length) *length = s ? s->length : 0;
  return vek::status_ok;
}
HK_SERVICE(host_string_text);

namespace {

vek::status_t write_piece(void *stream, const void *bytes, int32_t count) {
  vek::host_arg_item items[2] = {vek::item_pointer(attr_buffer, const_cast<void *>(bytes)),
                                 vek::item_int(attr_byte_count, count)};
  return vek::kernel_call_method(stream, nullptr, method_write_bytes, 2, items);
}

}  // namespace

vek::status_t host_stream_write(void *stream, const char *format, ...) {
  if (stream == nullptr || format == nullptr) return vek::status_bad_request;
  va_list args;
  va_start(args, format);
  vek::status_t status = vek::status_ok;
  for (const char *f = format; *f && !vek::status_failed(status); ++f) {
    if (f[0] == '*' && f[1] == 'b') {
      ++f;
      int32_t count = va_arg(args, int32_t);
      const void *bytes = va_arg(args, const void *);
      status = count < 0 || (count > 0 && bytes == nullptr) ? vek::status_bad_request
                                                            : write_piece(stream, bytes, count);
    } else if (f[0] == 'i' || f[0] == 'l') {
      int32_t value = va_arg(args, int32_t);
      unsigned char bytes[sizeof value];
      std::memcpy(bytes, &value, sizeof value);
      status = write_piece(stream, bytes, sizeof value);
    } else {
      status = vek::status_bad_request;
    }
  }
  va_end(args);
  return status;
}
HK_SERVICE(host_stream_write);

}  // namespace hk
