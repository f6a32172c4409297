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

/* Reads the next record: *record its bytes, *length in the maximum and out
 * the record's length. */
inline status_t host_file_read(void *handle, const char **record, int32_t *length,
                               uint8_t *carriage_control) {
  auto file = static_cast<host_file_handle *>(handle);
  if (file->own_table)
    return reinterpret_cast<file_read_fn>(file->own_table[own_read])(handle, record, length,
                                                                     carriage_control);
  return reinterpret_cast<file_read_fn>(file->device_table[device_read])(
      file->device_context, record, length, carriage_control);
}

/* Writes a record with a carriage-control code. */
inline status_t host_file_write(void *handle, const char *data, int32_t length,
                                int32_t carriage_control) {
  auto file = static_cast<host_file_handle *>(handle);
  if (file->own_table)
    return reinterpret_cast<file_write_fn>(file->own_table[own_write])(handle, data, length,
                                                                       carriage_control);
  return reinterpret_cast<file_write_fn>(file->device_table[device_write])(
      file->device_context, data, length, carriage_control);
}

/* Notes the position of the next record into position (the host's size),
 * and goes back to a noted one; always through the device table. */
inline status_t host_file_note(void *handle, void *position) {
  auto file = static_cast<host_file_handle *>(handle);
  return reinterpret_cast<file_position_fn>(file->device_table[device_note])(file->device_context,
                                                                              position);
}

inline status_t host_file_point(void *handle, void *position) {
  auto file = static_cast<host_file_handle *>(handle);
  return reinterpret_cast<file_position_fn>(file->device_table[device_point])(
      file->device_context, position);
}

}  // namespace vek

#endif
