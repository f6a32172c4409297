/*
 * Outputting a graph as the output layer does: a graph template (the
 * report and VE it draws), a graph item (name and description) and the
 * destination's view, attached to the destination's output, set up,
 * finished and ended.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_DRIVER_H
#define VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_DRIVER_H

#include <string>

#include "host/status.h"
#include "hostkernel/classes/graph/graph_destination.h"

namespace hk {

struct graph_request {
  std::string report;         /* 4236: the report's path */
  std::string ve;             /* 4235 */
  std::string name;           /* the graph item's 138 */
  std::string description;    /* its 296 */
  std::string version;        /* the template's 613; empty: not set */
};

/* The view family of a destination kind: MARKUP, GENDOC, PRINTER, SCRIPT. */
const char *graph_view_family(graph_kind kind);

vek::status_t output_graph(session &s, void *destination, graph_kind kind,
                           const graph_request &request);

}  // namespace hk

#endif
