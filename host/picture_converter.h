/*
 * The picture converter VEKPICT (modules/vekpict.so): its entry, exported
 * as vekpict_entry, gives a converter record (vek::graph_converter,
 * host/graph.h); the host keeps the loaded module's handle in word 0 and
 * sets converter_flag_owned, initialises the converter, runs conversion
 * steps through it and releases it (the release frees the record).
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

#include "host/graph.h"
#include "host/status.h"

namespace vek {

/* The symbol a converter module's entry is exported under. */
inline constexpr char picture_converter_entry_symbol[] = "vekpict_entry";

inline constexpr size_t picture_image_id_size = 16;

/* Failures of the converter's steps. */
constexpr status_t status_picture_bad_step = status_code(0x803FC0B1u);
constexpr status_t status_picture_no_image = status_code(0x803FC0B2u);
constexpr status_t status_picture_unreadable = status_code(0x803FC0B3u);
constexpr status_t status_picture_bad_format = status_code(0x803FC0B4u);
constexpr status_t status_picture_not_written = status_code(0x803FC0B5u);

}  // namespace vek

#endif
