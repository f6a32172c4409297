/*
 * The files a graph destination ends with, from the pictures it was given:
 * index.html (html), document.pdf (document), printer.ps (printer) or
 * index.xml (script without a tagset).
 */
#ifndef VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_PAGES_H
#define VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_PAGES_H

#include <string>
#include <string_view>
#include <vector>

#include "host/object.h"
#include "hostkernel/classes/graph/graph_destination.h"

namespace hk {

struct page_input {
  const graph_settings &settings;
  const std::vector<graph_picture> &pictures;
};

/* Writes the destination's file through a temporary name; *written is its
 * path (empty when the kind writes none). */
vek::status_t write_graph_page(const page_input &page, std::string *written);

/* The HTML page's text (exposed for tests). */
std::string html_page_text(const page_input &page);

/* A URL's path part with every byte but unreserved ones and "/" percent-
 * encoded. */
std::string percent_encoded(std::string_view text);

}  // namespace hk

#endif
