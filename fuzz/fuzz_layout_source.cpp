/*
 * Layout sources through the real compile: the template compiler with
 * vekpanes's tables and reduce actions.  A source either fails with the
 * compiler's error line or compiles to trees that store, load back and
 * store again to the same bytes.
 */
#include <cstdint>
#include <string>

#include "fuzz/fault.h"
#include "fuzz/layout_harness.h"
#include "hostkernel/classes/template/template_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 16)) return 0;
  static vekfuzz::layout_harness harness;
  std::string text(reinterpret_cast<const char *>(data), size);
  void *object = harness.make_layout();
  if (object == nullptr) vekfuzz::fault("layout_source", "no layout object");
  hk::template_source source;
  source.text = text;
  source.file = "fuzz.layout";
  vek::host_arg_item item = vek::item_pointer(0, &source);
  vek::status_t status = vek::kernel_call_method(object, nullptr, hk::method_compile_template, 1, &item);
  if (vek::status_failed(status)) {
    if (source.error.rfind("ERROR: ", 0) != 0)
      vekfuzz::fault("layout_source", "a failed compile gave no error line", "source", text);
  } else {
    std::string stored, again;
    if (!harness.store(object, &stored))
      vekfuzz::fault("layout_source", "compiled trees do not store", "source", text);
    void *loaded = harness.make_layout();
    if (vek::status_failed(harness.load(loaded, stored)) || !harness.store(loaded, &again))
      vekfuzz::fault("layout_source", "stored trees do not load", "source", text);
    if (again != stored) vekfuzz::fault("layout_source", "trees stored again differ", "source", text);
    vek::object_term(loaded);
  }
  vek::object_term(object);
  return 0;
}
