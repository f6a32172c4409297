/*
 * The unit tests' own module records: the test executable plays a module
 * whose frame runs against the stand-in in-process.
 */
#include "frame/module_records.h"

namespace {

vek::status_t test_handler(int32_t, void **) { return vek::status_ok; }

}  // namespace

extern "C" {

constinit const vek::module_descriptor vek_module_descriptor = vek::make_descriptor(
    "vektest ", {.request = &test_handler}, vek::module_kind_classes, 0x54455354u);

constinit const vek::version_control_record vek_module_version =
    vek::make_version_record("vektest", "vektest-5", "vektest-7", "vektest-13");
}
