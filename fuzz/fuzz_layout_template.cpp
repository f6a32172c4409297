/*
 * Stored layout templates through TEMPLATE.LAYOUT's loader.  The input is
 * the bytes a template file holds after its header.  A load either fails
 * or gives trees that store again; those bytes load again and store to
 * the same bytes.
 */
#include <cstdint>
#include <string>

#include "fuzz/fault.h"
#include "fuzz/layout_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  static vekfuzz::layout_harness harness;
  std::string bytes(reinterpret_cast<const char *>(data), size);
  void *object = harness.make_layout();
  if (object == nullptr) vekfuzz::fault("layout_template", "no layout object");
  std::string again, third;
  if (!vek::status_failed(harness.load(object, bytes))) {
    if (!harness.store(object, &again))
      vekfuzz::fault("layout_template", "loaded trees do not store again");
    void *reloaded = harness.make_layout();
    if (vek::status_failed(harness.load(reloaded, again)) || !harness.store(reloaded, &third))
      vekfuzz::fault("layout_template", "stored trees do not load again");
    if (third != again) vekfuzz::fault("layout_template", "trees stored again differ");
    vek::object_term(reloaded);
  }
  vek::object_term(object);
  return 0;
}
