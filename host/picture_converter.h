/*
 * The picture converter VEKPICT (modules/vekpict.so): its entry gives a
 * converter record; the host keeps the loaded module's handle in word 0
 * and sets picture_converter_loaded in the flags, initialises the
 * converter, runs conversion steps through it and releases it (the
 * release frees the record).
 *
 * Steps, each (converter, step, count, texts):
 *   3010 ("NEW_IID", buffer): a new image; its id (NUL-terminated, at most
 *        picture_image_id_size bytes with the NUL) is written to buffer;
 *   2020 (buffer): makes that image the current one;
 *   4010 (path, "FORMAT=PNG"): reads a PNG file into the current image;
 *   4020 (path, format text): writes the current image to path, whole or
 *        not at all.  The format text is "FORMAT=" and a name, then
 *        options: "FORMAT=JFIF X_DPI=n Y_DPI=n", "FORMAT=PNG X_DPI=n
 *        Y_DPI=n", "FORMAT=GIF", "FORMAT=TIFF", "FORMAT=BMP", "FORMAT=PDF
 *        DPI=n", "FORMAT=PS COMPRESS=RLE DPI=n", "FORMAT=EPS COMPRESS=RLE
 *        DPI=n".  Other names or options fail, and nothing is written.
 * A step returns 0, or a negative status.
 */
#ifndef VEK_HOST_PICTURE_CONVERTER_H
#define VEK_HOST_PICTURE_CONVERTER_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

struct picture_converter;

using picture_init_fn = status_t (*)(picture_converter *converter, int32_t argument);
using picture_release_fn = void (*)(picture_converter *converter);
using picture_step_fn = status_t (*)(picture_converter *converter, int32_t step, int32_t count,
                                     const char *const *texts);

struct picture_converter {
  void *module;                  /* the loaded module's handle (the host's) */
  uint8_t reserved0[136];
  picture_init_fn init;          /* 0 on success */
  picture_release_fn release;
  uint8_t reserved1[8];
  picture_step_fn step;
  uint8_t reserved2[112];
  uint32_t flags;
  uint8_t reserved3[12];
  int32_t init_argument;
  uint32_t reserved4;
};
static_assert(sizeof(picture_converter) == 312);
static_assert(offsetof(picture_converter, module) == 0);
static_assert(offsetof(picture_converter, init) == 144);
static_assert(offsetof(picture_converter, release) == 152);
static_assert(offsetof(picture_converter, step) == 168);
static_assert(offsetof(picture_converter, flags) == 288);
static_assert(offsetof(picture_converter, init_argument) == 304);

constexpr uint32_t picture_converter_loaded = 0x4;

/* The module's entry: (0, 0) -> a new converter record, or null. */
using picture_converter_entry_fn = picture_converter *(*)(int64_t zero1, int64_t zero2);
/* The symbol a module's entry is exported under (host_loaded_module_entry). */
inline constexpr char loaded_module_entry_symbol[] = "vekpict_entry";

enum picture_step : int32_t {
  picture_step_new_image = 3010,
  picture_step_select = 2020,
  picture_step_read = 4010,
  picture_step_write = 4020,
};

inline constexpr size_t picture_image_id_size = 16;

/* Failures of the converter's steps. */
constexpr status_t status_picture_bad_step = status_code(0x803FC0B1u);
constexpr status_t status_picture_no_image = status_code(0x803FC0B2u);
constexpr status_t status_picture_unreadable = status_code(0x803FC0B3u);
constexpr status_t status_picture_bad_format = status_code(0x803FC0B4u);
constexpr status_t status_picture_not_written = status_code(0x803FC0B5u);

}  // namespace vek

#endif
