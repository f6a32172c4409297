/*
 * The end of an error that no protected call catches: the host task ends
 * (code 4, detail 1012); the process goes on.
 */
#include "host/services.h"
/* Last: it turns exit into a macro. */
#include "script/runtime/unprotected_exit.h"

namespace vek {

namespace {

constexpr int32_t abort_code = 4;
constexpr int32_t abort_unprotected_error = 1012;

}  // namespace

void unprotected_error_exit(int) { host_abort(abort_code, abort_unprotected_error); }

}  // namespace vek
