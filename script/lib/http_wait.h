/*
 * The HTTP client's wait record: set up with the two named events on
 * which the HTTP extension waits, and the two routines it calls to block
 * the task.  The routines are plain entries: nothing releases them.
 */
#ifndef VEK_SCRIPT_LIB_HTTP_WAIT_H
#define VEK_SCRIPT_LIB_HTTP_WAIT_H

#include "host/http.h"

namespace vek {

/* 0, the status of a failing wait or bind service, or 0x80000803 when an
 * event could not be created; a failure has undone itself. */
status_t http_wait_record_init(http_wait_record *record);
void http_wait_record_release(http_wait_record *record);

status_t http_wait_timed_routine(http_wait_record *record, int64_t time);
status_t http_wait_event_routine(http_wait_record *record, void *event);

}  // namespace vek

#endif
