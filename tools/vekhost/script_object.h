/*
 * A QEL.LUA object as vekhost drives it: created through the class manager,
 * asked to run a script with options, ended with its owner.
 */
#ifndef VEK_TOOLS_VEKHOST_SCRIPT_OBJECT_H
#define VEK_TOOLS_VEKHOST_SCRIPT_OBJECT_H

#include <string>
#include <utility>
#include <vector>

#include "host/status.h"
#include "hostkernel/session.h"

namespace vekhost {

class script_object {
 public:
  explicit script_object(hk::session &session, std::string klass = "lua")
      : session_(session), class_(std::move(klass)) {}
  ~script_object();
  script_object(const script_object &) = delete;
  script_object &operator=(const script_object &) = delete;

  vek::status_t create();
  /* Runs a script; each option becomes a field of the options table, its
   * name lower-cased, a decimal number as a number, anything else a text.
   * With profile the run starts the line profiler, whose report the
   * object's end writes. */
  vek::status_t run(const std::string &name,
                    const std::vector<std::pair<std::string, std::string>> &options,
                    bool profile = false);
  void *object() const { return object_; }

 private:
  hk::session &session_;
  std::string class_;
  void *object_ = nullptr;
};

}  // namespace vekhost

#endif
