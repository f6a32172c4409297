/*
 * HTTP transfers over libcurl's multi-socket interface, blocking only
 * through a client's wait record, against the loopback test server.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "hostkernel/services/events.h"
#include "hostkernel/services/http/transfer.h"
#include "script/lib/http_wait.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using test_server = vektest::http_server_process;

// Gives the bytes i % 251 for from..to without to, so a range can be checked by position: the last
// 200 of 1000 bytes are pattern(800, 1000), starting with 800 % 251 = 47.
std::string pattern(size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s.push_back(static_cast<char>(i % 251));
  return s;
}

// Keeps three kinds of result apart: libcurl's own code, the HTTP status, and the status of a
// failure outside libcurl, such as in waiting. A 404 has CURLE_OK as its result, and a timeout
// leaves wait_status at 0.
struct outcome {
  CURLcode result;
  long code;
  std::string body;
  std::string headers;
  vek::status_t wait_status;
};

outcome fetch(const std::string &url, void (*configure)(CURL *) = nullptr) {
  vek::http_wait_record record;
  EXPECT_EQ(vek::http_wait_record_init(&record), vek::status_ok);
  CURL *easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which would affect the whole test process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Runs after the defaults, so a test can override them.
  if (configure != nullptr) configure(easy);
  outcome o{};
  {
    // The inner block ends the transfer before the handle is cleaned up and the wait record
    // released; it was built on both and must not outlive them. The callbacks write into o by
    // reference, so o is declared outside the block.
    hk::http_transfer t(easy, &record);
    t.on_body([&](std::string_view b) {
      o.body += b;
      return vek::status_ok;
    });
    t.on_header([&](std::string_view h) {
      o.headers += h;
      return vek::status_ok;
    });
    o.result = t.run();
    o.wait_status = t.failure();
  }
  // The code must be read before the cleanup frees the handle. It stays 0 when no answer came.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &o.code);
  curl_easy_cleanup(easy);
  vek::http_wait_record_release(&record);
  EXPECT_EQ(hk::live_events(), 0u);
  return o;
}

TEST(HttpTransfer, BodiesArriveWholeThroughTheWaitRecord) {
  vektest::module_session ms;
  test_server server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *path;
    const char *range;
    long code;
    std::string body;
  } rows[] = {
      {"/bytes/0", nullptr, 200, ""},
      {"/bytes/300000", nullptr, 200, pattern(0, 300000)},
      {"/chunked/100000/13", nullptr, 200, pattern(0, 100000)},
      {"/bytes/1000", "0-99", 206, pattern(0, 100)},
      {"/bytes/1000", "500-", 206, pattern(500, 1000)},
      {"/bytes/1000", "-200", 206, pattern(800, 1000)},
      {"/status/404", nullptr, 404, "status 404"},
  };
  for (const row &r : rows) {
    // A lambda converts to a plain function pointer only if it captures nothing. A static variable
    // can be used without a capture, so the row's range is passed that way and set anew for each
    // row.
    static const char *range;
    range = r.range;
    outcome o = fetch(server.url(r.path), [](CURL *e) {
      if (range != nullptr) curl_easy_setopt(e, CURLOPT_RANGE, range);
    });
    EXPECT_EQ(o.result, CURLE_OK) << r.path;
    EXPECT_EQ(o.code, r.code) << r.path;
    EXPECT_EQ(o.body.size(), r.body.size()) << r.path;
    EXPECT_TRUE(o.body == r.body) << r.path;
    EXPECT_EQ(o.headers.rfind("HTTP/1.1 ", 0), 0u) << r.path;
  }
}

TEST(HttpTransfer, TimeoutsAndRefusedConnectionsEndTheTransfer) {
  vektest::module_session ms;
  test_server server;
  ASSERT_NE(server.port(), 0);
  outcome slow = fetch(server.url("/slow/3000"),
                       [](CURL *e) { curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 200L); });
  EXPECT_EQ(slow.result, CURLE_OPERATION_TIMEDOUT);
  // The deadline is libcurl's result; the waiting itself worked, so it reports no failure.
  EXPECT_EQ(slow.wait_status, 0);

  /* A port held by a socket that does not listen: the connection is
   * refused, and the error on the socket reaches curl as readiness. */
  vektest::refusing_port held;
  ASSERT_NE(held.port(), 0);
  outcome refused = fetch("http://127.0.0.1:" + std::to_string(held.port()) + "/");
  EXPECT_EQ(refused.result, CURLE_COULDNT_CONNECT);
  EXPECT_EQ(refused.wait_status, 0);
}

}  // namespace
