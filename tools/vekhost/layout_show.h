/*
 * What vekhost layout shows of a stored layout: JSON for --json, an
 * indented outline otherwise.
 */
#ifndef VEK_TOOLS_VEKHOST_LAYOUT_SHOW_H
#define VEK_TOOLS_VEKHOST_LAYOUT_SHOW_H

#include <string>

#include "tools/vekhost/layout_stored.h"

namespace vekhost {

/* {name, class, description, notes, attributes, variables, trees}: each
 * tree null or a node {kind, flags, items [{id, type, value}], where,
 * header, footer, children}.  An object whose members are all scalars
 * stands on one line. */
std::string layout_json(const stored_layout &layout);

/* The template's texts, then each tree present as an outline: a node a
 * line, its kind and items (name=value), indented under its parent. */
std::string layout_outline(const stored_layout &layout);

/* The names of the trees present, "none" when there are none. */
std::string layout_tree_list(const stored_layout &layout);

}  // namespace vekhost

#endif
