/*
 * The content type of a graph file by its output type.
 */
#ifndef VEK_GRAPH_CONTENT_TYPE_H
#define VEK_GRAPH_CONTENT_TYPE_H

#include <string>
#include <string_view>

namespace vek {

/* image/png, image/svg+xml, application/pdf, application/postscript,
 * image/jpeg, ...: "image/" and the type in lower case for the others. */
std::string graph_content_type(std::string_view type);

}  // namespace vek

#endif
