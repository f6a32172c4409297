/*
 * The template compiler's parser: a predictive parser over the packed
 * LL(1) tables of a grammar_view.  A source is read one statement unit at
 * a time: the stack starts from the first nonterminal (a statement unit and
 * the end of the input) for each statement.  At an action marker the
 * parser hands the marker's action to the template object's method 262,
 * with the lookahead token current.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_PARSE_DRIVER_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_PARSE_DRIVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/parse_tables.h"
#include "host/status.h"
#include "hostkernel/classes/template/grammar_view.h"
#include "hostkernel/classes/template/scanner.h"

namespace hk {

/* What compiling a source gave. */
struct parse_outcome {
  vek::status_t status = vek::status_ok;
  int32_t statements = 0;
  source_location at;            /* of the error */
  std::string message;           /* the error, without its place */
};

/* Parses the scanner's source for the object, calling its method 262 at
 * each marker; production_counts (when given) counts each production the
 * parser expands. */
parse_outcome parse_source(const grammar_view &grammar, template_scanner &scanner,
                           void *object, std::vector<uint32_t> *production_counts);

}  // namespace hk

#endif
