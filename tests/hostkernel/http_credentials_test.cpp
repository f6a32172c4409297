/*
 * Credentials of a jvhttp client: Basic from the user name and password, a
 * bearer token, proxy credentials as Proxy-Authorization (the test server
 * answers proxy requests itself), and none of them in a journal text or a
 * log line.
 */
#include <string>

#include <gtest/gtest.h>

#include "hostkernel/log.h"
#include "hostkernel/services/http/http_statuses.h"
#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_client_settings;
using vektest::http_request_args;

TEST(HttpCredentials, BasicAndBearerReachTheServer) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *path;
    const char *user;
    const char *password;
    bool token;
    int32_t code;
  } rows[] = {
      {"/basic/alice/s3cret", "alice", "s3cret", false, 200},
      {"/basic/alice/s3cret", "alice", "wrong", false, 401},
      {"/basic/alice/s3cret", "", "", false, 401},
      {"/basic/al%20ice/p%C3%A4ss", "al ice", "p\xC3\xA4ss", false, 200},
      {"/bearer/tok-123", "", "tok-123", true, 200},
      {"/bearer/tok-123", "someone", "tok-123", true, 200},
      {"/bearer/tok-123", "", "tok-124", true, 401},
      {"/bearer/tok-123", "", "tok-123", false, 401},
  };
  for (const row &r : rows) {
    http_client_settings s(server.url(r.path));
    s.user = r.user;
    s.password = r.password;
    s.token = r.token;
    http_client c(s);
    http_request_args a;
    a.response = true;
    vektest::http_result out = c.get(a);
    EXPECT_EQ(out.status, 0) << r.path << " " << out.message;
    EXPECT_EQ(out.code, r.code) << r.path << " " << r.password;
  }
}

TEST(HttpCredentials, ProxyRequestsCarryProxyAuthorization) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *user;
    const char *password;
    int32_t code;
    const char *body;
  } rows[] = {
      {"proxyman", "pr0xy", 200, "Basic cHJveHltYW46cHIweHk="},
      {"", "", 407, "proxy credentials wanted"},
  };
  for (const row &r : rows) {
    for (const std::string &proxy :
         {server.url(""), "127.0.0.1:" + std::to_string(server.port())}) {
      http_client_settings s("http://nowhere.invalid/proxy-auth");
      s.proxy_url = proxy;
      s.proxy_user = r.user;
      s.proxy_password = r.password;
      http_client c(s);
      http_request_args a;
      a.response = a.header_out = true;
      vektest::http_result out = c.get(a);
      EXPECT_EQ(out.status, 0) << proxy << " " << out.message;
      EXPECT_EQ(out.code, r.code) << proxy;
      EXPECT_EQ(c.calls.body, r.body) << proxy;
      bool proxied = false;
      for (const auto &[line, first] : c.calls.lines) proxied |= line == "X-Proxied: yes";
      EXPECT_TRUE(proxied) << proxy;
    }
  }
}

TEST(HttpCredentials, NoSecretReachesAJournalTextOrTheLog) {
  vektest::module_session ms;
  const std::string secrets[] = {"hunter22", "t0psecret", "pr0xypass", "urlpass9", "urluser7"};
  http_client_settings s("http://urluser7:urlpass9@127.0.0.1:1/x");
  s.user = "hunter22";
  s.password = "t0psecret";
  s.proxy_url = "http://hunter22:pr0xypass@127.0.0.1:1";
  s.proxy_user = "hunter22";
  s.proxy_password = "pr0xypass";
  for (bool token : {false, true}) {
    s.token = token;
    http_client c(s);
    vektest::http_result out = c.get({});
    EXPECT_EQ(out.status, hk::status_http_request_failed);
    EXPECT_FALSE(out.message.empty());
    for (const std::string &secret : secrets)
      EXPECT_EQ(out.message.find(secret), std::string::npos) << out.message;
  }
  std::string log = ms.session().log().text();
  for (const std::string &secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

}  // namespace
