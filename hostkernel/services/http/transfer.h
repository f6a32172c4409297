/*
 * One HTTP transfer of the extension jvhttp, run by libcurl's multi-socket
 * interface.  The transfer never waits on its own: it blocks the task only
 * through the client's wait record (host/http.h), watching curl's sockets
 * with the record's named events and sleeping through its timed wait.
 *
 * Nothing that can leave by a jump (a script error of a module callback)
 * runs inside libcurl's frames: curl's callbacks only stage bytes, and the
 * transfer hands them to its sinks between two calls into curl.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_TRANSFER_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_TRANSFER_H

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/http.h"

namespace hk {

class http_transfer {
 public:
  /* Receives each staged piece of the response body or of the response's
   * header lines (each line with its line end). */
  using sink = std::function<void(std::string_view bytes)>;

  /* easy: a configured handle, which the transfer adds to a multi handle of
   * its own and removes again; it stays the caller's. */
  http_transfer(CURL *easy, vek::http_wait_record *wait);
  ~http_transfer();
  http_transfer(const http_transfer &) = delete;
  http_transfer &operator=(const http_transfer &) = delete;

  void on_body(sink s) { body_ = std::move(s); }
  void on_header(sink s) { header_ = std::move(s); }

  /* Runs the transfer to its end: CURLE_OK, curl's result, or
   * CURLE_ABORTED_BY_CALLBACK when a wait of the record failed (its status
   * in wait_status()). */
  CURLcode run();
  vek::status_t wait_status() const { return wait_status_; }

 private:
  static int socket_callback(CURL *, curl_socket_t fd, int what, void *self, void *);
  static int timer_callback(CURLM *, long timeout_ms, void *self);
  static size_t write_callback(char *data, size_t size, size_t count, void *self);
  static size_t header_callback(char *data, size_t size, size_t count, void *self);

  /* Hands the staged bytes to the sinks. */
  void deliver();
  /* Blocks until a socket is ready or the timer is due; false when the
   * record's wait failed. */
  bool wait_once();
  void act(curl_socket_t fd, int events);

  CURL *easy_;
  CURLM *multi_;
  vek::http_wait_record *wait_;
  std::map<curl_socket_t, int> sockets_;   /* CURL_POLL_IN / OUT / INOUT */
  long timeout_ms_ = -1;                   /* -1: no timer */
  int running_ = 0;
  std::string staged_body_;
  std::string staged_header_;
  sink body_;
  sink header_;
  vek::status_t wait_status_ = 0;
};

}  // namespace hk

#endif
