/*
 * Statuses of the formats, informats and functions engine.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_FORMAT_STATUS_H
#define VEK_HOSTKERNEL_FORMATS_FORMAT_STATUS_H

#include <string>
#include <vector>

#include "host/status.h"

namespace hk::formats {

constexpr vek::status_t status_format_not_found = vek::status_code(0x8000A101u);
constexpr vek::status_t status_informat_not_found = vek::status_code(0x8000A102u);
constexpr vek::status_t status_function_not_found = vek::status_code(0x8000A103u);
constexpr vek::status_t status_bad_spec = vek::status_code(0x8000A104u);
constexpr vek::status_t status_bad_handle = vek::status_code(0x8000A105u);
/* Warnings: the result is the missing value or what could be made. */
constexpr vek::status_t status_invalid_data = vek::status_code(0x0000A106u);
constexpr vek::status_t status_invalid_argument = vek::status_code(0x0000A107u);
/* A call whose argument block does not match the function. */
constexpr vek::status_t status_wrong_argument_kind = vek::status_code(0x8000A108u);
constexpr vek::status_t status_wrong_argument_count = vek::status_code(0x8000A109u);
/* A format's width asks for more room than the output has. */
constexpr vek::status_t status_output_too_small = vek::status_code(0x80002011u);

/* Returns status with its inserts attached for its text. */
vek::status_t fail_with(vek::status_t status, std::vector<std::string> inserts);

}  // namespace hk::formats

#endif
