/*
 * The typed-argument call: calls a function whose argument list is only
 * known at run time, described by a typed_call record (host/typed_call.h),
 * under the native calling convention.  The same record reaches a
 * prototyped and a variadic callee alike.
 */
#ifndef VEK_FRAME_TYPED_CALL_H
#define VEK_FRAME_TYPED_CALL_H

#include "host/status.h"
#include "host/typed_call.h"

namespace vek {

/*
 * Makes the call and stores its result in call->result: the double's bits
 * when the result type is typed_double, else the integer register.
 * Returns 0 when the call was made.  Otherwise the function is not called
 * and the result is left as it was:
 *   status_typed_call_too_many     more than typed_call_max_arguments,
 *   status_typed_call_bad_argument no function, a missing value pointer,
 *                                  or a block without data,
 *   status_out_of_memory           a block copy could not be allocated.
 */
status_t kernel_call_typed(typed_call *call);

}  // namespace vek

#endif
