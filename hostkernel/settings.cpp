/*
 * Keeps each setting as a kind and raw bytes under an upper-cased name, so one lookup path serves
 * integers and texts. The setters replace an earlier value of either kind; handle_get_setting
 * checks a module's arguments and passes the request to the current session's store.
 */
#include "hostkernel/settings.h"

#include <cstring>

#include "host/handle_services.h"
#include "hostkernel/session.h"

namespace hk {

std::u16string settings_store::key(std::u16string_view name) {
  std::u16string k(name);
  // Folds a to z and leaves other characters alone, so accented letters still differ by case.
  for (char16_t &c : k)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return k;
}

void settings_store::set_integer(std::u16string_view name, int64_t value) {
  setting s{vek::setting_integer, std::vector<uint8_t>(sizeof value)};
  std::memcpy(s.bytes.data(), &value, sizeof value);
  values_[key(name)] = std::move(s);
}

void settings_store::set_text(std::u16string_view name, std::u16string_view value) {
  setting s{vek::setting_text, std::vector<uint8_t>(value.size() * sizeof(char16_t))};
  if (!value.empty()) std::memcpy(s.bytes.data(), value.data(), s.bytes.size());
  values_[key(name)] = std::move(s);
}

void settings_store::remove(std::u16string_view name) { values_.erase(key(name)); }

bool settings_store::contains(std::u16string_view name) const {
  return values_.count(key(name)) != 0;
}

vek::status_t settings_store::get(std::u16string_view name, int32_t kind, void *value,
                                  uint64_t *size) const {
  auto it = values_.find(key(name));
  if (it == values_.end()) return vek::status_setting_not_found;
  const setting &s = it->second;
  if (s.kind != kind) return vek::status_setting_wrong_kind;
  // The capacity is read before *size is overwritten with the needed size. For the text "AB", a
  // capacity of 2 gives status_buffer_too_small and *size 4, so the caller can retry. An empty
  // text succeeds even with a null value.
  uint64_t capacity = *size;
  *size = s.bytes.size();
  if (capacity < s.bytes.size() || (value == nullptr && !s.bytes.empty()))
    return vek::status_buffer_too_small;
  if (!s.bytes.empty()) std::memcpy(value, s.bytes.data(), s.bytes.size());
  return vek::status_ok;
}

vek::status_t handle_get_setting(void *handle, const char16_t *name, int64_t name_length,
                                 int32_t kind, void *value, uint64_t *size) {
  if (name == nullptr || name_length < 0 || size == nullptr) return vek::status_bad_request;
  std::u16string_view n(name, static_cast<size_t>(name_length));
  return session::current().settings().get(n, kind, value, size);
}

}  // namespace hk
