/*
 * Host strings: what an item of type 66 holds.  The handle points at a
 * record of the text and its length; whoever makes a host string keeps the
 * record alive for as long as the handle is handed out.
 */
#ifndef VEK_HOSTKERNEL_HOST_STRINGS_H
#define VEK_HOSTKERNEL_HOST_STRINGS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace hk {

struct host_string {
  const char *text;
  int32_t length;
  int32_t reserved;
};

/* A host string kept until the process ends; equal texts share one. */
host_string *intern_host_string(std::string_view text);

/* A host string that owns its text (for records that keep their own). */
struct owned_host_string {
  std::string text;
  host_string record{nullptr, 0, 0};

  void assign(std::string_view t) {
    text.assign(t);
    record = {text.data(), static_cast<int32_t>(text.size()), 0};
  }
  owned_host_string() = default;
  owned_host_string(const owned_host_string &) = delete;
  owned_host_string &operator=(const owned_host_string &) = delete;
};

}  // namespace hk

#endif
