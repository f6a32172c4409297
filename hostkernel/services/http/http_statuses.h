/*
 * Statuses of the HTTP extension jvhttp and the URI extension jveuri.
 * Their texts are in hostkernel/catalogues.cpp.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_STATUSES_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_STATUSES_H

#include "host/status.h"

namespace hk {

/* The request failed in libcurl; its error text is the insert. */
constexpr vek::status_t status_http_request_failed = vek::status_code(0x80003060u);
/* The URL's scheme (the insert) is neither http nor https. */
constexpr vek::status_t status_http_bad_scheme = vek::status_code(0x80003061u);
/* A request header line or the content type is not one line "Name: value". */
constexpr vek::status_t status_http_bad_header = vek::status_code(0x80003062u);
/* The client's request is still running. */
constexpr vek::status_t status_http_busy = vek::status_code(0x80003063u);
/* The client was closed while its request ran. */
constexpr vek::status_t status_http_closed = vek::status_code(0x80003064u);
/* More byte ranges than a get takes, or a list that does not end. */
constexpr vek::status_t status_http_bad_ranges = vek::status_code(0x80003065u);
/* The request ran past its time limit (the insert, in seconds). */
constexpr vek::status_t status_http_time_limit = vek::status_code(0x80003066u);
/* A setting of the extension holds a value it cannot use (the insert
 * names it). */
constexpr vek::status_t status_http_bad_setting = vek::status_code(0x80003067u);

}  // namespace hk

#endif
