/*
 * Registry key paths.  The input is a path handed to the registry of a
 * folder of the target's own: a path the rule accepts (not empty, no NUL,
 * '\'-separated levels of 1 to 255 bytes) is created, opened again in
 * upper case as the same key, and its value read back; any other path is
 * refused as a bad name by create, open and delete alike, and the store
 * goes on working.
 */
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/registry.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view path) {
  vekfuzz::fault("registry path", what, "path", path);
}

bool valid_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  size_t level = 0;
  for (char c : path) {
    if (c == '\\') {
      if (level == 0) return false;
      level = 0;
    } else if (++level > 255) {
      return false;
    }
  }
  return level != 0;
}

hk::host_registry &store() {
  static std::unique_ptr<hk::host_registry> registry = [] {
    char pattern[] = "/tmp/vek-fuzz-registry-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::array<uint8_t, 256> fold{};
    for (int i = 0; i < 256; ++i) fold[i] = static_cast<uint8_t>(std::tolower(i));
    return std::make_unique<hk::host_registry>(pattern, fold);
  }();
  return *registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 2048) return 0;
  const std::string path(reinterpret_cast<const char *>(data), size);
  hk::host_registry &r = store();
  uint32_t key = 0, again = 0;
  bool created = false;
  const vek::status_t made = r.create_key(hk::registry_top, path, &key, &created);
  if (!valid_path(path)) {
    if (made != hk::status_registry_bad_name) fault("a path against the rule was not refused", path);
    if (r.open_key(hk::registry_top, path, &again) != hk::status_registry_bad_name)
      fault("open did not refuse a path that create refused", path);
    if (!path.empty() && r.delete_key(hk::registry_top, path) != hk::status_registry_bad_name)
      fault("delete did not refuse a path that create refused", path);
  } else {
    if (made != 0) fault("a valid path was not created", path);
    if (r.set_value(key, "v", hk::registry_string, path) != 0) fault("no value could be set", path);
    std::string upper = path;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (r.open_key(hk::registry_top, upper, &again) != 0) fault("the path in upper case was not found", path);
    hk::registry_value v;
    if (r.get_value(again, "V", 0, &v) != 0 || v.data != path)
      fault("the key opened in upper case holds another value", path);
    r.close_key(again);
    r.close_key(key);
  }
  /* The store still answers. */
  hk::registry_counts counts;
  if (r.query_key(hk::registry_top, 0, &counts) != 0) fault("the store stopped answering", path);
  return 0;
}
