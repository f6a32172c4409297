/*
 * What the views hand the image: its creation through the class manager
 * and the items of its render.
 */
#ifndef VEK_GRAPH_IMAGE_CALLS_H
#define VEK_GRAPH_IMAGE_CALLS_H

#include <string_view>

#include "graph/graph_support.h"
#include "graph/template_query.h"

namespace vek {

/* Creates the view's image object (family "qel" or "Qel"). */
status_t create_image(void *view, const graph_view_record *r, const char *family,
                      int32_t position, void **image);

/* Renders the image: the eight items and, when last is given, a ninth. */
status_t render_image(void *image, const template_values &values, void *type_string,
                      std::string_view picture_path, int32_t vector, const host_arg_item *last);

/* Ends an image object made by create_image. */
void end_image(void *image);

/* The output type of the view record as a view. */
inline std::string_view view_type(const graph_view_record *r) {
  return r->output_type ? std::string_view(r->output_type, static_cast<size_t>(r->output_type_length))
                        : std::string_view();
}

/* A host string of a counted text. */
void *make_string(std::string_view text);

}  // namespace vek

#endif
