/*
 * vektree's records: a command entry (kind 1).
 */
#include "explorer/launcher.h"
#include "frame/module_records.h"

extern "C" {

// Initialised at compile time, so the record is complete before mcn_main hands out its address.
constinit const vek::module_descriptor vek_module_descriptor =
    vek::make_descriptor("vektree ", {.command = &vek::vektree_command},
                         vek::module_kind_command, 0x54524545u);

// jvvercn1 copies this record to its caller.
constinit const vek::version_control_record vek_module_version =
    vek::make_version_record(vek::component_explorer, "vektree-5", "vektree-7", "");
}
