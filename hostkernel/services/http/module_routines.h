/*
 * Calls of a module's request routines: each descriptor or text source the
 * extension is given starts with a callback handle (host_make_callback),
 * whose routine is called with the descriptor first.  A routine's status
 * other than 0 (and other than the end, where an end is meant) ends the
 * request; nothing here runs inside libcurl's frames.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_MODULE_ROUTINES_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_MODULE_ROUTINES_H

#include <string>
#include <string_view>

#include "host/http.h"

namespace hk {

/* A descriptor whose handle the host made, with a routine. */
bool routine_known(void *descriptor);

/* response(bytes, last). */
vek::status_t call_response(void *descriptor, std::string_view bytes, bool last);
/* header_out(line, first): the line in UTF-16 with its length in units. */
vek::status_t call_header_out(void *descriptor, std::u16string_view line, bool first);
/* The next request piece into piece, or end set. */
vek::status_t call_request(void *descriptor, std::string *piece, bool *end);
/* The next header_in piece (UTF-16, length handed over in bytes) into
 * piece, or end set. */
vek::status_t call_header_in(void *descriptor, std::u16string *piece, bool *end);

}  // namespace hk

#endif
