/*
 * Graph file names: the permanent name of a graph in its destination's
 * place, and temporary file names.
 */
#ifndef VEK_GRAPH_NAMING_H
#define VEK_GRAPH_NAMING_H

#include "graph/graph_support.h"

namespace vek {

/* A temporary file: its fileref (8 bytes, blank-padded) and its path. */
struct temp_file {
  char fileref[8];
  int32_t path_length = 0;
  const char *path = nullptr;
};

/*
 * Names a graph file: base name in name (capacity *name_length on entry,
 * the base's length on return) and full path in path (capacity
 * *path_length on entry).  The output type text is lower-cased in place
 * unless every graph file takes "grf".  *catalog_string receives the
 * catalog fileref's host string for a catalog place.  Names and places
 * that do not fit their buffers are refused.
 */
status_t graph_output_name(void *view, graph_view_record *r, void *name_string, char *name,
                           int32_t *name_length, char *type, int32_t type_length, char *path,
                           int32_t *path_length, void **catalog_string);

/* As graph_output_name; *made says whether its create test made the file
 * (a render that fails removes it again: remove_graph_file). */
status_t graph_output_name_made(void *view, graph_view_record *r, void *name_string, char *name,
                                int32_t *name_length, char *type, int32_t type_length, char *path,
                                int32_t *path_length, void **catalog_string, bool *made);

/* Removes the file at path. */
void remove_graph_file(const char *path, int32_t length);

/* A new temporary file of the environment with the extension. */
status_t temp_name(void *environment, const char *extension, int32_t extension_length,
                   temp_file *result);

}  // namespace vek

#endif
