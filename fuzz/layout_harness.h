/*
 * The layout fuzz targets' session: the target plays vekpanes in-process
 * (its sources and module records are compiled in), and TEMPLATE.LAYOUT
 * is defined by asking vekpanes's request handler as the class manager
 * would.
 */
#ifndef VEK_FUZZ_LAYOUT_HARNESS_H
#define VEK_FUZZ_LAYOUT_HARNESS_H

#include <string>

#include "frame/dispatch.h"
#include "host/store_stream.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/store_values.h"
#include "layout/module.h"
#include "tests/support/module_session.h"

namespace vekfuzz {

class layout_harness {
 public:
  layout_harness() {
    vek::class_request request{};
    request.family_name = "template";
    request.family_name_length = 8;
    request.class_name = "layout";
    request.class_name_length = 6;
    void *cell = &request;
    vek::vekpanes_handler(1, &cell);
  }

  hk::session &session() { return ms_.session(); }

  void *make_layout() {
    void *object = nullptr;
    hk::create_host_object(session(), "template", "layout", {}, &object);
    return object;
  }

  /* Method 184 over bytes. */
  static vek::status_t load(void *object, const std::string &bytes) {
    vek::store_stream stream = hk::store_stream_over(bytes);
    vek::host_arg_item items[2] = {vek::item_pointer(0, &stream), vek::item_pointer(0, nullptr)};
    return vek::kernel_call_method(object, nullptr, vek::method_load, 2, items);
  }

  /* Method 183's bytes; false when it fails. */
  bool store(void *object, std::string *bytes) {
    void *stream = nullptr;
    if (vek::status_failed(hk::make_store_stream(session(), &stream))) return false;
    vek::host_arg_item items[2] = {vek::item_object(0, stream), vek::item_pointer(0, nullptr)};
    bool ok = !vek::status_failed(vek::kernel_call_method(object, nullptr, vek::method_store, 2, items));
    if (ok) *bytes = *hk::store_stream_bytes(stream);
    vek::object_term(stream);
    return ok;
  }

 private:
  vektest::module_session ms_;
};

}  // namespace vekfuzz

#endif
