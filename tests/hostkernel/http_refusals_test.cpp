/*
 * Requests of jvhttp that are refused before anything is sent: header
 * lines and content types that would smuggle further lines, schemes other
 * than http and https, range lists that are too long; and the failures
 * that come back from libcurl with its own text.
 */
#include <string>

#include <gtest/gtest.h>

#include "hostkernel/services/http/http_extension.h"
#include "hostkernel/services/http/http_statuses.h"
#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_request_args;

/* How many requests the server answered before this question. */
int served(const vektest::http_server_process &server) {
  http_client c(server.url("/served"));
  http_request_args a;
  a.response = true;
  c.get(a);
  // An empty body turns into -1, which keeps std::stoi from throwing and cannot be mistaken for a
  // real count.
  return std::stoi(c.calls.body.empty() ? "-1" : c.calls.body);
}

TEST(HttpRefusals, HeaderLinesThatAreNotOneNameValueLineSendNothing) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  // Two strings give their length because of what they hold: without the 8, the text would end at
  // the NUL and become the valid line "X-A: b". The last one ends in a lone surrogate, which has
  // no UTF-8 form. "b\r\r" is refused although a single CR at the end is accepted.
  const std::u16string refused[] = {
      u"X-A: b\rX-Evil: 1",
      u"X-A: b\nX-Evil: 1",
      std::u16string(u"X-A: b\0c", 8),
      u"no colon here",
      u": no name",
      u"X A: b",
      u"X-A\u00e9: b",
      u"X-A: b\r\r",
      std::u16string(u"X-A: \xD800", 6),
  };
  // This question is itself a request and raises the count by one. If it reads 0, the question at
  // the end must read 1, and each refused request that got out would add another.
  int before = served(server);
  for (const std::u16string &line : refused) {
    http_client c(server.url("/headers"));
    // The bad line follows a good one, so one bad line has to stop the whole request and not
    // merely be left out.
    c.calls.header_in = {u"X-Fine: 1", line};
    http_request_args a;
    a.header_in = true;
    a.response = true;
    vektest::http_result out = c.get(a);
    EXPECT_EQ(out.status, hk::status_http_bad_header) << vektest::utf8_of(line);
    EXPECT_EQ(out.message,
              "ERROR: An HTTP request header must be one line \"Name: value\" without CR, LF or "
              "NUL.");
    EXPECT_TRUE(c.calls.body.empty());
  }
  // The length 12 keeps the NUL and the x after the ten characters of "text/plain"; without it the
  // type would be valid.
  for (const std::u16string &type : {std::u16string(u"text/plain\r\nX-Evil: 1"),
                                     std::u16string(u"text/plain\0x", 12)}) {
    http_client c(server.url("/echo"));
    std::string body = "abc";
    http_request_args a;
    a.request_text = &body;
    a.content_type = type;
    // One client makes both requests, so a refusal must leave it usable for the next call.
    EXPECT_EQ(c.post(a).status, hk::status_http_bad_header);
    EXPECT_EQ(c.put(a).status, hk::status_http_bad_header);
  }
  EXPECT_EQ(served(server), before + 1);   /* only the first count */
}

TEST(HttpRefusals, AcceptedHeaderLinesReachTheServerAsGiven) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  http_client c(server.url("/headers"));
  // These lines sit at the edge of what is allowed: one CR at the end, an empty line, a header
  // without a value. libcurl reads "X-Empty:" as an order to drop that header, so sending it with
  // an empty value takes a different form.
  c.calls.header_in = {u"X-Trailing-Cr: 1\r", u"", u"X-Empty:", u"X-Utf: \u00fcber \u20ac",
                       u"X-Spaces:   a  b"};
  http_request_args a;
  a.header_in = true;
  a.response = true;
  vektest::http_result out = c.get(a);
  ASSERT_EQ(out.status, 0) << out.message;
  // The literal is split after \xBC because the b and e of "ber" are hexadecimal digits and would
  // be read as part of the escape. Spaces before the value are gone in the echo, while the two
  // inside it stay.
  for (const char *line : {"X-Trailing-Cr: 1\n", "X-Empty: \n", "X-Utf: \xC3\xBC" "ber \xE2\x82\xAC\n",
                           "X-Spaces: a  b\n"})
    EXPECT_NE(c.calls.body.find(line), std::string::npos) << line << "\n" << c.calls.body;
  EXPECT_EQ(c.calls.body.find("Expect"), std::string::npos);
}

