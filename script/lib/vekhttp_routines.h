/*
 * The six routines the HTTP extension calls back through a client's
 * callback handles while a request runs, in the order of the record's
 * handle fields: response, request (function), header_out, header_in
 * (function), request (text), header_in (text).
 */
#ifndef VEK_SCRIPT_LIB_VEKHTTP_ROUTINES_H
#define VEK_SCRIPT_LIB_VEKHTTP_ROUTINES_H

#include "host/http.h"
#include "lua.h"

namespace vek {

status_t http_response_callback(http_callback_descriptor *d, const char *bytes, int64_t length,
                                uint8_t flag);
status_t http_request_callback(void *d, const char **data, int64_t *length);
status_t http_header_out_callback(http_callback_descriptor *d, const char16_t *text,
                                  int64_t length, uint8_t flag);
status_t http_header_in_callback(void *d, const char16_t **text, int64_t *length);
status_t http_request_text_source(void *source, const char **data, int64_t *length);
status_t http_header_text_source(void *source, const char16_t **text, int64_t *length);

/* The protected entry through which the routines do their Lua work; a
 * request keeps it in its slot_routine_entry. */
int http_routine_entry(lua_State *L);

extern void *const http_routine_entries[http_handle_count];

/* The transcoder from the compiler encoding to UTF-16 for header_in texts
 * given as strings, or null (vekhttp_text.cpp). */
void *make_header_transcoder(void *nls_services, void *journal);

}  // namespace vek

#endif
