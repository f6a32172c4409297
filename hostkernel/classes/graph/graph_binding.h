/*
 * What a graph view finds in the output it attaches to: the option bits,
 * the output context (whose word 27 is the output options), the graph item
 * and the template of the graph being output.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_BINDING_H
#define VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_BINDING_H

#include <cstdint>

#include "host/graph.h"

namespace hk {

struct graph_binding {
  const uint8_t *options = nullptr;
  vek::graph_output_context *context = nullptr;
  void *graph_item = nullptr;
  void *graph_template = nullptr;
};

/* The binding of a graph destination's output object; false for an object
 * that is none. */
bool graph_destination_binding(void *output, graph_binding *binding);

}  // namespace hk

#endif
