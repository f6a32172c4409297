/*
 * The layout language's parse-table descriptor: the header the template
 * compiler reads and the 15 tables of layout/grammar_tables.h, in order.
 * The provider hands the compiler a copy of it.
 */
#ifndef VEK_LAYOUT_PARSE_TABLES_H
#define VEK_LAYOUT_PARSE_TABLES_H

#include "host/parse_tables.h"

namespace vek {

extern const parse_table_descriptor layout_parse_tables;

}  // namespace vek

#endif
