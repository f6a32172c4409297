/*
 * vekplot's records: a class module (kind 4).
 */
#include "frame/module_records.h"
#include "graph/module.h"

extern "C" {

// constinit demands constant initialisation: the record is ready before any start-up code runs,
// and an argument that isn't constant fails to compile.
constinit const vek::module_descriptor vek_module_descriptor = vek::make_descriptor(
    "vekplot ", {.request = &vek::vekplot_handler}, vek::module_kind_classes, 0x504C4F54u);

constinit const vek::version_control_record vek_module_version =
    vek::make_version_record(vek::component_script_graph, "vekplot-5", "vekplot-7", "vekplot-13");
}
