/*
 * Operations of the host handle (host vector word 82) and of the service
 * objects it holds, beyond journals (host/journal.h): host settings, the
 * national-language service object and its transcoders, and the system
 * service object with its native stack walk.
 *
 * Slot 14 of the host handle is a function; slots 27 and 185 are words that
 * hold the service objects themselves.
 */
#ifndef VEK_HOST_HANDLE_SERVICES_H
#define VEK_HOST_HANDLE_SERVICES_H

#include <cstddef>
#include <cstdint>

#include "host/host_vector.h"
#include "host/status.h"

namespace vek {

/* ---- host settings (host handle slot 14) ------------------------------- */

/* Reads a setting by its UTF-16 name (length in units, compared without
 * regard to ASCII case) as the kind asked for into value, whose capacity
 * is *size on entry; *size receives the value's size.  0 on success. */
using handle_get_setting_fn = status_t (*)(void *handle, const char16_t *name,
                                           int64_t name_length, int32_t kind, void *value,
                                           uint64_t *size);

enum setting_kind : int32_t {
  setting_text = 1,       /* UTF-16 units, no terminator */
  setting_integer = 3,    /* a signed 64-bit integer (8 bytes) */
};

constexpr status_t status_setting_not_found = status_code(0x80008035u);
constexpr status_t status_setting_wrong_kind = status_code(0x80008036u);

/* The setting that holds the session encoding id (an integer). */
constexpr char16_t setting_session_encoding[] = u"JVNLS.KUB_SESSION_CEI";
constexpr size_t setting_session_encoding_length = 21;
static_assert(sizeof(setting_session_encoding) / sizeof(char16_t) ==
              setting_session_encoding_length + 1);

/* ---- the national-language service object (host handle slot 27) -------- */

enum nls_service_slot : size_t {
  nls_make_transcoder = 16,        /* nls_make_transcoder_fn */
  nls_encoding_services = 64,      /* nls_encoding_services_fn */
  nls_session_encoding_id = 78,    /* nls_session_encoding_fn */
  nls_service_slot_count = 80,
};

/* A transcoder from UTF-16 to the given encoding, or null. */
using nls_make_transcoder_fn = void *(*)(void *services, int64_t encoding, int64_t zero1,
                                         int64_t zero2);
using nls_session_encoding_fn = int32_t (*)(void *services);

/* The encoding service object of an encoding id into *object; 0 on
 * success.  The national-language services keep the object: its slot 2
 * releases nothing. */
using nls_encoding_services_fn = status_t (*)(void *services, int64_t encoding, int64_t zero,
                                              void **object);

/* Word 3 of an encoding service object points to the encoding's
 * information record. */
constexpr size_t encoding_services_information_word = 3;
/* Words of an encoding service object. */
constexpr size_t encoding_services_word_count = 80;

struct encoding_information {
  uint32_t flags;
};
static_assert(sizeof(encoding_information) == 4);

/* Text of the encoding is UTF-8 as it stands: it needs no conversion. */
constexpr uint32_t encoding_flag_utf8_as_is = 0x1;

/* Host encoding ids used by the frame and the stand-in. */
enum host_encoding : int32_t {
  encoding_utf8 = 20,
  encoding_utf16le = 25,
  encoding_ascii = 28,
  encoding_latin1 = 29,
};

/* Transcoder slot 4: converts source (length in bytes) into target
 * (capacity in bytes); *length receives the bytes written; 0 when the whole
 * text was converted.  No terminator is written. */
using transcoder_convert_fn = status_t (*)(void *transcoder, const void *source,
                                           int64_t source_length, void *target,
                                           int64_t target_capacity, int64_t *length,
                                           int64_t zero);
using interface_release_fn = void (*)(void *object);

/* ---- the system service object (host handle slot 185) ------------------- */

/* Word 19 of the system service object points to a table of operations. */
constexpr size_t system_services_table_word = 19;
constexpr size_t system_services_word_count = 20;

enum system_table_slot : size_t {
  system_walk_native_stack = 7,
  system_table_slot_count = 8,
};

/* Called once per frame with the frame's text (NUL-terminated). */
using native_frame_fn = int32_t (*)(const char *frame_text, void *state);

/* Walks the caller's native stack: the walk's own frame and then skip
 * frames are left out; at most limit frames are given (limit 0: no limit). */
using system_walk_stack_fn = void (*)(void *handle, int32_t limit, int32_t skip,
                                      native_frame_fn callback, void *state);

}  // namespace vek

#endif
