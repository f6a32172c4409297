/*
 * Module globals: written once by mcn_main, read for the module's lifetime.
 */
#ifndef VEK_FRAME_GLOBALS_H
#define VEK_FRAME_GLOBALS_H

#include <cstddef>
#include <cstdint>

#include "host/host_vector.h"

extern "C" {
/* The host vector (an array of words); the service stubs read it too. */
extern void **vek_host_vector;
/* The host's handle of this module. */
extern void *vek_module_handle;
/* Host vector word 82. */
extern void *vek_host_handle;
}

namespace vek {

inline void *host_word(size_t word) { return vek_host_vector[word]; }

inline const uint8_t *session_upper_table() {
  return static_cast<const uint8_t *>(host_word(hv_upper_table));
}
inline const uint8_t *session_lower_table() {
  return static_cast<const uint8_t *>(host_word(hv_lower_table));
}
inline const uint8_t *session_class_table() {
  return static_cast<const uint8_t *>(host_word(hv_class_table));
}

/* The session's default environment: host vector word 4, then word 34. */
inline void *session_default_environment() {
  return static_cast<void **>(host_word(hv_session))[session_default_environment_word];
}

/* True when the session encoding is a multi-byte one. */
inline bool session_is_multibyte() {
  auto encoding = static_cast<void **>(host_word(hv_encoding));
  auto info = static_cast<const uint8_t *>(encoding[encoding_info_word]);
  return info[encoding_multibyte_byte] > 0;
}

}  // namespace vek

#endif
