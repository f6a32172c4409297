/*
 * Host extensions: interface objects loaded by name through the host
 * handle (slot 9) and released through their slot 2.  Each load gives a
 * new object, kept (released or not) until the session ends, so that an
 * instance outlives the release of its extension and a second release of
 * one object is only logged.
 */
#ifndef VEK_HOSTKERNEL_EXTENSIONS_H
#define VEK_HOSTKERNEL_EXTENSIONS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hk {

struct host_extension {
  void *slots[24];               /* must stay first; slot 2 releases */
  std::string name;
  bool released = false;

  explicit host_extension(std::string name);
  host_extension(const host_extension &) = delete;
  host_extension &operator=(const host_extension &) = delete;
};

class extension_registry {
 public:
  /* A new extension object of that name, or null for a name the stand-in
   * does not provide. */
  host_extension *load(const std::u16string &name);
  void release(host_extension *extension);
  /* Extensions loaded and not released. */
  size_t live() const;

 private:
  std::vector<std::unique_ptr<host_extension>> extensions_;
};

/* Host handle slot 9 (vek::handle_load_extension_fn). */
void *handle_load_extension(void *handle, const char16_t *name, int64_t length, void *journal);

}  // namespace hk

#endif
