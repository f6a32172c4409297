/*
 * One HTTP transfer of the extension jvhttp, run by libcurl's multi-socket
 * interface.  The transfer never waits on its own: it blocks the task only
 * through the client's wait record (host/http.h), watching curl's sockets
 * with the record's named events and sleeping through its timed wait.
 *
 * Nothing that reaches a module runs inside libcurl's frames: curl's
 * callbacks only stage bytes (or pause the transfer), and the transfer
 * hands the staged bytes to its sinks and asks its source for more upload
 * bytes between two calls into curl.  A sink or the source ends the
 * transfer by answering a status other than 0.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_TRANSFER_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_TRANSFER_H

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http.h"

namespace hk {

/* The largest piece of a response body handed to the body sink at once. */
constexpr size_t http_body_piece = 512 * 1024;
/* The size of curl's receive buffer. */
constexpr size_t http_receive_buffer = 512 * 1024;

class http_transfer {
 public:
  /* Receives a piece of the response body, or one response header line
   * with its line end; 0 goes on, any other status ends the transfer. */
  using sink = std::function<vek::status_t(std::string_view bytes)>;
  /* Sets piece to the next upload bytes, or end to true once there are no
   * more; 0 goes on, any other status ends the transfer. */
  using source = std::function<vek::status_t(std::string &piece, bool &end)>;

  /* easy: a configured handle, which the transfer adds to a multi handle of
   * its own and removes again; it stays the caller's. */
  http_transfer(CURL *easy, vek::http_wait_record *wait);
  ~http_transfer();
  http_transfer(const http_transfer &) = delete;
  http_transfer &operator=(const http_transfer &) = delete;

  void on_body(sink s) { body_ = std::move(s); }
  void on_header(sink s) { header_ = std::move(s); }
  /* Upload bytes come from s (curl's upload must be asked for on the
   * handle); the first pieces may have been read before, into staged. */
  void upload_from(source s, std::string staged = {}, bool ended = false);
  /* The transfer ends with CURLE_OPERATION_TIMEDOUT at this time, also
   * while a sink or the source keeps it busy without network waits. */
  void deadline(std::chrono::steady_clock::time_point t) { deadline_ = t; }

  /* Runs the transfer to its end: CURLE_OK, curl's result,
   * CURLE_ABORTED_BY_CALLBACK when a wait of the record, a sink or the
   * source failed (the status in failure()), or CURLE_OPERATION_TIMEDOUT
   * past the deadline. */
  CURLcode run();
  vek::status_t failure() const { return failure_; }

 private:
  static int socket_callback(CURL *, curl_socket_t fd, int what, void *self, void *);
  static int timer_callback(CURLM *, long timeout_ms, void *self);
  static size_t write_callback(char *data, size_t size, size_t count, void *self);
  static size_t header_callback(char *data, size_t size, size_t count, void *self);
  static size_t read_callback(char *data, size_t size, size_t count, void *self);

  /* Hands the staged bytes to the sinks, asks the source for upload bytes
   * and lets curl go on where it paused; false when a sink or the source
   * ended the transfer. */
  bool deliver();
  bool deliver_staged();
  void resume();
  /* Blocks until a socket is ready or the timer is due; false when the
   * record's wait failed. */
  bool wait_once();
  void act(curl_socket_t fd, int events);
  bool past_deadline() const;

  CURL *easy_;
  CURLM *multi_;
  vek::http_wait_record *wait_;
  std::map<curl_socket_t, int> sockets_;   /* CURL_POLL_IN / OUT / INOUT */
  long timeout_ms_ = -1;                   /* -1: no timer */
  int running_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;

  std::vector<std::string> staged_headers_;
  std::string staged_body_;
  bool receive_paused_ = false;

  source upload_;
  std::string staged_upload_;
  size_t upload_offset_ = 0;
  bool upload_ended_ = true;
  bool send_paused_ = false;

  sink body_;
  sink header_;
  vek::status_t failure_ = 0;
};

}  // namespace hk

#endif
