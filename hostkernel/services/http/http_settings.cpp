/*
 * Reads the extension's settings from the session into an http_settings, starting from the
 * defaults and replacing those that are present. The first unusable value ends the reading through
 * refuse, which records the setting's name.
 */
#include "hostkernel/services/http/http_settings.h"

#include <string_view>

#include "host/handle_services.h"
#include "hostkernel/services/http/http_statuses.h"
#include "hostkernel/session.h"
#include "hostkernel/settings.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

/* Seconds a time limit may hold: a day. */
constexpr int64_t longest_limit = 86400;

// Narrows the name unit by unit, which is enough because the names passed in are plain ASCII.
vek::status_t refuse(const char16_t *name) {
  std::string n;
  for (const char16_t *p = name; *p != 0; ++p) n.push_back(static_cast<char>(*p));
  session::current().inserts().set_for(status_http_bad_setting, {n});
  return status_http_bad_setting;
}

// A missing setting leaves the default in place. A value that is not an integer, or lies outside 1
// to 86400, is refused: 0 and 86401 both fail.
vek::status_t read_limit(const settings_store &store, const char16_t *name, int64_t *seconds) {
  if (!store.contains(name)) return vek::status_ok;
  int64_t value = 0;
  uint64_t size = sizeof value;
  if (store.get(name, vek::setting_integer, &value, &size) != vek::status_ok || value <= 0 ||
      value > longest_limit)
    return refuse(name);
  *seconds = value;
  return vek::status_ok;
}

}  // namespace

vek::status_t read_http_settings(http_settings *out) {
  *out = http_settings{};
  const settings_store &store = session::current().settings();
  if (vek::status_t s = read_limit(store, http_setting_timeout, &out->timeout_seconds)) return s;
  if (vek::status_t s =
          read_limit(store, http_setting_connect_timeout, &out->connect_timeout_seconds))
    return s;
  if (store.contains(http_setting_ca_file)) {
    uint64_t size = 0;
    // The call without a buffer asks for the size in bytes, hence the division for the count of
    // UTF-16 units.
    store.get(http_setting_ca_file, vek::setting_text, nullptr, &size);
    std::u16string text(size / sizeof(char16_t), u'\0');
    // A NUL inside the path is refused because curl takes the name as a C string and would stop
    // there, opening a different file.
    if (store.get(http_setting_ca_file, vek::setting_text, text.data(), &size) != vek::status_ok ||
        !transcode(vek::encoding_utf16le, vek::encoding_utf8,
                   std::string_view(reinterpret_cast<const char *>(text.data()), size),
                   &out->ca_file) ||
        out->ca_file.empty() || out->ca_file.find('\0') != std::string::npos)
      return refuse(http_setting_ca_file);
  }
  return vek::status_ok;
}

}  // namespace hk
