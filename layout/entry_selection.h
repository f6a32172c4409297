/*
 * The entry selection of a layout: its entry list -- one selection node
 * per SELECT statement, whose children are the path nodes with their
 * texts (item 138) -- as one text of the path-expression language:
 *
 *   "(" entries ")", " | " between the entries; an entry with more than
 *   one path or with a WHERE expression in "(" ... ")", " | " between its
 *   paths; a path "( _path_ ? 'TEXT' )", or "(( _path_ ? 'TEXT' ))" when it
 *   has a WHERE expression whose text the host gives.
 *
 * In TEXT every "\" becomes "." and every "'" is doubled.
 */
#ifndef VEK_LAYOUT_ENTRY_SELECTION_H
#define VEK_LAYOUT_ENTRY_SELECTION_H

#include <string>

#include "host/status.h"
#include "layout/layout_node.h"

namespace vek {

constexpr size_t entry_selection_capacity = 32767;

/* Whether a path's WHERE expression can be given as text. */
using where_has_text = bool (*)(void *expression, void *context);

/* The selection text of an entry list into *text: false when it would be
 * longer than entry_selection_capacity.  An entry list without any path
 * text gives an empty text. */
bool entry_selection_text(const layout_node *entry_list, where_has_text has_text, void *context,
                          std::string *text);

}  // namespace vek

#endif
