/*
 * Report graphs: the records that vekplot's view and image classes share
 * with the host's view class and output layer, and the ids they use.
 *
 *   graph_view_record     instance data of the view classes (the host's
 *                         QEL.VIEW lays out its first 400 bytes)
 *   graph_output_context  the record of the current output; word 27 leads
 *                         to the output options
 *   output_options_record what the output options say about graphs
 *   graph_image_record    instance data of QEL.TARNGRAPHIMAGE
 *   graph_converter       the picture converter's record
 */
#ifndef VEK_HOST_GRAPH_H
#define VEK_HOST_GRAPH_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* ---- options and context ------------------------------------------------ */

struct output_options_record {
  uint8_t reserved0[18];
  int16_t device_length;            /* 18 */
  uint8_t reserved1[4];
  const char *device;               /* 24: counted */
  uint8_t timing_flags;             /* 32: graph_timing_notes */
  uint8_t reserved2[9];
  int16_t output_name_length;       /* 42 */
  uint8_t reserved3[4];
  const char *output_name;          /* 48: counted */
  uint8_t reserved4[4];
  int32_t grf_extension;            /* 60: nonzero: every graph file is .grf */
  uint8_t reserved5[8];
  void *name_counter;               /* 72: associative collection, name -> count */
  uint8_t reserved6[8];
  double panel_height;              /* 88 */
  uint8_t reserved7[16];
  double panel_width;               /* 112 */
  uint8_t reserved8[380];
  int32_t map_extensions;           /* 500: ps -> psl, tiff -> tif */
  uint32_t reserved9;
};
static_assert(offsetof(output_options_record, device_length) == 18);
static_assert(offsetof(output_options_record, device) == 24);
static_assert(offsetof(output_options_record, timing_flags) == 32);
static_assert(offsetof(output_options_record, output_name_length) == 42);
static_assert(offsetof(output_options_record, output_name) == 48);
static_assert(offsetof(output_options_record, grf_extension) == 60);
static_assert(offsetof(output_options_record, name_counter) == 72);
static_assert(offsetof(output_options_record, panel_height) == 88);
static_assert(offsetof(output_options_record, panel_width) == 112);
static_assert(offsetof(output_options_record, map_extensions) == 500);
static_assert(sizeof(output_options_record) == 512);

constexpr uint8_t graph_timing_notes = 0x40;

struct graph_output_context {
  void *reserved[27];
  output_options_record *options;   /* word 27 */
};
static_assert(offsetof(graph_output_context, options) == 27 * 8);

/* ---- the view record ----------------------------------------------------- */

constexpr uint8_t view_flag_web_output = 0x2;
constexpr uint8_t view_flag_renders_at_setup = 0x8;

/* Bit value 1 of a view's or template's option bits turns on trace lines. */
constexpr uint8_t graph_option_trace = 0x1;

struct graph_view_record {
  const uint8_t *options;           /* 0: the option bits (host) */
  uint8_t reserved0[8];
  graph_output_context *context;    /* 16 */
  void *graph_item;                 /* 24: answers 138 and 296 as host strings */
  uint8_t reserved1[8];
  void *graph_template;             /* 40: the TEMPLATE.TARNGRAPH object */
  uint8_t reserved2[8];
  void *text_context;               /* 56: first argument of host_string_text */
  uint8_t reserved3[184];
  void *output;                     /* 248: the destination's output object */
  uint8_t reserved4[48];
  double width;                     /* 304 */
  double height;                    /* 312 */
  uint8_t reserved5[8];
  uint8_t flags;                    /* 328: view_flag_* */
  uint8_t reserved6[7];
  double resolution;                /* 336 */
  uint8_t reserved7[16];
  double scale;                     /* 360 */
  char *output_type;                /* 368: in the view object's pool */
  int32_t output_type_length;       /* 376 */
  uint32_t reserved8;
  void *insert_target;              /* 384: or 0 */
  int32_t vector;                   /* 392 */
  uint32_t reserved9;
  /* 400: the derived classes' part */
  union {
    void *script_view;              /* SCRIPT.TARNGRAPHVIEW: the view it made */
    struct {
      uint8_t reserved[6];
      uint16_t skip;                /* 406: MARKUP.TARNGRAPHVIEW */
    } markup;
  } derived;
  void *next_cell;                  /* 408: SCRIPT.TARNGRAPHVIEW */
};
static_assert(offsetof(graph_view_record, options) == 0);
static_assert(offsetof(graph_view_record, context) == 16);
static_assert(offsetof(graph_view_record, graph_item) == 24);
static_assert(offsetof(graph_view_record, graph_template) == 40);
static_assert(offsetof(graph_view_record, text_context) == 56);
static_assert(offsetof(graph_view_record, output) == 248);
static_assert(offsetof(graph_view_record, width) == 304);
static_assert(offsetof(graph_view_record, height) == 312);
static_assert(offsetof(graph_view_record, flags) == 328);
static_assert(offsetof(graph_view_record, resolution) == 336);
static_assert(offsetof(graph_view_record, scale) == 360);
static_assert(offsetof(graph_view_record, output_type) == 368);
static_assert(offsetof(graph_view_record, output_type_length) == 376);
static_assert(offsetof(graph_view_record, insert_target) == 384);
static_assert(offsetof(graph_view_record, vector) == 392);
static_assert(offsetof(graph_view_record, derived.script_view) == 400);
static_assert(offsetof(graph_view_record, derived.markup.skip) == 406);
static_assert(offsetof(graph_view_record, next_cell) == 408);
static_assert(sizeof(graph_view_record) == 416);

