/*
 * Status codes: signed 32-bit, negative a failure, positive a warning or
 * note, zero success.  Compare conditions (status & status_condition_mask),
 * never raw statuses, when looking for a particular code.
 */
#ifndef VEK_HOST_STATUS_H
#define VEK_HOST_STATUS_H

#include <cstdint>

namespace vek {

using status_t = int32_t;

constexpr uint32_t status_condition_mask = 0x803FFFFFu;

constexpr status_t status_code(uint32_t bits) { return static_cast<status_t>(bits); }
constexpr uint32_t status_condition(status_t s) {
  return static_cast<uint32_t>(s) & status_condition_mask;
}
constexpr bool status_failed(status_t s) { return s < 0; }

constexpr status_t status_ok = 0;
constexpr status_t status_out_of_memory = status_code(0x80000803u);
constexpr status_t status_no_such_method = status_code(0x80008001u);
constexpr status_t status_no_such_attribute = status_code(0x80008002u);
constexpr status_t status_unknown_class = status_code(0x80008008u);
constexpr status_t status_key_not_found = status_code(0x80008026u);
constexpr status_t status_error_in_error_handler = status_code(0x8001C80Bu);
constexpr status_t status_buffer_too_small = status_code(0x80002011u);
constexpr status_t status_stream_end = status_code(0x803FC064u);
/* Registry listings and reads. */
constexpr status_t status_no_more_subkeys = status_code(0x8001B006u);
constexpr status_t status_no_more_values = status_code(0x8001B007u);
constexpr status_t status_registry_buffer_too_small = status_code(0x8001B008u);
/* The stand-in's and the modules' own failures. */
constexpr status_t status_bad_request = status_code(0x80008009u);
constexpr status_t status_class_exists = status_code(0x8000800Au);
constexpr status_t status_too_many_words = status_code(0x80008031u);
/* A name or word longer than where it goes; inserts: what it is, its
 * length, the most that fits. */
constexpr status_t status_too_long = status_code(0x80008039u);

/* Conditions (without bit 31); each caller says which form it tests for. */
constexpr uint32_t condition_end_of_data = 0x801u;
constexpr uint32_t condition_end_of_directory = 0x802u;
constexpr uint32_t condition_not_assigned = 0x1004u;
constexpr uint32_t condition_member_not_found = 0x1006u;
constexpr uint32_t condition_already_exists = 0x102Eu;

/* The condition of s with or without its failure bit. */
constexpr uint32_t status_plain_condition(status_t s) {
  return static_cast<uint32_t>(s) & 0x003FFFFFu;
}

}  // namespace vek

#endif
