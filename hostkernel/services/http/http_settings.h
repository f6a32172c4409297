/*
 * The host settings of the HTTP extension, read at every request:
 * JVHTTP.TIMEOUT (seconds for the whole request, default 300),
 * JVHTTP.CONNECT_TIMEOUT (seconds for the connection, default 30) and
 * JVHTTP.CA_FILE (a file of trusted certificates instead of the system's).
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_SETTINGS_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_SETTINGS_H

#include <cstdint>
#include <string>

#include "host/status.h"

namespace hk {

struct http_settings {
  int64_t timeout_seconds = 300;
  int64_t connect_timeout_seconds = 30;
  std::string ca_file;             /* empty: the system's trusted certificates */
};

inline constexpr char16_t http_setting_timeout[] = u"JVHTTP.TIMEOUT";
inline constexpr char16_t http_setting_connect_timeout[] = u"JVHTTP.CONNECT_TIMEOUT";
inline constexpr char16_t http_setting_ca_file[] = u"JVHTTP.CA_FILE";

/* The current session's settings; a time limit that is not a positive
 * integer, or a CA file that is not a text, gives status_http_bad_setting
 * with the setting's name kept as its insert. */
vek::status_t read_http_settings(http_settings *out);

}  // namespace hk

#endif
