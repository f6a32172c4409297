/*
 * Graph destinations: the output objects that graph views write to, with
 * the insert target they answer for attribute 765, the output options and
 * context the views read, and the files they end with.
 *
 *   html      GRAPHOUT.HTML: kind HTML, "PNG,SVG,GIF,JPG", tagset HTML5;
 *             DIR/index.html with one <img> per graph in order (inline
 *             pictures as data: URIs)
 *   document  GRAPHOUT.DOCUMENT: kind MEASURED, "PDF,PNG"; DIR/document.pdf
 *             with a page per graph
 *   printer   GRAPHOUT.PRINTER: kind PRINTER, "PS,PDF,PNG"; DIR/printer.ps
 *             with a page per graph, ended by the insert target's 850
 *   script    GRAPHOUT.SCRIPT: "PNG,SVG,GIF,JPG,TIFF,BMP"; without a tagset
 *             DIR/index.xml lists the pictures (the target answers 5083 = 0);
 *             with one (tagset) the target answers 5083 = 1 and each picture,
 *             from an image event (816) or a vector picture drawn (6119),
 *             reaches the tagset's do_event as "image" with url, type, alt,
 *             width and height; the tagset's body stream is DIR/body.out
 *
 * A picture is referenced only when its file is there and not empty.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_DESTINATION_H
#define VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_DESTINATION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/status.h"

namespace vg {
struct drawing;
}

namespace hk {

class session;

enum class graph_kind { html, document, printer, script };

struct graph_settings {
  graph_kind kind = graph_kind::html;
  std::string folder;               /* absolute: where the files go */
  std::string device;               /* upper case; empty: STATIC */
  int32_t width = 640, height = 480;
  double resolution = 96;
  bool inline_pictures = false;
  bool grf = false;                 /* every graph file takes .grf */
  bool map_extensions = false;
  bool timing = false;
  bool trace = false;
  std::string output_name;          /* the options' graph output name */
  std::string requested_format;     /* 4952 */
  std::string destination_kind;     /* 528: empty for the kind's own */
  std::string supported;            /* 3203: empty for the kind's own */
  int32_t keep_resolution = 0;      /* 5623 */
  std::string tagset_name = "HTML5";
  double panel_width = 0, panel_height = 0;
  std::string title;                /* the page title */
  std::string tagset;               /* script: a tagset's file TAGSET.lua; empty: none */
};

/* What an insert target was given for one graph. */
struct graph_picture {
  std::string url;
  std::string alt;
  std::string path;                 /* the picture's file */
  std::string type;
  int32_t width = 0, height = 0;
  bool is_inline = false;
  std::string data;                 /* an inline picture's bytes */
  /* A vector picture the destination drew itself: pages paint it again. */
  std::shared_ptr<const vg::drawing> drawing;
};

/* Creates a destination's output object (its insert target with it). */
vek::status_t make_graph_destination(session &s, const graph_settings &settings, void **output);

/* The graph now being output: its graph item and its template. */
void graph_destination_begin(void *output, void *graph_item, void *graph_template);

/* The pictures given so far. */
const std::vector<graph_picture> &graph_destination_pictures(void *output);

/* The graph files named so far (full paths, in order). */
const std::vector<std::string> &graph_destination_files(void *output);

/* The content type each of those files was announced with. */
const std::vector<std::string> &graph_destination_content_types(void *output);

/* Writes the destination's own file, if any (*written its path). */
vek::status_t graph_destination_finish(void *output, std::string *written);

/* A graph item: answers 138 (name) and 296 (description) as host strings. */
vek::status_t make_graph_item(session &s, const std::string &name, const std::string &description,
                              void **item);

/* Status of a picture that is missing or empty: never referenced. */
constexpr vek::status_t status_picture_missing = vek::status_code(0x80122280u);
constexpr vek::status_t status_destination_write_failed = vek::status_code(0x80122281u);

}  // namespace hk

#endif
