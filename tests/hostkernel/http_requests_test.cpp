/*
 * Requests of the HTTP extension jvhttp through its instance slots, as the
 * script library makes them, against the loopback test server: bodies,
 * header lines, statuses and reasons, uploads.
 */
#include <string>

#include <gtest/gtest.h>

#include "hostkernel/services/events.h"
#include "hostkernel/services/http/http_extension.h"
#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_request_args;

// Byte i is i % 251 over the half-open range from..to, the content expected of /bytes and
// /chunked. As 251 does not divide block sizes, a lost or swapped block shows: 65536 % 251 is 25,
// so a block that size starts at another value than the one before.
std::string pattern(size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s.push_back(static_cast<char>(i % 251));
  return s;
}

// Returns the whole line, name included, or null if there is none. The pointer goes into lines and
// is good only while that vector is unchanged. The match is case-sensitive, the first hit wins,
// and the ": " keeps "Content" from matching "Content-Length".
const std::string *header_value(const std::vector<std::pair<std::string, bool>> &lines,
                                const std::string &name) {
  for (const auto &[line, first] : lines)
    if (line.rfind(name + ": ", 0) == 0) return &line;
  return nullptr;
}

TEST(HttpRequests, GetBodiesArriveInPiecesThenOneFinalCall) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *path;
    int32_t code;
    std::string body;
  } rows[] = {
      {"/bytes/0", 200, ""},
      {"/bytes/1", 200, pattern(0, 1)},
      {"/bytes/3000000", 200, pattern(0, 3000000)},
      {"/chunked/100000/13", 200, pattern(0, 100000)},
      {"/status/404", 404, "status 404"},
  };
  for (const row &r : rows) {
    http_client c(server.url(r.path));
    ASSERT_TRUE(c.ready());
    http_request_args a;
    a.response = true;
    a.header_out = true;
    vektest::http_result out = c.get(a);
    EXPECT_EQ(out.status, 0) << r.path << " " << out.message;
    EXPECT_EQ(out.code, r.code) << r.path;
    // The comparison yields a bool so that a failure prints the size and not three million bytes.
    EXPECT_TRUE(c.calls.body == r.body) << r.path << " " << c.calls.body.size();
    // Even an empty body ends with exactly one final call, and no piece may follow it, since the
    // receiver may already have finished its work by then.
    EXPECT_EQ(c.calls.finals, 1) << r.path;
    EXPECT_FALSE(c.calls.piece_after_final) << r.path;
    // No piece may exceed 524288 bytes, so the body of 3000000 must come in at least six.
    EXPECT_LE(c.calls.largest_piece, 512u * 1024u) << r.path;
    ASSERT_FALSE(c.calls.lines.empty()) << r.path;
    // The flag marks the status line alone. Each later line must have it off and come without its
    // CR and LF.
    EXPECT_TRUE(c.calls.lines.front().second) << r.path;
    EXPECT_EQ(c.calls.lines.front().first.rfind("HTTP/1.1 " + std::to_string(r.code), 0), 0u);
    for (size_t i = 1; i < c.calls.lines.size(); ++i) {
      EXPECT_FALSE(c.calls.lines[i].second) << c.calls.lines[i].first;
      EXPECT_EQ(c.calls.lines[i].first.find_first_of("\r\n"), std::string::npos);
    }
  }
  // Each client ended with its pass of the loop, so with the session still open a count above zero
  // means an instance or event was leaked.
  EXPECT_EQ(hk::live_http_instances(), 0u);
  EXPECT_EQ(hk::live_events(), 0u);
}

TEST(HttpRequests, HeadGivesTheHeaderLinesAndNoBody) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  http_client c(server.url("/bytes/50"));
  http_request_args a;
  a.header_out = true;
  vektest::http_result out = c.head(a);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(out.code, 200);
  EXPECT_EQ(out.reason, "OK");
  // The assertion guards the index below, as an empty vector would be read out of bounds.
  ASSERT_GE(c.calls.lines.size(), 3u);
  EXPECT_EQ(c.calls.lines[0], std::make_pair(std::string("HTTP/1.1 200 OK"), true));
  const std::string *length = header_value(c.calls.lines, "Content-Length");
  ASSERT_NE(length, nullptr);
  // The length describes the body a GET would bring, although HEAD brings none.
  EXPECT_EQ(*length, "Content-Length: 50");
}

