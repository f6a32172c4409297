/*
 * The statuses vekpanes's layout methods return of their own; their texts
 * are in the host's status table, with the message inserts set before the
 * failure is returned.
 */
#ifndef VEK_LAYOUT_LAYOUT_STATUS_H
#define VEK_LAYOUT_LAYOUT_STATUS_H

#include <string_view>

#include "host/status.h"

namespace vek {

/* Stored trees that end inside a present flag or a node field. */
constexpr status_t status_stored_trees_short = status_code(0x80000000u);

/* Building trees from layout statements. */
constexpr status_t status_node_full = status_code(0x80125001u);
constexpr status_t status_not_an_integer = status_code(0x80125002u);
constexpr status_t status_path_too_long = status_code(0x80125003u);
constexpr status_t status_empty_justification = status_code(0x80125004u);
constexpr status_t status_bad_path_element = status_code(0x80125005u);
constexpr status_t status_nesting_too_deep = status_code(0x80125006u);
constexpr status_t status_end_unmatched = status_code(0x80125007u);
constexpr status_t status_no_enclosing_region = status_code(0x80125008u);
constexpr status_t status_layout_text_too_long = status_code(0x80125009u);

/* Reading stored trees. */
constexpr status_t status_stored_item_count = status_code(0x80125010u);
constexpr status_t status_stored_child_count = status_code(0x80125011u);
constexpr status_t status_stored_kind = status_code(0x80125012u);
constexpr status_t status_stored_nesting = status_code(0x80125013u);
constexpr status_t status_stored_dimension = status_code(0x80125014u);
constexpr status_t status_stored_bytes_left = status_code(0x80125015u);

/* Sets the message inserts of status (one or two texts) and returns it. */
status_t layout_refuse(status_t status, std::string_view first, std::string_view second = {});

}  // namespace vek

#endif
