/*
 * Identifiers: the user's id, ids as text, and UUIDs (libuuid).
 *
 * The user's id is a name-based UUID of the process's user id, so it stays
 * the same for one user across sessions and differs between users.
 */
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstring>
#include <string>

#include "hostkernel/service.h"

namespace hk {

namespace {

constexpr int32_t uuid_text_length = 36;
constexpr int32_t id_bytes = 16;

/* The namespace of the stand-in's user ids (a fixed random UUID). */
constexpr uuid_t user_namespace = {0x5b, 0x0c, 0x6e, 0x1d, 0x7a, 0x43, 0x4f, 0x29,
                                   0x9e, 0x15, 0xc8, 0x02, 0x3d, 0x71, 0xa4, 0x6b};

}  // namespace

vek::status_t host_user_id(uint8_t *id) {
  if (id == nullptr) return vek::status_bad_request;
  std::string name = "uid:" + std::to_string(static_cast<unsigned long>(getuid()));
  uuid_generate_sha1(id, user_namespace, name.data(), name.size());
  return vek::status_ok;
}
HK_SERVICE(host_user_id);

vek::status_t host_id_to_text(const uint8_t *id, char *text, int32_t capacity) {
  if (id == nullptr || text == nullptr) return vek::status_bad_request;
  if (capacity < 2 * id_bytes) return vek::status_buffer_too_small;
  static const char digits[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < id_bytes; ++i) {
    text[2 * i] = digits[id[i] >> 4];
    text[2 * i + 1] = digits[id[i] & 0xF];
  }
  if (capacity > 2 * id_bytes) text[2 * id_bytes] = '\0';
  return vek::status_ok;
}
HK_SERVICE(host_id_to_text);

vek::status_t host_uuid_create(uint8_t *uuid) {
  if (uuid == nullptr) return vek::status_bad_request;
  uuid_generate_random(uuid);
  return vek::status_ok;
}
HK_SERVICE(host_uuid_create);

vek::status_t host_uuid_text(const uint8_t *uuid, char *text, int32_t capacity) {
  if (uuid == nullptr || text == nullptr) return vek::status_bad_request;
  if (capacity < uuid_text_length) return vek::status_buffer_too_small;
  char formatted[uuid_text_length + 1];
  uuid_unparse_lower(uuid, formatted);
  std::memcpy(text, formatted, uuid_text_length);
  if (capacity > uuid_text_length) text[uuid_text_length] = '\0';
  return vek::status_ok;
}
HK_SERVICE(host_uuid_text);

}  // namespace hk