TEST(HttpRefusals, OnlyHttpAndHttpsUrlsAreTaken) {
  vektest::module_session ms;
  struct row {
    std::string url;
    vek::status_t status;
    const char *message;
  } rows[] = {
      {"file:///etc/passwd", hk::status_http_bad_scheme,
       "ERROR: The HTTP client takes only http and https URLs, not file."},
      {"ftp://127.0.0.1/x", hk::status_http_bad_scheme,
       "ERROR: The HTTP client takes only http and https URLs, not ftp."},
      {"", hk::status_http_request_failed, "ERROR: The HTTP request failed: Bad scheme"},
      {"http://", hk::status_http_request_failed, "ERROR: The HTTP request failed: No host part in the URL"},
      {"no scheme", hk::status_http_request_failed, "ERROR: The HTTP request failed: Bad scheme"},
  };
  for (const row &r : rows) {
    http_client c(r.url);
    // A client can be made with any of these URLs; the refusal comes with the request. URLs with a
    // foreign scheme get the extension's own message, and those that cannot be parsed get
    // libcurl's.
    ASSERT_TRUE(c.ready());
    vektest::http_result out = c.get({});
    EXPECT_EQ(out.status, r.status) << r.url;
    EXPECT_EQ(out.message, r.message) << r.url;
  }
  // The target is a plain http URL, so only the proxy's scheme can cause this refusal.
  vektest::http_client_settings proxied("http://127.0.0.1:1/");
  proxied.proxy_url = "socks5://127.0.0.1:1";
  http_client c(proxied);
  vektest::http_result out = c.get({});
  EXPECT_EQ(out.status, hk::status_http_bad_scheme);
  EXPECT_EQ(out.message, "ERROR: The HTTP client takes only http and https URLs, not socks5.");
}

TEST(HttpRefusals, RangeListsOfMoreThanTenRecordsAreRefused) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  vek::http_byte_range ranges[12] = {};
  // All twelve records form one chain at first, each asking for the single byte at its index; the
  // cases below are made by changing links and kinds in place.
  for (int i = 0; i < 12; ++i) {
    ranges[i].kind = vek::http_range_between;
    ranges[i].first = ranges[i].second = static_cast<uint64_t>(i);
    ranges[i].next = i + 1 < 12 ? &ranges[i + 1] : nullptr;
  }
  int before = served(server);
  ranges[10].next = nullptr;   /* eleven */
  http_client c(server.url("/bytes/100"));
  http_request_args a;
  a.ranges = ranges;
  vektest::http_result out = c.get(a);
  EXPECT_EQ(out.status, hk::status_http_bad_ranges);
  EXPECT_EQ(out.message, "ERROR: An HTTP GET takes at most 10 byte ranges.");
  // Record 1 now leads back to record 0, so a check that walked to the null end would never
  // return; it has to stop once it has counted too many.
  ranges[1].next = &ranges[0];   /* a list that never ends */
  EXPECT_EQ(c.get(a).status, hk::status_http_bad_ranges);
  ranges[1].next = &ranges[2];
  ranges[0].kind = 7;
  EXPECT_EQ(c.get(a).status, hk::status_http_bad_ranges);
  // The three refused GETs above must have added nothing to the count.
  EXPECT_EQ(served(server), before + 1);
}

TEST(HttpRefusals, ARefusedConnectionFailsWithCurlsText) {
  vektest::module_session ms;
  // The object has to stay alive until the request is over: it holds the port, so that no other
  // program can listen there and accept the connection.
  vektest::refusing_port held;
  ASSERT_NE(held.port(), 0);
  std::string port = std::to_string(held.port());
  http_client c("http://127.0.0.1:" + port + "/");
  vektest::http_result out = c.get({});
  EXPECT_EQ(out.status, hk::status_http_request_failed);
  EXPECT_EQ(out.message.rfind("ERROR: The HTTP request failed: Failed to connect to 127.0.0.1 port " +
                                  port, 0),
            0u)
      << out.message;
}

}  // namespace
