/*
 * The methods of vekplot's classes, by the class that installs them.
 */
#ifndef VEK_GRAPH_GRAPH_METHODS_H
#define VEK_GRAPH_GRAPH_METHODS_H

#include "host/object.h"

namespace vek {

#define VEK_GRAPH_METHOD(name)                                                          \
  status_t name(void *object, method_binding *binding, int64_t id, int64_t count, \
                host_arg_item *items)

/* TEMPLATE.TARNGRAPH */
VEK_GRAPH_METHOD(graph_template_new);
VEK_GRAPH_METHOD(graph_noop);
VEK_GRAPH_METHOD(graph_template_store);
VEK_GRAPH_METHOD(graph_template_load);

/* GENDOC.TARNGRAPHVIEW */
VEK_GRAPH_METHOD(document_view_end);
VEK_GRAPH_METHOD(document_view_finish);
VEK_GRAPH_METHOD(document_view_setup);
VEK_GRAPH_METHOD(document_view_render);
VEK_GRAPH_METHOD(choose_output_type);

/* MARKUP.TARNGRAPHVIEW */
VEK_GRAPH_METHOD(markup_view_setup);
VEK_GRAPH_METHOD(markup_view_finish);
VEK_GRAPH_METHOD(markup_view_end);
VEK_GRAPH_METHOD(markup_view_render);
VEK_GRAPH_METHOD(markup_reference);

/* PRINTER.TARNGRAPHVIEW */
VEK_GRAPH_METHOD(printer_view_setup);
VEK_GRAPH_METHOD(printer_view_finish);
VEK_GRAPH_METHOD(printer_view_end);

/* SCRIPT.TARNGRAPHVIEW */
VEK_GRAPH_METHOD(script_view_setup);
VEK_GRAPH_METHOD(script_view_end);

/* SCRIPT.GENTARNGRAPHVIEW */
VEK_GRAPH_METHOD(generic_view_setup);
VEK_GRAPH_METHOD(generic_view_render);
VEK_GRAPH_METHOD(generic_image_event);
VEK_GRAPH_METHOD(generic_view_end);

/* QEL.TARNGRAPHIMAGE */
VEK_GRAPH_METHOD(graph_image_new);
VEK_GRAPH_METHOD(graph_image_render);

#undef VEK_GRAPH_METHOD

/* The printer and generic script set-up: the output type, the parent's
 * set-up, then the render when the template names a report and a VE (the
 * parent's with the type as item 4934, or the view's own without items). */
status_t render_at_setup(void *view, method_binding *binding, int64_t count, host_arg_item *items,
                         bool type_item);

/* Registrars. */
status_t register_graph_template(class_request *request);
status_t register_document_view(class_request *request);
status_t register_markup_view(class_request *request);
status_t register_printer_view(class_request *request);
status_t register_script_view(class_request *request);
status_t register_xml_script_view(class_request *request);
status_t register_generic_script_view(class_request *request);
status_t register_graph_image(class_request *request);

}  // namespace vek

#endif
