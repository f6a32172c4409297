#include "hostkernel/event_names.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "hostkernel/names.h"

namespace hk {

namespace {

/* The variable names by slot, in an open-addressed table built when the
 * program is compiled: a little over twice as many places as names, found
 * by FNV-1a and the next free place. */
constexpr size_t variable_places = 512;
static_assert(variable_places >= 2 * event_variable_count);

constexpr uint32_t name_hash(std::string_view name) {
  uint32_t h = event_name_hash_start;
  for (char c : name) h = event_name_hash_step(h, static_cast<unsigned char>(c));
  return h;
}

/* Names are short: compared eight bytes at a time where both have them,
 * then byte by byte. */
bool same_name(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  if (i + 4 <= size) {
    uint32_t x, y;
    std::memcpy(&x, a.data() + i, 4);
    std::memcpy(&y, b.data() + i, 4);
    if (x != y) return false;
    i += 4;
  }
  for (; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

using variable_table = std::array<int16_t, variable_places>;

constexpr variable_table make_variable_table() {
  variable_table places{};
  for (auto &p : places) p = -1;
  for (int32_t i = 0; i < event_variable_count; ++i) {
    size_t at = name_hash(event_variable_names[i]) & (variable_places - 1);
    while (places[at] >= 0) at = (at + 1) & (variable_places - 1);
    places[at] = static_cast<int16_t>(i);
  }
  return places;
}

constexpr variable_table variable_places_table = make_variable_table();

struct variable_ids {
  std::array<uint16_t, event_variable_count> ids{};

  variable_ids() {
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
  return event_variable_index(name, name_hash(name));
}

int32_t event_variable_index(std::string_view name, uint32_t hash) {
  size_t at = hash & (variable_places - 1);
  for (int16_t slot; (slot = variable_places_table[at]) >= 0; at = (at + 1) & (variable_places - 1))
    if (same_name(event_variable_names[slot], name)) return slot;
  return -1;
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

const std::array<uint16_t, event_variable_count> &event_variable_ids() { return variables().ids; }

}  // namespace hk
