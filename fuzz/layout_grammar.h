/*
 * The layout language's tables as the template compiler checks them, for
 * the targets that scan with them.
 */
#ifndef VEK_FUZZ_LAYOUT_GRAMMAR_H
#define VEK_FUZZ_LAYOUT_GRAMMAR_H

#include "fuzz/fault.h"
#include "hostkernel/classes/template/grammar_view.h"
#include "layout/parse_tables.h"

namespace vekfuzz {

inline const hk::grammar_view &layout_grammar() {
  static const hk::grammar_view g = [] {
    hk::grammar_view v;
    if (!v.check(&vek::layout_parse_tables, nullptr)) fault("layout tables", "they do not check");
    return v;
  }();
  return g;
}

}  // namespace vekfuzz

#endif
