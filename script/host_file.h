/*
 * Reading and writing records of a host file handle (from host_file_open
 * or host_member_open): through the handle's own operation table when it
 * has one, else through its device's.
 */
#ifndef VEK_SCRIPT_HOST_FILE_H
#define VEK_SCRIPT_HOST_FILE_H

#include <cstdint>

#include "host/host_vector.h"
#include "host/status.h"

namespace vek {

inline void *file_handle_word(void *handle, size_t offset) {
  return *reinterpret_cast<void **>(static_cast<char *>(handle) + offset);
}

/* Reads the next record: *record its bytes, *length in the maximum and out
 * the record's length. */
inline status_t host_file_read(void *handle, const char **record, int32_t *length,
                               uint8_t *carriage_control) {
  if (void **own = static_cast<void **>(file_handle_word(handle, file_handle_own_table))) {
    auto read = reinterpret_cast<status_t (*)(void *, const char **, int32_t *, uint8_t *)>(
        own[own_read]);
    return read(handle, record, length, carriage_control);
  }
  auto device = static_cast<void **>(file_handle_word(handle, file_handle_device_table));
  auto read = reinterpret_cast<status_t (*)(void *, const char **, int32_t *, uint8_t *)>(
      device[device_read]);
  return read(file_handle_word(handle, file_handle_device_context), record, length,
              carriage_control);
}

/* Writes a record with a carriage-control code. */
inline status_t host_file_write(void *handle, const char *data, int32_t length,
                                int32_t carriage_control) {
  if (void **own = static_cast<void **>(file_handle_word(handle, file_handle_own_table))) {
    auto write = reinterpret_cast<status_t (*)(void *, const char *, int32_t, int32_t)>(
        own[own_write]);
    return write(handle, data, length, carriage_control);
  }
  auto device = static_cast<void **>(file_handle_word(handle, file_handle_device_table));
  auto write = reinterpret_cast<status_t (*)(void *, const char *, int32_t, int32_t)>(
      device[device_write]);
  return write(file_handle_word(handle, file_handle_device_context), data, length,
               carriage_control);
}

}  // namespace vek

#endif