TEST(HttpRequests, StatusAndReasonComeFromTheFinalStatusLine) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *path;
    int32_t code;
    const char *reason;
  } rows[] = {
      {"/status/404", 404, "Reason 404"},
      {"/status/418?reason=I%27m%20a%20teapot", 418, "I'm a teapot"},
      {"/status/599", 599, ""},
      /* a Latin-1 reason (the server sends byte 0xDC) and a UTF-8 one */
      {"/status/200?reason=%C3%9Cber", 200, "\xC3\x9C" "ber"},
      {"/status/200?reason=%C3%83%C2%9Cber", 200, "\xC3\x9C" "ber"},
      {"/redirect/10", 302, "Found"},
  };
  // The two Latin-1 and UTF-8 rows must end in the same text. The byte 0xDC before "ber" is not
  // valid UTF-8, so it is taken as Latin-1 and becomes C3 9C; the other row sends C3 9C, which is
  // valid and stays. The redirect row expects 302 itself, so redirects are not followed.
  for (const row &r : rows) {
    http_client c(server.url(r.path));
    vektest::http_result out = c.get({});
    EXPECT_EQ(out.status, 0) << r.path << " " << out.message;
    EXPECT_EQ(out.code, r.code) << r.path;
    EXPECT_EQ(out.reason, r.reason) << r.path;
  }
}

TEST(HttpRequests, UploadsAreEchoedByteForByte) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  // All 256 byte values in one body reveal any conversion of text, line ends or NULs on the way.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  struct row {
    std::string text;
  } rows[] = {{"a\nb\n"}, {"a\r\nb\r\n"}, {std::string("x\0y", 3)}, {all}, {"trailing\n"},
              {""}, {"\n\n"}};
  for (const row &r : rows) {
    for (bool put : {false, true}) {
      http_client c(server.url("/echo"));
      http_request_args a;
      a.request_text = &r.text;
      // Only POST asks for the response body. For PUT the upload is judged by the X-Body-Length
      // header the server sends back.
      a.response = !put;
      a.header_out = true;
      a.content_type = u"application/x-test";
      vektest::http_result out = put ? c.put(a) : c.post(a);
      EXPECT_EQ(out.status, 0) << out.message;
      EXPECT_EQ(out.code, 200);
      if (!put) {
        EXPECT_TRUE(c.calls.body == r.text) << r.text.size();
      }
      const std::string *length = header_value(c.calls.lines, "X-Body-Length");
      ASSERT_NE(length, nullptr);
      // The length catches changed line ends: "a\r\nb\r\n" has 6 bytes and would have 4 if the CRs
      // were dropped.
      EXPECT_EQ(*length, "X-Body-Length: " + std::to_string(r.text.size()));
      const std::string *coding = header_value(c.calls.lines, "X-Transfer-Coding");
      ASSERT_NE(coding, nullptr);
      // The size of a text in memory is known beforehand, so it goes out with a length, even when
      // that is 0.
      EXPECT_EQ(*coding, "X-Transfer-Coding: length");
      const std::string *type = header_value(c.calls.lines, "Content-Type");
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(*type, "Content-Type: application/x-test");
    }
  }
}

TEST(HttpRequests, FunctionBodiesAreSentChunked) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  http_client c(server.url("/echo"));
  std::string whole;
  // Sixteen pieces of 65536 bytes make 1048576 in all. The pattern runs on from piece to piece, so
  // a lost, doubled or reordered one changes the echo.
  for (int i = 0; i < 16; ++i) {
    c.calls.request.push_back(pattern(i * 65536, (i + 1) * 65536));
    whole += c.calls.request.back();
  }
  http_request_args a;
  // With a function as the source the total size is unknown when the headers are sent, which is
  // why the body must go out chunked.
  a.request = true;
  a.response = true;
  a.header_out = true;
  vektest::http_result out = c.post(a);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_TRUE(c.calls.body == whole) << c.calls.body.size();
  const std::string *coding = header_value(c.calls.lines, "X-Transfer-Coding");
  ASSERT_NE(coding, nullptr);
  EXPECT_EQ(*coding, "X-Transfer-Coding: chunked");
}

TEST(HttpRequests, DeleteAndTraceSendTheirMethod) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  {
    http_client c(server.url("/thing/1"));
    c.calls.header_in = {u"X-Why: tidy"};
    http_request_args a;
    a.header_in = a.header_out = true;
    vektest::http_result out = c.del(a);
    EXPECT_EQ(out.status, 0) << out.message;
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.reason, "OK");
    const std::string *length = header_value(c.calls.lines, "Content-Length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*length, "Content-Length: 7");   /* "deleted", discarded */
    // No response function was given, so the seven bytes must not be handed to any routine.
    EXPECT_EQ(c.calls.pieces, 0);
  }
  {
    http_client c(server.url("/traced?x=1"));
    c.calls.header_in = {u"X-Trace: 1"};
    http_request_args a;
    a.header_in = a.response = true;
    vektest::http_result out = c.trace(a);
    EXPECT_EQ(out.status, 0) << out.message;
    EXPECT_EQ(out.code, 200);
    // The answer's body is the request as the server saw it, so its first line proves both the
    // method and that the query string was kept.
    EXPECT_EQ(c.calls.body.rfind("TRACE /traced?x=1 HTTP/1.1\r\n", 0), 0u) << c.calls.body;
    // The leading line feed ties the match to the start of a line.
    EXPECT_NE(c.calls.body.find("\nX-Trace: 1\n"), std::string::npos) << c.calls.body;
    EXPECT_EQ(c.calls.finals, 1);
  }
}

}  // namespace
