/*
 * Bodies and byte ranges read through jvhttp, compared byte for byte with
 * what curl reads from the same URLs of the test server.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_request_args;

/* curl's standard output for the arguments. */
std::string curl_output(std::vector<std::string> args) {
  // The option -s keeps the progress meter and error texts away. Without -f, curl also prints the
  // body of an error answer, which the /status/404 comparison needs.
  args.insert(args.begin(), {"curl", "-s"});
  return vektest::program_output(args);
}

/* A range list of the kinds and numbers of a range text such as
 * "0-99,-200,990-". */
std::vector<vek::http_byte_range> range_list(const std::string &text) {
  // In "0-99,-200,990-" the first item has its dash in the middle and becomes between 0 and 99,
  // the second starts with the dash and becomes the last 200, and the third ends with it and
  // becomes from 990. Items must be well formed: std::stoull throws where digits are missing.
  std::vector<vek::http_byte_range> list;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dash = item.find('-');
    // Zeroed fields leave next null, and in the last record that null ends the chain.
    vek::http_byte_range r{};
    if (dash == 0) {
      r.kind = vek::http_range_last;
      r.second = std::stoull(item.substr(1));
    } else if (dash + 1 == item.size()) {
      r.kind = vek::http_range_from;
      r.first = std::stoull(item.substr(0, dash));
    } else {
      r.kind = vek::http_range_between;
      r.first = std::stoull(item.substr(0, dash));
      r.second = std::stoull(item.substr(dash + 1));
    }
    list.push_back(r);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // The records are linked only once the vector has stopped growing, since push_back may move them
  // and leave earlier pointers dangling. Returning the vector keeps its buffer and so the links; a
  // copy would still point into the original's records.
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
  return list;
}

TEST(HttpPeer, BodiesEqualWhatCurlReads) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  // 524288 is 512 * 1024, the largest piece a body may arrive in, so that size and the next one
  // test the step from one full piece to a second.
  for (const char *path : {"/bytes/0", "/bytes/100", "/bytes/524288", "/bytes/524289",
                           "/bytes/5000000", "/chunked/1000000/7", "/chunked/3/3", "/status/404"}) {
    http_client c(server.url(path));
    http_request_args a;
    a.response = true;
    vektest::http_result out = c.get(a);
    EXPECT_EQ(out.status, 0) << path << " " << out.message;
    std::string expected = curl_output({server.url(path)});
    EXPECT_EQ(c.calls.body.size(), expected.size()) << path;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of body; the size
    // check before it gives the useful number.
    EXPECT_TRUE(c.calls.body == expected) << path;
    // The final call comes once for the empty body and for the 404 as well.
    EXPECT_EQ(c.calls.finals, 1) << path;
  }
}

TEST(HttpPeer, RangesAskForWhatCurlAsksForWithTheSameList) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *path;
    std::string ranges;
    int32_t code;
  } rows[] = {
      {"/bytes/1000", "0-99", 206},
      {"/bytes/1000", "-200", 206},
      {"/bytes/1000", "990-", 206},
      {"/bytes/1000", "0-9,20-29", 206},
      {"/bytes/1000", "0-0", 206},
      {"/bytes/1000", "0-1,10-11,20-21,30-31,40-41,50-51,60-61,70-71,80-81,90-91", 206},
      {"/bytes/1000", "2000-3000", 416},
      {"/bytes/6000000000", "5000000000-5000000099", 206},
      {"/bytes/6000000000", "4294967290-4294967305,-10", 206},
  };
  // Two rows need 64-bit positions: 5000000000 does not fit in 32 bits, and 4294967290-4294967305
  // runs across 4294967296, where a 32-bit counter would wrap to 0.
  for (const row &r : rows) {
    std::vector<vek::http_byte_range> list = range_list(r.ranges);
    http_client c(server.url(r.path));
    http_request_args a;
    // The request gets the head of a chain that lives in list, so list must outlive the call.
    a.ranges = list.data();
    a.response = true;
    a.header_out = true;
    vektest::http_result out = c.get(a);
    // Status 0 is expected for the 416 row too: an HTTP error code is an answer, not a failed
    // transfer.
    EXPECT_EQ(out.status, 0) << r.ranges << " " << out.message;
    EXPECT_EQ(out.code, r.code) << r.ranges;
    std::string expected = curl_output({"-r", r.ranges, server.url(r.path)});
    EXPECT_EQ(c.calls.body.size(), expected.size()) << r.ranges;
    EXPECT_TRUE(c.calls.body == expected) << r.ranges;
  }
}

}  // namespace
