/*
 * What a fuzz target does when a property it checks does not hold: it
 * says which, and on what, then aborts, so that the fuzzer reports the
 * input and keeps it.
 */
#ifndef VEK_FUZZ_FAULT_H
#define VEK_FUZZ_FAULT_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vekfuzz {

/* "TARGET: WHAT", then "  LABEL: INPUT" when a label is given. */
[[noreturn]] inline void fault(const char *target, const char *what, const char *label = nullptr,
                               std::string_view input = {}) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  if (label) std::fprintf(stderr, "  %s: %.*s\n", label, static_cast<int>(input.size()), input.data());
  std::abort();
}

}  // namespace vekfuzz

#endif
