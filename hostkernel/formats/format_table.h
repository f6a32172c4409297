/*
 * The stand-in's formats and informats: one definition per (name, kind),
 * with its limits and the routines that render or read values.
 *
 * A format renders a number or a text into exactly its width, numbers
 * right-aligned and texts left-aligned; an informat reads a text into a
 * number or a text.  A handle is a small number that names a definition;
 * handles are never freed and stay valid for the process.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_FORMAT_TABLE_H
#define VEK_HOSTKERNEL_FORMATS_FORMAT_TABLE_H

#include <cstdint>
#include <string_view>

#include "host/format.h"

namespace hk::formats {

enum class direction : uint8_t { format, informat };
enum class value_kind : uint8_t { numeric, character };

/* Renders a number into width bytes (the output has room for them). */
using number_renderer = void (*)(double value, int width, int decimals, char *out);
/* Renders a text into at most capacity bytes, width 0 meaning the text's
 * own length; returns the bytes written. */
using text_renderer = int (*)(const char *text, int length, int width, char *out, int capacity);
/* Reads a number from length bytes; 0, or invalid_data with the missing
 * value. */
using number_reader = int32_t (*)(const char *text, int length, int decimals, double *value);
/* Reads a text into at most capacity bytes; returns the bytes written. */
using text_reader = int (*)(const char *text, int length, char *out, int capacity);

struct definition {
  const char *name;          /* upper case; "" for the plain w.d */
  direction dir;
  value_kind kind;
  vek::format_limits limits;
  number_renderer render_number;   /* numeric formats */
  text_renderer render_text;       /* character formats */
  number_reader read_number;       /* numeric informats */
  text_reader read_text;           /* character informats */
};

/* Widest output of a numeric format. */
constexpr int max_numeric_width = 64;

/* The definition of a name (blanks around it and case do not matter; an
 * empty or blank name is the plain w.d), or null. */
const definition *find(std::string_view name, direction dir);

/* Handles: definition <-> the word that host_format_create hands out. */
void *handle_of(const definition *d);
const definition *from_handle(const void *handle);

/* The definition's name blank-padded to 32 bytes. */
const char *padded_name(const definition *d);

/* A width or decimals asked for, settled against the limits: 0 (or
 * anything below the minimum) gives the default for widths; values are
 * then clamped. */
int settle_width(const definition &d, int64_t width);
int settle_decimals(const definition &d, int64_t decimals);

/* The result of a reader that met text it cannot read. */
constexpr int32_t invalid_data = 1;

}  // namespace hk::formats

#endif
