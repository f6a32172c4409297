#include "hostkernel/names.h"

#include <cctype>
#include <map>
#include <unordered_map>

#include "hostkernel/names_table.h"

namespace hk {

namespace {

struct registry {
  std::unordered_map<uint32_t, std::string> by_id;
  std::map<std::string, uint32_t, std::less<>> by_name;
  uint32_t next_user_id = first_user_id;

  registry() {
    for (const id_name_pair &p : id_name_table()) {
      by_id.emplace(p.id, p.name);
      by_name.emplace(std::string(p.name), p.id);
    }
  }
};

registry &names() {
  static registry r;
  return r;
}

std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string_view id_name(uint32_t id) {
  auto it = names().by_id.find(id);
  return it == names().by_id.end() ? std::string_view{} : std::string_view(it->second);
}

int32_t name_id(std::string_view name) {
  auto it = names().by_name.find(lower_case(name));
  return it == names().by_name.end() ? -1 : static_cast<int32_t>(it->second);
}

int32_t intern_name(std::string_view name) {
  if (name.empty()) return -1;
  registry &r = names();
  std::string lower = lower_case(name);
  if (auto it = r.by_name.find(lower); it != r.by_name.end()) return static_cast<int32_t>(it->second);
  if (r.next_user_id > last_user_id) return -1;
  uint32_t id = r.next_user_id++;
  r.by_id.emplace(id, lower);
  r.by_name.emplace(std::move(lower), id);
  return static_cast<int32_t>(id);
}

}  // namespace hk
