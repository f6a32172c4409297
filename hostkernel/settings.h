/*
 * The session's host settings: values by name, read by modules through the
 * host handle's get-setting operation (slot 14) and set by the driver and
 * by tests.  Names are UTF-16 and compared without regard to ASCII case;
 * a value is an integer or a UTF-16 text.
 */
#ifndef VEK_HOSTKERNEL_SETTINGS_H
#define VEK_HOSTKERNEL_SETTINGS_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace hk {

class settings_store {
 public:
  void set_integer(std::u16string_view name, int64_t value);
  void set_text(std::u16string_view name, std::u16string_view value);
  void remove(std::u16string_view name);
  bool contains(std::u16string_view name) const;

  /* Copies the value of a setting of the given kind (vek::setting_kind)
   * into value, whose capacity is *size; *size receives the value's size.
   * Unknown name: status_setting_not_found; another kind:
   * status_setting_wrong_kind; too small: status_buffer_too_small. */
  vek::status_t get(std::u16string_view name, int32_t kind, void *value, uint64_t *size) const;

 private:
  struct setting {
    int32_t kind;
    std::vector<uint8_t> bytes;
  };
  static std::u16string key(std::u16string_view name);

  std::map<std::u16string, setting> values_;
};

/* Host handle slot 14 (vek::handle_get_setting_fn) over the current
 * session's settings. */
vek::status_t handle_get_setting(void *handle, const char16_t *name, int64_t name_length,
                                 int32_t kind, void *value, uint64_t *size);

}  // namespace hk

#endif
