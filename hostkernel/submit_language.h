/*
 * The language of submitted code: the stand-in runs %LET statements and
 * nothing else.
 *
 *   line       := { statement ";" } [ blanks ]
 *   statement  := blanks | "%LET" name "=" value
 *
 * Each statement ends with a semicolon on its own line; the keyword is
 * taken without regard to case; the name is a macro variable name and the
 * value is the text up to the semicolon without the blanks around it.  A
 * statement runs as soon as it is read; the first one that fails ends the
 * line.  No statement reaches a shell, Lua or anything else.
 */
#ifndef VEK_HOSTKERNEL_SUBMIT_LANGUAGE_H
#define VEK_HOSTKERNEL_SUBMIT_LANGUAGE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace hk {

class macro_table;

struct line_outcome {
  vek::status_t status = vek::status_ok;
  std::vector<std::string> inserts;    /* of the status's text */
};

/* Runs one line of submitted code against the macro table. */
line_outcome run_submitted_line(std::string_view line, int32_t line_number, macro_table &macros);

}  // namespace hk

#endif
