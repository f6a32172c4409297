/*
 * Statuses of the stand-in's session services (environment variables, host
 * commands, colours, session data, callbacks, message texts, code
 * submission).  Their
 * texts are in hostkernel/catalogues.cpp.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_STATUSES_H
#define VEK_HOSTKERNEL_SERVICES_STATUSES_H

#include "host/status.h"

namespace hk {

constexpr vek::status_t status_env_not_set = vek::status_code(0x80003001u);
constexpr vek::status_t status_env_bad_name = vek::status_code(0x80003002u);
constexpr vek::status_t status_command_not_started = vek::status_code(0x80003003u);
constexpr vek::status_t status_command_bad = vek::status_code(0x80003004u);
constexpr vek::status_t status_unknown_color = vek::status_code(0x80003005u);
constexpr vek::status_t status_no_session_data = vek::status_code(0x80003006u);
constexpr vek::status_t status_bad_session_key = vek::status_code(0x80003007u);
constexpr vek::status_t status_unknown_callback = vek::status_code(0x80003008u);
constexpr vek::status_t status_no_message = vek::status_code(0x80003009u);

/* Code submission. */
constexpr vek::status_t status_submit_failed = vek::status_code(0x8000300Au);
constexpr vek::status_t status_submit_unknown_buffer = vek::status_code(0x8000300Bu);
constexpr vek::status_t status_submit_not_statement = vek::status_code(0x80003010u);
constexpr vek::status_t status_submit_no_semicolon = vek::status_code(0x80003011u);
constexpr vek::status_t status_submit_bad_name = vek::status_code(0x80003012u);
constexpr vek::status_t status_submit_bad_let = vek::status_code(0x80003016u);
constexpr vek::status_t status_submit_line_too_long = vek::status_code(0x80003014u);
constexpr vek::status_t status_submit_read_only = vek::status_code(0x80003015u);

}  // namespace hk

#endif
