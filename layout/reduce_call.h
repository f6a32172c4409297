/*
 * One call of method 262 as the reduce actions see it, and the tree steps
 * that several actions share.
 */
#ifndef VEK_LAYOUT_REDUCE_CALL_H
#define VEK_LAYOUT_REDUCE_CALL_H

#include <cstdint>
#include <string>
#include <string_view>

#include "host/object.h"
#include "host/parse_tables.h"
#include "layout/build_state.h"
#include "layout/instance.h"

namespace vek {

struct reduce_call {
  void *object;
  method_binding *binding;
  layout_instance &layout;
  void *environment;                 /* the object's: its word 5 is the node pool */
  parse_context *parse;              /* item 0 */
  const scan_token *token;           /* item 1: the lookahead */
  int16_t action;
  int16_t value;                     /* the first value, -1 when none */
  int16_t second;                    /* the second value, -1 when none */

  /* The current token's text (a quoted string with its quotes). */
  std::string_view token_text() const;
  bool token_quoted() const;
};

/* The current node's last child, or the current node when it has none. */
layout_node *reduce_target(const layout_instance &layout);

/* Appends a node of kind under parent (or into an empty cell when parent
 * is null: *cell); *made is the new node.  Refuses a node deeper than the
 * level limit. */
status_t append_under(reduce_call &c, layout_node *parent, int32_t kind, layout_node **made);

/* Makes a region current: under the current region, page, by-group or
 * header root through a new cell, or as the root region when nothing is
 * current and there is none; a region begun with nothing current while
 * the root exists goes under the root through a new cell. */
status_t make_region(reduce_call &c);
/* make_region when nothing is current. */
status_t ensure_region(reduce_call &c);
/* A new cell under the current node, made current, unless the current node
 * is a cell or was given ADVANCE. */
status_t ensure_cell(reduce_call &c);

/* The nearest region (kind 0) at or above node within its tree, or null. */
layout_node *enclosing_region(layout_node *node);

/* A quoted string's text without its quotes, doubled quotes made single;
 * other texts as they are.  The answer views text itself, or scratch when
 * quotes had to be made single. */
std::string_view unquoted(std::string_view text, std::string &scratch);

/* The current token as a 32-bit integer: 0, or a failure when it is no
 * integer, a missing value or beyond 32 bits. */
status_t scan_integer(reduce_call &c, int32_t *value);

/* The scanner's current-token record (host_scanner_control). */
void *scanner_token_record(void *scanner);

/* The actions, each with its reduce_call. */
status_t reduce_statement_end(reduce_call &c);        /* 3 */
status_t reduce_path_mode(reduce_call &c);            /* 14 */
status_t reduce_region(reduce_call &c);               /* 15 */
status_t reduce_saved_region(reduce_call &c);         /* 16, 17, 18 */
status_t reduce_beside_region(reduce_call &c);        /* 19, 20 */
status_t reduce_page_item(reduce_call &c);            /* 21, 22, 23 */
status_t reduce_image(reduce_call &c);                /* 24 */
status_t reduce_select(reduce_call &c);               /* 25 */
status_t reduce_where(reduce_call &c);                /* 26 */
status_t reduce_entry(reduce_call &c);                /* 27 */
status_t reduce_line(reduce_call &c);                 /* 28, 29 */
status_t reduce_style_override(reduce_call &c);       /* 30 */
status_t reduce_style_name(reduce_call &c);           /* 31 */
status_t reduce_option(reduce_call &c);               /* 32 */
status_t reduce_advance(reduce_call &c);              /* 33 */
status_t reduce_major_order(reduce_call &c);          /* 34 */

}  // namespace vek

#endif
