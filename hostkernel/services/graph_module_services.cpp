/*
 * Module services the report graphs call: the module reference of a class
 * request, and loading the picture converter, a shared library of the
 * module folder (NAME.so, the name lower-cased and its blanks cut) whose
 * entry is the function vekpict_entry.
 */
#include <dlfcn.h>

#include <cctype>
#include <string>

#include "host/graph_services.h"
#include "hostkernel/loader.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

constexpr vek::status_t status_module_not_loaded = vek::status_code(0x80122270u);
constexpr vek::status_t status_module_no_entry = vek::status_code(0x80122271u);
constexpr char converter_entry_symbol[] = "vekpict_entry";

std::string module_file_name(const char *name) {
  std::string out;
  for (int i = 0; i < 8 && name[i] && name[i] != ' '; ++i)
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return out;
}

bool plain(const std::string &name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

vek::status_t host_module_reference(int32_t, const char *, int32_t, void *) { return vek::status_ok; }
HK_SERVICE(host_module_reference);

vek::status_t host_load_module(void **module_out, const char *name, int32_t, int32_t, int32_t,
                               int32_t) {
  if (module_out == nullptr || name == nullptr) return vek::status_bad_request;
  *module_out = nullptr;
  session &s = session::current();
  std::string file = module_file_name(name);
  if (!plain(file)) return status_module_not_loaded;
  std::string path = module_directory(s.options()) + "/" + file + ".so";
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    s.inserts().set({file, dlerror()});
    return status_module_not_loaded;
  }
  *module_out = library;
  return vek::status_ok;
}
HK_SERVICE(host_load_module);

vek::status_t host_loaded_module_entry(void *module, void **entry_out) {
  if (module == nullptr || entry_out == nullptr) return vek::status_bad_request;
  *entry_out = dlsym(module, converter_entry_symbol);
  return *entry_out ? vek::status_ok : status_module_no_entry;
}
HK_SERVICE(host_loaded_module_entry);

vek::status_t host_unload_module(void *module, int32_t) {
  if (module) dlclose(module);
  return vek::status_ok;
}
HK_SERVICE(host_unload_module);

}  // namespace hk
