/*
 * Compiling a template (method 522 of TEMPLATE.TEMPLATE and the classes
 * below it).  The provider behind word 3 is called as
 *   vek::parse_table_descriptor *provider(environment, object, null).  Item 0 of the call is a pointer (type 17) to a
 * template_source: the text, the file name errors name, optionally the
 * template's name.  The compiler reads the parse tables through the
 * provider whose callback handle is word 3 of the instance data, parses the
 * text and calls the object's method 262 at each action marker with
 *   item 0  the parse context (vek::parse_context; word 31 the scanner),
 *   item 1  the current token (vek::scan_token; its class is its token
 *           number),
 *   item 2  the marker's action and values (vek::reduce_action_record),
 * each a pointer item (type 17).
 *
 * A source that does not compile gives status_template_source (or the
 * failing status of an action) and the log line
 *   ERROR: FILE:LINE:COLUMN: message
 * which the record's error holds too.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_COMPILE_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_COMPILE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace hk {

constexpr uint32_t method_compile_template = 522;
constexpr uint32_t method_reduce_action = 262;

/* A source that does not compile. */
constexpr vek::status_t status_template_source = vek::status_code(0x8000A201u);
/* Parse tables that do not hold together (%1 the class, %2 why). */
constexpr vek::status_t status_template_tables = vek::status_code(0x8000A202u);
/* No parse-table provider (%1 the class). */
constexpr vek::status_t status_template_no_tables = vek::status_code(0x8000A203u);
/* A token that is not a number was to be read as one. */
constexpr vek::status_t status_token_not_number = vek::status_code(0x8000A204u);

struct template_source {
  std::string_view text;
  std::string_view file;            /* as errors name it */
  std::string_view name;            /* the template's name; empty: keep it */
  /* Filled by the compiler. */
  int32_t statements = 0;
  std::string error;                /* the ERROR line of a failure */
  std::vector<uint32_t> *production_counts = nullptr;  /* optional */
};

}  // namespace hk

#endif
