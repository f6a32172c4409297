/*
 * Loading a module: dlopen, the two entry points, mcn_main once, the
 * image-information block's tag and magic, the descriptor and the version
 * record.
 */
#ifndef VEK_HOSTKERNEL_LOADER_H
#define VEK_HOSTKERNEL_LOADER_H

#include <array>
#include <cstdint>
#include <string>

#include "host/module.h"
#include "host/object.h"
#include "hostkernel/session.h"

namespace hk {

struct loaded_module {
  std::string name;                         /* as asked for: "vekrun" */
  std::string path;
  void *library = nullptr;
  mcn_main_fn main = nullptr;
  jvvercn1_fn version = nullptr;
  const vek::image_information_block *image = nullptr;
  const vek::module_descriptor *descriptor = nullptr;
  std::array<uint64_t, vek::version_record_words> version_words{};
  session::module_handle_record handle{};

  const vek::version_control_record &version_record() const {
    return *reinterpret_cast<const vek::version_control_record *>(version_words.data());
  }
  std::string descriptor_name() const;      /* trailing blanks removed */
  bool provides_classes() const { return descriptor->kind == vek::module_kind_classes; }
  vek::request_handler_fn request_handler() const {
    return descriptor->handler.request;
  }
};

/* The module directory: the option's, else $VEK_MODULE_DIR, else the build's. */
std::string module_directory(const session_options &options);

/* Loads name.so from dir into m; false with a message on failure. */
bool load_module_file(const std::string &dir, const std::string &name, void **host_vector,
                      loaded_module &m, std::string *error);

void unload_module_file(loaded_module &m);

}  // namespace hk

#endif
