/*
 * Host services that only the report graphs call (host/services.def names
 * their slots; host_scanner_control is in host/services.h): module loading
 * for the picture converter, temporary names,
 * the locale, datetimes and the multi-byte collation.
 */
#ifndef VEK_HOST_GRAPH_SERVICES_H
#define VEK_HOST_GRAPH_SERVICES_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* The session's locale name as host_locale_name gives it. */
struct locale_name_record {
  uint32_t reserved0;
  char text[8];                   /* 4: not terminated */
  int32_t length;                 /* 12 */
  uint8_t reserved1[16];
};
static_assert(offsetof(locale_name_record, text) == 4);
static_assert(offsetof(locale_name_record, length) == 12);
static_assert(sizeof(locale_name_record) == 32);

/* The work area and options of host_temp_file_path (the host's own). */
struct temp_path_work_area {
  uint8_t bytes[64];
};
struct temp_path_options {
  uint64_t words[4];
};

}  // namespace vek

extern "C" {

/* Table 0: modules.  host_module_reference notes that the caller uses the
 * module code name; host_load_module loads a module by its 8-character
 * blank-padded name; host_loaded_module_entry gives its entry function. */
vek::status_t host_module_reference(int32_t code, const char *name, int32_t count, void *detail);
vek::status_t host_load_module(void **module_out, const char *name, int32_t flags, int32_t mode,
                               int32_t reserved, int32_t required);
vek::status_t host_loaded_module_entry(void *module, void **entry_out);
vek::status_t host_unload_module(void *module, int32_t flags);

/* Table 4: collation in a multi-byte session (0 equal, else the 1-based
 * position of the first difference, negative when a is the smaller). */
int32_t host_mbcs_collate_compare(const char *a, int32_t a_length, const char *b,
                                  int32_t b_length, int32_t reserved);

/* Table 21: the session's locale name. */
vek::status_t host_locale_name(void *env, vek::locale_name_record *record);

/* Table 30: a new temporary file's fileref (8 bytes written) for a
 * temporary-name context. */
vek::status_t host_temp_file_path(char *fileref_out, void *env, const char *engine,
                                  int32_t engine_length, void *context,
                                  vek::temp_path_work_area *work, vek::temp_path_options *options);

/* Table 31: temporary-name contexts: made for an environment (null when
 * none), prepared (0 when ready), given a prefix, released. */
void *xtrakcp(void *env);
int32_t xttpshi(void *context);
vek::status_t host_temp_name_prefix(void *context, const char *prefix, int32_t length);
void host_temp_name_release(void *context);

/* Table 320: a host datetime as text with a datetime format (width and
 * decimals), blank-filled to the buffer's capacity. */
vek::status_t host_format_datetime(double datetime, const char *format, int32_t width,
                                   int32_t decimals, char *buffer, int32_t capacity);
}

#endif