/* Sizes of the view classes' instance data. */
constexpr int32_t view_record_size = 400;
constexpr int32_t markup_view_size = 408;
constexpr int32_t script_view_size = 416;

/* A reference cell: the object it points to and the next cell of that
 * object's chain (word 1 of a host object heads the chain). */
struct reference_cell {
  void *object;
  reference_cell *next;
};
static_assert(sizeof(reference_cell) == 16);

/* ---- the image record ---------------------------------------------------- */

struct graph_image_record {
  uint8_t reserved0[16];
  graph_output_context *context;    /* 16 (host) */
  double resolution;                /* 24 */
  int32_t width;                    /* 32 */
  int32_t height;                   /* 36 */
  uint8_t reserved1[32];
  double scale;                     /* 72 */
  void *output;                     /* 80 */
};
static_assert(offsetof(graph_image_record, context) == 16);
static_assert(offsetof(graph_image_record, resolution) == 24);
static_assert(offsetof(graph_image_record, width) == 32);
static_assert(offsetof(graph_image_record, height) == 36);
static_assert(offsetof(graph_image_record, scale) == 72);
static_assert(offsetof(graph_image_record, output) == 80);
static_assert(sizeof(graph_image_record) == 88);

/* The host's QEL.QEL part of an image's instance data: its first 24 bytes. */
constexpr int32_t qel_part_size = 24;

/* ---- the picture converter ----------------------------------------------- */

struct graph_converter;
using converter_init_fn = int32_t (*)(graph_converter *converter, int32_t argument);
using converter_release_fn = void (*)(graph_converter *converter);
using converter_step_fn = status_t (*)(graph_converter *converter, int32_t step, int32_t count,
                                       const char *const *texts);
/* The converter module's entry: (0, 0) gives a new converter record. */
using converter_entry_fn = graph_converter *(*)(void *zero1, void *zero2);

struct graph_converter {
  void *module;                     /* 0: the loaded module's handle */
  uint8_t reserved0[136];
  converter_init_fn init;           /* 144 */
  converter_release_fn release;     /* 152 */
  uint8_t reserved1[8];
  converter_step_fn step;           /* 168 */
  uint8_t reserved2[112];
  uint32_t flags;                   /* 288: converter_flag_owned */
  uint8_t reserved3[12];
  int32_t init_argument;            /* 304 */
  uint32_t reserved4;
};
static_assert(offsetof(graph_converter, module) == 0);
static_assert(offsetof(graph_converter, init) == 144);
static_assert(offsetof(graph_converter, release) == 152);
static_assert(offsetof(graph_converter, step) == 168);
static_assert(offsetof(graph_converter, flags) == 288);
static_assert(offsetof(graph_converter, init_argument) == 304);
static_assert(sizeof(graph_converter) == 312);

constexpr uint32_t converter_flag_owned = 0x4;

/* Conversion steps. */
enum converter_step : int32_t {
  converter_new_image = 3010,       /* ("NEW_IID", work buffer) */
  converter_attach = 2020,          /* (work buffer) */
  converter_read = 4010,            /* (path, "FORMAT=PNG") */
  converter_write = 4020,           /* (path, "FORMAT=NAME ...") */
};

/* Device codes of the vector output method, by output type. */
enum vector_device : int32_t {
  vector_device_emf = 1,
  vector_device_pdf = 2,
  vector_device_pcl = 3,
  vector_device_other = 4,
  vector_device_svg = 7,
  vector_device_wmf = 9,
};

}  // namespace vek

#endif
