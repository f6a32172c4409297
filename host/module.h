/*
 * The records a module carries for the host kernel: the image-information
 * block that mcn_main returns, the module descriptor it leads to, and the
 * version-control record that jvvercn1 copies out.
 */
#ifndef VEK_HOST_MODULE_H
#define VEK_HOST_MODULE_H

#include <cstddef>
#include <cstdint>

#include "host/command.h"
#include "host/object.h"

namespace vek {

/* A command entry: (context, unused, command record, detail) -> status. */
using command_entry_fn = status_t (*)(void *context, void *unused, explorer_command *command,
                                      void *detail);

/* The descriptor's entry: a class module's request handler or a command entry. */
union module_entry {
  request_handler_fn request;
  command_entry_fn command;
  void *any;
};
static_assert(sizeof(module_entry) == 8);

constexpr uint32_t module_kind_command = 1;
constexpr uint32_t module_kind_classes = 4;

struct module_descriptor {
  uint16_t zero;                  /* 0 */
  uint16_t all_ones;              /* 0xFFFF */
  uint32_t word_400a;             /* 0x400 */
  uint32_t word_400b;             /* 0x400 */
  char name[8];                   /* 12: lower case, blank-padded */
  uint32_t zero2;                 /* 20 */
  module_entry handler;           /* 24: request handler or command entry */
  uint32_t kind;                  /* 32: module_kind_* */
  uint32_t word_9683;             /* 36 */
  uint32_t own_value;             /* 40 */
  uint32_t word_15;               /* 44 */
};
static_assert(sizeof(module_descriptor) == 48);
static_assert(offsetof(module_descriptor, all_ones) == 2);
static_assert(offsetof(module_descriptor, word_400a) == 4);
static_assert(offsetof(module_descriptor, word_400b) == 8);
static_assert(offsetof(module_descriptor, name) == 12);
static_assert(offsetof(module_descriptor, zero2) == 20);
static_assert(offsetof(module_descriptor, handler) == 24);
static_assert(offsetof(module_descriptor, kind) == 32);
static_assert(offsetof(module_descriptor, word_9683) == 36);
static_assert(offsetof(module_descriptor, own_value) == 40);
static_assert(offsetof(module_descriptor, word_15) == 44);

constexpr char image_information_tag[] = "VEK_Image_Information=";
constexpr uint32_t image_information_magic = 0xB0BDEBEDu;

struct image_information_block {
  char tag[24];                           /* 0: "VEK_Image_Information=" */
  uint32_t magic;                         /* 24: 0xB0BDEBED */
  uint32_t eight;                         /* 28: 8 */
  char host_release[6];                   /* 32 */
  char release_id[20];                    /* 38 */
  char build_date[30];                    /* 58: "Mmm dd yyyy" */
  const module_descriptor *const *descriptors; /* 88: one pointer, then 0 */
  const char *notice;                     /* 96 */
  char level[8];                          /* 104: "001" */
  const module_descriptor *descriptor;    /* 112 */
  uint64_t zero;                          /* 120 */
};
static_assert(sizeof(image_information_block) == 128);
static_assert(offsetof(image_information_block, magic) == 24);
static_assert(offsetof(image_information_block, eight) == 28);
static_assert(offsetof(image_information_block, host_release) == 32);
static_assert(offsetof(image_information_block, release_id) == 38);
static_assert(offsetof(image_information_block, build_date) == 58);
static_assert(offsetof(image_information_block, descriptors) == 88);
static_assert(offsetof(image_information_block, notice) == 96);
static_assert(offsetof(image_information_block, level) == 104);
static_assert(offsetof(image_information_block, descriptor) == 112);
static_assert(offsetof(image_information_block, zero) == 120);

/* 26 words; jvvercn1 copies all of them. */
struct version_control_record {
  const char *release_id;         /* 0 */
  const char *build_path;         /* 1 */
  const char *empty1;             /* 2 */
  uint64_t build_time;            /* 3: seconds since 1970, low 32 bits */
  const char *component_id;       /* 4 */
  const char *opaque5;            /* 5 */
  const char *qel;                /* 6: "qel" */
  const char *opaque7;            /* 7 */
  const char *empty8;             /* 8 */
  const char *version;            /* 9: "version" */
  const char *separator;          /* 10: "::" */
  const char *empty11;            /* 11 */
  const char *hotfix;             /* 12: "VEK_VERSION_HOTFIX_NUMBER=" + 39 blanks */
  const char *opaque13;           /* 13 */
  const char *image_description;  /* 14: "VERCON_IMAGE_DESCRIPTION=" + 40 blanks */
  const char *platform;           /* 15 */
  uint64_t zero[10];              /* 16 to 25 */
};
constexpr size_t version_record_words = 26;
static_assert(sizeof(version_control_record) == version_record_words * 8);
static_assert(sizeof(version_control_record) == 208);
static_assert(offsetof(version_control_record, build_time) == 3 * 8);
static_assert(offsetof(version_control_record, component_id) == 4 * 8);
static_assert(offsetof(version_control_record, qel) == 6 * 8);
static_assert(offsetof(version_control_record, version) == 9 * 8);
static_assert(offsetof(version_control_record, separator) == 10 * 8);
static_assert(offsetof(version_control_record, hotfix) == 12 * 8);
static_assert(offsetof(version_control_record, opaque13) == 13 * 8);
static_assert(offsetof(version_control_record, image_description) == 14 * 8);
static_assert(offsetof(version_control_record, platform) == 15 * 8);
static_assert(offsetof(version_control_record, zero) == 16 * 8);

}  // namespace vek

/* The two exported entry points. */
extern "C" {
using mcn_main_fn = const vek::image_information_block *(*)(void *host_vector,
                                                             void *module_handle);
using jvvercn1_fn = void (*)(void *record);
}

#endif
