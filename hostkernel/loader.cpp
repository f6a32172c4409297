#include "hostkernel/loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#ifndef VEK_DEFAULT_MODULE_DIR
#define VEK_DEFAULT_MODULE_DIR "modules"
#endif

namespace hk {

std::string loaded_module::descriptor_name() const {
  std::string n(descriptor->name, sizeof descriptor->name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

std::string module_directory(const session_options &options) {
  if (!options.module_dir.empty()) return options.module_dir;
  if (const char *dir = std::getenv("VEK_MODULE_DIR"); dir && *dir) return dir;
  return VEK_DEFAULT_MODULE_DIR;
}

namespace {

bool valid_module_name(const std::string &name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool fail(std::string *error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool load_module_file(const std::string &dir, const std::string &name, void **host_vector,
                      loaded_module &m, std::string *error) {
  if (!valid_module_name(name))
    return fail(error, "'" + name + "' is not a module name (1 to 8 lower-case letters or digits)");
  m.name = name;
  m.path = dir + "/" + name + ".so";
  m.library = dlopen(m.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m.library == nullptr) {
    const char *why = dlerror();
    return fail(error, "cannot load module " + name + ": " + (why ? why : "unknown error"));
  }
  m.main = reinterpret_cast<mcn_main_fn>(dlsym(m.library, "mcn_main"));
  m.version = reinterpret_cast<jvvercn1_fn>(dlsym(m.library, "jvvercn1"));
  if (m.main == nullptr || m.version == nullptr) {
    unload_module_file(m);
    return fail(error, "module " + name + " does not export mcn_main and jvvercn1");
  }
  std::memcpy(m.handle.name, name.data(), name.size());
  m.handle.module = &m;
  m.image = m.main(host_vector, &m.handle);
  if (m.image == nullptr ||
      std::memcmp(m.image->tag, vek::image_information_tag, sizeof vek::image_information_tag) != 0 ||
      m.image->magic != vek::image_information_magic) {
    unload_module_file(m);
    return fail(error, "module " + name + " has no valid image-information block");
  }
  m.descriptor = m.image->descriptor;
  if (m.descriptor == nullptr || m.image->descriptors == nullptr ||
      m.image->descriptors[0] != m.descriptor || m.image->descriptors[1] != nullptr) {
    unload_module_file(m);
    return fail(error, "module " + name + " has no valid descriptor");
  }
  m.version(m.version_words.data());
  return true;
}

void unload_module_file(loaded_module &m) {
  if (m.library) dlclose(m.library);
  m.library = nullptr;
  m.image = nullptr;
  m.descriptor = nullptr;
}

}  // namespace hk
