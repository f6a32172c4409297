#include "hostkernel/event_names.h"

#include <string>
#include <unordered_map>

#include "hostkernel/names.h"

namespace hk {



namespace {

struct variable_ids {
  std::unordered_map<std::string_view, int32_t> index;
  std::array<uint16_t, event_variable_count> ids{};

  variable_ids() {
    for (int32_t i = 0; i < event_variable_count; ++i) index.emplace(event_variable_names[i], i);
    /* The ids the tagset writes when it dispatches a trigger. */
    ids[event_var_event_name] = 3164;
    ids[event_var_empty] = 845;
    ids[event_var_state] = 1324;
    ids[event_var_source] = 1810;
    for (int32_t i = 0; i < event_variable_count; ++i) {
      if (ids[i] != 0) continue;
      int32_t id = name_id(event_variable_names[i]);
      if (id <= 0) id = intern_name(event_variable_names[i]);
      ids[i] = id > 0 && id <= 0xFFFF ? static_cast<uint16_t>(id) : uint16_t{0xFFFF};
    }
  }
};

const variable_ids &variables() {
  static const variable_ids v;
  return v;
}

}  // namespace

int32_t event_variable_index(std::string_view name) {
  const auto &index = variables().index;
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

int32_t event_option_index(uint32_t id) {
  static const auto slots = [] {
    std::unordered_map<uint32_t, int32_t> m;
    for (int32_t i = 0; i < event_option_slots; ++i) m.emplace(event_option_codes[i], i);
    return m;
  }();
  auto it = slots.find(id);
  return id == 0 || it == slots.end() ? -1 : it->second;
}

uint16_t event_variable_id(int32_t index) {
  if (index < 0 || index >= event_variable_count) return 0;
  return variables().ids[index];
}

}  // namespace hk
