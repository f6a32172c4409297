/*
 * vekrun's status codes and the numbers of its catalogued messages.
 */
#ifndef VEK_SCRIPT_SCRIPT_CODES_H
#define VEK_SCRIPT_SCRIPT_CODES_H

#include <cstdint>

#include "host/status.h"

namespace vek {

/* The catalogue of the modules' messages. */
constexpr int32_t module_message_catalogue = 580;

/* Messages of catalogue 580. */
enum script_message : int32_t {
  message_script_run_error = 927,        /* a script run failed: name, first line */
  message_function_call_error = 929,     /* a function call failed: name, first line */
  message_traceback_line = 930,          /* a traceback line, without its TAB */
  message_error_line = 931,              /* any other further line of an error */
  message_debugger_not_found = 943,
  message_debugger_not_function = 944,
  message_unconvertible_result = 945,    /* a result of a type items cannot carry */
  message_script_error = 1136,           /* a script error without a name */
};

/* Statuses whose texts the host keeps in catalogue 580. */
constexpr status_t status_member_syntax_error = status_code(0x8012239Cu);
constexpr status_t status_item_syntax_error = status_code(0x8012239Du);
constexpr status_t status_script_not_found = status_code(0x8012239Eu);
constexpr status_t status_script_error = status_code(0x801223A4u);

/* Conditions a lookup looks for. */
constexpr uint32_t condition_fileref_not_assigned = 0x80001004u;
constexpr uint32_t condition_member_absent = 0x80001006u;
constexpr uint32_t condition_item_end = 0x1F8AFu;

}  // namespace vek

#endif
