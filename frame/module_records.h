/*
 * The records every module carries for the host kernel.
 *
 * Each module defines, in a file of its own, exactly two constinit records
 * with C names: vek_module_descriptor (its name, kind and request handler) and
 * vek_module_version (its version-control record, built with
 * make_version_record).  The frame's entry code (frame/entry.cpp) leads the
 * image-information block to the descriptor and copies the version record
 * out through jvvercn1.  All of it is constant data: nothing runs at load.
 */
#ifndef VEK_FRAME_MODULE_RECORDS_H
#define VEK_FRAME_MODULE_RECORDS_H

#include <cstdint>

#include "frame/build_stamp.h"
#include "host/module.h"

extern "C" {
extern const vek::module_descriptor vek_module_descriptor;
extern const vek::version_control_record vek_module_version;
}

namespace vek {

/* Texts shared by every module's records. */
#define VEK_RELEASE_ID "V.01.01M0P122626"
#define VEK_HOST_RELEASE "1.1"
#define VEK_NOTICE "Copyright the vek developers. All rights reserved."
inline constexpr char release_id_text[] = VEK_RELEASE_ID;
inline constexpr char platform_tag_text[] = "X64_LINUX";
inline constexpr char hotfix_text[] =
    "VEK_VERSION_HOTFIX_NUMBER=                                       ";
inline constexpr char image_description_text[] =
    "VERCON_IMAGE_DESCRIPTION=                                        ";
static_assert(sizeof(hotfix_text) - 1 == 65);
static_assert(sizeof(image_description_text) - 1 == 65);

/* Component ids: one for the script and graph modules, one each for the others. */
inline constexpr char component_script_graph[] = "vekcore";
inline constexpr char component_layout[] = "vekpanes";
inline constexpr char component_explorer[] = "vektree";

/* A module's descriptor. */
constexpr module_descriptor make_descriptor(const char (&name)[9], module_entry handler,
                                            uint32_t kind, uint32_t own_value) {
  return module_descriptor{0,
                           0xFFFF,
                           0x400,
                           0x400,
                           {name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7]},
                           0,
                           handler,
                           kind,
                           9683,
                           own_value,
                           15};
}

/* A module's version record; opaque texts are carried, never read. */
constexpr version_control_record make_version_record(const char *component_id,
                                                     const char *opaque5, const char *opaque7,
                                                     const char *opaque13) {
  return version_control_record{release_id_text,
                                VEK_BUILD_PATH,
                                "",
                                static_cast<uint64_t>(static_cast<uint32_t>(VEK_BUILD_TIME)),
                                component_id,
                                opaque5,
                                "qel",
                                opaque7,
                                "",
                                "version",
                                "::",
                                "",
                                hotfix_text,
                                opaque13,
                                image_description_text,
                                platform_tag_text,
                                {}};
}

}  // namespace vek

#endif
