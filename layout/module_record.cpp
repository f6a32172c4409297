/*
 * vekpanes's records: a class module (kind 4).
 */
#include "frame/module_records.h"
#include "layout/module.h"

extern "C" {

// Constant initialisation completes this record before any dynamic initialisation runs, and C
// linkage keeps its symbol name unmangled.
constinit const vek::module_descriptor vek_module_descriptor = vek::make_descriptor(
    "vekpanes", {.request = &vek::vekpanes_handler}, vek::module_kind_classes, 0x50414E45u);

constinit const vek::version_control_record vek_module_version =
    vek::make_version_record(vek::component_layout, "vekpanes-5", "vekpanes-7", "");
}
