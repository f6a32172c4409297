#include "hostkernel/names.h"

#include <cctype>
#include <map>
#include <unordered_map>

#include "hostkernel/names_table.h"

namespace hk {

namespace {

struct registry {
  std::unordered_map<uint32_t, std::string_view> by_id;
  std::map<std::string, uint32_t, std::less<>> by_name;

  registry() {
    for (const id_name_pair &p : id_name_table()) {
      by_id.emplace(p.id, p.name);
      by_name.emplace(std::string(p.name), p.id);
    }
  }
};

const registry &names() {
  static const registry r;
  return r;
}

}  // namespace

std::string_view id_name(uint32_t id) {
  auto it = names().by_id.find(id);
  return it == names().by_id.end() ? std::string_view{} : it->second;
}

int32_t name_id(std::string_view name) {
  std::string lower(name);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = names().by_name.find(lower);
  return it == names().by_name.end() ? -1 : static_cast<int32_t>(it->second);
}

}  // namespace hk
