/*
 * jvhttp, the host's HTTP extension, over libcurl: slot 16 makes client
 * instances from the options of a client (host/http.h).  An instance keeps
 * its own copies of the texts it was given and the client's wait record,
 * through which every transfer of the instance blocks (transfer.h).
 * Credentials are kept for the transfers only and never written to a log
 * or a journal.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_EXTENSION_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_HTTP_EXTENSION_H

#include <memory>
#include <string>

#include "host/http.h"
#include "hostkernel/extensions.h"

namespace hk {

std::unique_ptr<host_extension> make_http_extension();

struct http_instance {
  void *slots[40];               /* must stay first; slot 2 releases */
  host_extension *extension = nullptr;
  void *journal = nullptr;
  std::string name;
  std::string url;
  std::string proxy_url;
  std::string user;
  std::string password;
  std::string proxy_user;
  std::string proxy_password;
  vek::http_wait_record *wait = nullptr;
  uint32_t encoding = 0;
  uint32_t flags = 0;
  bool token_authentication = false;

  /* While a request runs, and whether a release came during it (the
   * instance is freed when the request has ended). */
  bool running = false;
  bool release_pending = false;
  /* The final status line of the last request that completed. */
  int32_t last_code = 0;
  std::u16string last_reason;
};

/* The instance behind an object of slot 16, or null once released. */
http_instance *find_http_instance(void *instance);

/* Client instances not yet released, over all extensions of the session. */
size_t live_http_instances();

}  // namespace hk

#endif
