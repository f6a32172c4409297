/*
 * Rendering a layout's trees into output events: what the render, header,
 * footer and by-group methods share with the text lines and the document
 * replay of their nodes.
 */
#ifndef VEK_LAYOUT_RENDER_H
#define VEK_LAYOUT_RENDER_H

#include <cstdint>
#include <string>

#include "host/item.h"
#include "host/object.h"
#include "layout/instance.h"

namespace vek {

/* One render call of a layout object. */
struct render_call {
  void *object;
  const method_binding *binding;
  layout_instance *layout;
  std::string page_name;             /* 2701 of the caller, for method 451 */
};

/* The output object of the layout's output-delivery context, or null. */
void *layout_output(const layout_instance &layout);

/* An event to the output object. */
status_t send_event(const layout_instance &layout, uint32_t event, int32_t count,
                    host_arg_item *items);

/* The begin and end steps of every render: the nesting counter and
 * method 451 on the output object at the outermost level. */
status_t render_begin(render_call &call);
status_t render_end(render_call &call, status_t status);

/* Sends a node's start events, walks its children and sends its end. */
status_t walk_node(render_call &call, layout_node *node);

/* Start events of the kinds that carry text, an image, a date or page
 * number, and a document path. */
status_t render_text_line(render_call &call, layout_node *node);
status_t render_image(render_call &call, layout_node *node);
status_t render_date_or_page_number(render_call &call, layout_node *node);
status_t render_document_path(render_call &call, layout_node *node);

/* Gets attributes of an object through its fixed get-attributes slot. */
status_t get_attributes(void *object, int32_t count, host_arg_item *items);
status_t set_attributes(void *object, int32_t count, host_arg_item *items);

}  // namespace vek

#endif
