/*
 * The stand-in's own host classes, defined in every session.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_HOST_CLASSES_H
#define VEK_HOSTKERNEL_CLASSES_HOST_CLASSES_H

#include <initializer_list>
#include <string_view>

#include "host/item.h"
#include "host/status.h"

namespace hk {

class session;
struct host_class;

/* Finds a class by family and class name without regard to case: the
 * session's classes first, then the loaded class modules, asked on demand. */
vek::status_t resolve_class_named(session &s, std::string_view family, std::string_view klass,
                                  host_class **found);

/* Creates an object through the class manager, as the output layer does:
 * family and class, the extra items for the constructor (in order, so the
 * first is the constructor's item 1), then the session's default
 * environment.  *out is the object, or null on failure. */
vek::status_t create_host_object(session &s, std::string_view family, std::string_view klass,
                                 std::initializer_list<vek::host_arg_item> extra, void **out);

/* BASE.OBJECT, the root of every class. */
host_class *define_base_object(session &s);
/* The class manager's class; returns the class manager object. */
void *make_class_manager(session &s);
/* Explorer.QELExplorer. */
void define_explorer(session &s);
/* The output layer: QEL.OUTPUTDATA, QEL.EVENTOUTPUT, QEL.STREAM, QEL.COLUMNINFO. */
void define_output_data(session &s);
void define_event_output(session &s);
void define_streams(session &s);
void define_column_info(session &s);
/* Collection.List, Collection.AssociativeArray and their iterator. */
void define_collections(session &s);
/* qel.strings, the item store, and its stored items. */
void define_item_store(session &s);

/* TEMPLATE.TEMPLATE, the parent of the template classes. */
void define_template(session &s);
/* Its method 263 (template values by query items), installed on it. */
void define_template_query(session &s, host_class *template_class);
/* QEL.VIEW and QEL.QEL, the parents of the graph views and images. */
void define_view_classes(session &s);
/* The graph destinations and their insert targets. */
void define_graph_destinations(session &s);

/* All of them, in order. */
void define_host_classes(session &s);

}  // namespace hk

#endif
