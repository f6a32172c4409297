/*
 * Asking a graph template for its values: method 263 of the parent
 * template class, with the two leading items and one query per value.
 */
#ifndef VEK_GRAPH_TEMPLATE_QUERY_H
#define VEK_GRAPH_TEMPLATE_QUERY_H

#include "graph/graph_support.h"

namespace vek {

struct template_values {
  counted_text ve;            /* 4235 */
  counted_text report;        /* 4236 */
  int32_t kpi_index = 0;      /* 309 */
  counted_text ts_url;        /* 551 */
  int32_t section = 0;        /* 858 */
  void *version = nullptr;    /* 613: a host string, as the template gave it */
};

enum class template_query_set {
  names,      /* 4235, 4236 */
  render,     /* and 309, 551, 858 */
  everything, /* and 613 */
};

status_t query_template(void *graph_template, template_query_set set, template_values *values);

}  // namespace vek

#endif
