/*
 * vekrun's records: a class module (kind 4).
 */
#include "frame/module_records.h"
#include "script/module.h"

extern "C" {

// Constant initialization puts the handler's address in place before any dynamic initializer runs;
// blanks pad the name to eight characters.
constinit const vek::module_descriptor vek_module_descriptor = vek::make_descriptor(
    "vekrun  ", {.request = &vek::vekrun_handler}, vek::module_kind_classes, 0x52554E31u);

// Also constant-initialized, so it can be read before start-up code runs.
constinit const vek::version_control_record vek_module_version =
    vek::make_version_record(vek::component_script_graph, "vekrun-5", "vekrun-7", "vekrun-13");
}
