/*
 * A stand-in session with the test executable playing a module in it: the
 * frame's globals point at the session's host vector, so frame code (the
 * stubs, the registrar, dispatch) runs against the stand-in in-process.
 */
#ifndef VEK_TESTS_SUPPORT_MODULE_SESSION_H
#define VEK_TESTS_SUPPORT_MODULE_SESSION_H

#include "frame/globals.h"
#include "host/module.h"
#include "hostkernel/session.h"

extern "C" const vek::image_information_block *mcn_main(void *host_vector, void *module_handle);

namespace vektest {

class module_session {
 public:
  explicit module_session(hk::session_options options = {})
      : session_(options), saved_vector_(vek_host_vector), saved_handle_(vek_module_handle),
        saved_host_handle_(vek_host_handle) {
    image_ = mcn_main(session_.host_vector(), &handle_);
  }
  ~module_session() {
    vek_host_vector = saved_vector_;
    vek_module_handle = saved_handle_;
    vek_host_handle = saved_host_handle_;
  }
  module_session(const module_session &) = delete;
  module_session &operator=(const module_session &) = delete;

  hk::session &session() { return session_; }
  const vek::image_information_block *image() const { return image_; }
  void *handle() { return &handle_; }

 private:
  hk::session session_;
  void **saved_vector_;
  void *saved_handle_;
  void *saved_host_handle_;
  hk::session::module_handle_record handle_{};
  const vek::image_information_block *image_ = nullptr;
};

}  // namespace vektest

#endif
