/*
 * The texts a client converts: header texts between the session encoding
 * and UTF-16 in the client's conversion buffers, and reason and error
 * texts for the script, cut to their limit before a character that would
 * not fit.
 */
#include <cstring>
#include <string>

#include "frame/globals.h"
#include "host/handle_services.h"
#include "script/lib/vekhttp_client.h"
#include "script/lib/vekhttp_routines.h"

namespace vek {

namespace {

/* Bytes of the session encoding that one UTF-16 unit can need. */
constexpr uint64_t session_bytes_per_unit = 3;
constexpr uint64_t buffer_step = 256;

void *nls_word(size_t offset) {
  void *word = nullptr;
  std::memcpy(&word, static_cast<const uint8_t *>(host_word(hv_nls)) + offset, sizeof word);
  return word;
}

uint32_t nls_u32(size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t *>(host_word(hv_nls)) + offset, sizeof value);
  return value;
}

bool convert(void *transcoder, const void *source, int64_t source_bytes, void *target,
             int64_t capacity, int64_t *written) {
  *written = 0;
  if (source_bytes == 0) return true;
  if (transcoder == nullptr || target == nullptr) return false;
  return interface_call<status_t>(transcoder, transcoder_convert, source, source_bytes, target,
                                  capacity, written, int64_t{0}) == status_ok;
}

uint64_t rounded(uint64_t n) { return (n + buffer_step - 1) / buffer_step * buffer_step; }

}  // namespace

void *session_to_utf16() { return nls_word(nls_to_utf16); }
void *session_from_utf16() { return nls_word(nls_from_utf16); }
/* A host that leaves these ids 0 (the default encoding) means the session
 * encoding by them. */
uint32_t session_encoding_id() {
  const uint32_t id = nls_u32(nls_real_session_encoding);
  return id != 0 ? id : nls_u32(nls_session_encoding);
}
uint32_t compiler_encoding_id() {
  const uint32_t id = nls_u32(nls_compiler_encoding);
  return id != 0 ? id : nls_u32(nls_session_encoding);
}

void *make_header_transcoder(void *services, void *journal) {
  nls_transcoder_request request{};
  request.kind = nls_transcoder_request_kind;
  auto make = reinterpret_cast<nls_make_transcoder_from_request_fn>(
      interface_word(services, nls_make_transcoder_from_request));
  return make(services, int64_t{compiler_encoding_id()}, &request, journal);
}

int64_t utf16_length(http_client_record *client, const char16_t *text) {
  if (client->utf16_services == nullptr) return -1;
  auto measure = reinterpret_cast<encoding_text_length_fn>(
      interface_word(client->utf16_services, encoding_text_length));
  return measure(client->utf16_services, text);
}

status_t grow_buffer(http_client_record *client, conversion_buffer *buffer, uint64_t capacity) {
  if (buffer->capacity >= capacity) return status_ok;
  auto pool_free = reinterpret_cast<named_pool_free_fn>(interface_word(client->pool, named_pool_free));
  auto pool_alloc = reinterpret_cast<named_pool_alloc_fn>(interface_word(client->pool, named_pool_alloc));
  if (buffer->data != nullptr) pool_free(client->pool, buffer->data, static_cast<int64_t>(buffer->capacity), 0);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->used = 0;
  const uint64_t size = rounded(capacity);
  buffer->data = pool_alloc(client->pool, static_cast<int64_t>(size), 0);
  if (buffer->data == nullptr) return status_out_of_memory;
  buffer->capacity = size;
  return status_ok;
}

bool utf16_to_session(http_client_record *client, const char16_t *text, int64_t units,
                      const char **out, size_t *out_length, status_t *status) {
  *out = "";
  *out_length = 0;
  *status = status_ok;
  if (text == nullptr) return true;
  if (units == 0) units = utf16_length(client, text);
  if (units < 0) {
    *status = status_http_conversion_failed;
    return false;
  }
  if (units == 0) return true;
  conversion_buffer &a = client->buffers[0];
  *status = grow_buffer(client, &a, static_cast<uint64_t>(units) * session_bytes_per_unit);
  if (*status != status_ok) return false;
  int64_t written = 0;
  if (!convert(session_from_utf16(), text, units * 2, a.data, static_cast<int64_t>(a.capacity), &written)) {
    *status = status_http_conversion_failed;
    return false;
  }
  a.used = static_cast<uint64_t>(written);
  *out = static_cast<const char *>(a.data);
  *out_length = static_cast<size_t>(written);
  return true;
}

bool to_utf16(http_client_record *client, void *transcoder, const char *text, size_t length,
              const char16_t **out, int64_t *out_bytes, status_t *status) {
  *status = status_ok;
  conversion_buffer &b = client->buffers[1];
  *status = grow_buffer(client, &b, static_cast<uint64_t>(length) * 2);
  if (*status != status_ok) return false;
  int64_t written = 0;
  if (!convert(transcoder, text, static_cast<int64_t>(length), b.data,
               static_cast<int64_t>(b.capacity), &written)) {
    *status = status_http_conversion_failed;
    return false;
  }
  b.used = static_cast<uint64_t>(written & ~int64_t{1});
  *out = static_cast<const char16_t *>(b.data);
  *out_bytes = static_cast<int64_t>(b.used);
  return true;
}

bool push_session_text(lua_State *L, const char16_t *text, int64_t units, size_t limit) {
  std::string bytes(static_cast<size_t>(units) * session_bytes_per_unit + 4, '\0');
  int64_t written = 0;
  for (int64_t n = units;; --n) {
    /* Never cut a surrogate pair in two. */
    if (n > 0 && n < units && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) continue;
    if (!convert(session_from_utf16(), text, n * 2, bytes.data(), static_cast<int64_t>(bytes.size()), &written))
      return false;
    if (static_cast<size_t>(written) <= limit) break;
  }
  lua_pushlstring(L, bytes.data(), static_cast<size_t>(written));
  return true;
}

}  // namespace vek
