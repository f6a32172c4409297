#include "hostkernel/host_strings.h"

#include <memory>
#include <unordered_map>

namespace hk {

host_string *intern_host_string(std::string_view text) {
  static std::unordered_map<std::string, std::unique_ptr<host_string>> kept;
  auto it = kept.find(std::string(text));
  if (it == kept.end()) {
    it = kept.emplace(std::string(text), nullptr).first;
    it->second = std::make_unique<host_string>(
        host_string{it->first.data(), static_cast<int32_t>(it->first.size()), 0});
  }
  return it->second.get();
}

}  // namespace hk
