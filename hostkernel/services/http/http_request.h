/*
 * One request of a client instance of jvhttp: its header lines are read
 * from the script and checked, libcurl's handle is set up from the
 * instance, the request and the host settings, the transfer runs, and
 * its outcome becomes a status.  Nothing is sent when a header line, the
 * content type, a range list or the URL is refused.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_REQUEST_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_REQUEST_H

#include <cstdint>

#include "host/http.h"

namespace hk {

struct http_instance;

enum class http_method { head, get, post, put, del, trace };

struct http_request_args {
  http_method method = http_method::get;
  const vek::http_byte_range *ranges = nullptr;
  const char16_t *content_type = nullptr;
  int64_t content_type_length = 0;   /* UTF-16 units */
  void *request = nullptr;           /* descriptors and text sources, or null */
  void *response = nullptr;
  void *header_in = nullptr;
  void *header_out = nullptr;
};

/* Runs the request; 0 with *code the final status code, or the failure's
 * status (a routine's own status when a routine ended the request). */
vek::status_t run_http_request(http_instance &x, const http_request_args &args, int32_t *code);

}  // namespace hk

#endif
