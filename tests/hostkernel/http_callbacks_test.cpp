/*
 * The module routines of a jvhttp request: a routine's failure ends the
 * request with its own status, a client released inside its own callback
 * ends its request and goes once the request is over, a second request on
 * a busy client is refused while other clients work, and redirects reach
 * the caller unfollowed.
 */
#include <string>

#include <gtest/gtest.h>

#include "hostkernel/callbacks.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/session.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/http/http_extension.h"
#include "hostkernel/services/http/http_statuses.h"
#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_request_args;

/* A status of the module's own, as a routine returns for a script error. */
constexpr vek::status_t script_failed = vek::status_code(0x801223A4u);

TEST(HttpCallbacks, ARoutinesFailureEndsTheRequestWithItsStatus) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  struct row {
    const char *routine;
    const char *path;
    bool post;
  } rows[] = {
      {"response", "/bytes/2000000", false},
      {"header_out", "/bytes/10", false},
      {"header_in", "/bytes/10", false},
      {"request", "/echo", true},
  };
  for (const row &r : rows) {
    http_client c(server.url(r.path));
    int calls = 0;
    c.calls.hook = [&](const char *routine) {
      if (std::string(routine) != r.routine) return vek::status_ok;
      ++calls;
      return script_failed;
    };
    c.calls.header_in = {u"X-A: 1", u"X-B: 2"};
    c.calls.request = {"one", "two"};
    http_request_args a;
    a.response = a.header_out = a.header_in = true;
    a.request = r.post;
    vektest::http_result out = r.post ? c.post(a) : c.get(a);
    EXPECT_EQ(out.status, script_failed) << r.routine;
    EXPECT_EQ(calls, 1) << r.routine;
    EXPECT_EQ(c.calls.finals, 0) << r.routine;
    /* The client takes its next request. */
    c.calls.hook = nullptr;
    c.calls.next_request = c.calls.next_header = 0;
    EXPECT_EQ((r.post ? c.post(a) : c.get(a)).status, 0) << r.routine;
  }
}

TEST(HttpCallbacks, AClientReleasedInItsOwnCallbackEndsItsRequestAndGoesAfterIt) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  for (const char *routine : {"response", "header_out", "header_in", "request"}) {
    http_client c(server.url("/echo"));
    void *instance = c.instance();
    int after = 0;
    bool released = false;
    c.calls.hook = [&](const char *r) {
      if (released) ++after;
      if (std::string(r) == routine && !released) {
        released = true;
        c.release_instance();
        EXPECT_NE(hk::find_http_instance(instance), nullptr);   /* not while it runs */
        int32_t code = -1;
        EXPECT_EQ(vek::interface_call<vek::status_t>(instance, vek::http_client_head, &code,
                                                     static_cast<void *>(nullptr),
                                                     static_cast<void *>(nullptr)),
                  hk::status_http_closed);
      }
      return vek::status_ok;
    };
    c.calls.header_in = {u"X-A: 1"};
    c.calls.request = {std::string(100000, 'x'), std::string(100000, 'y')};
    http_request_args a;
    a.response = a.header_out = a.header_in = a.request = true;
    vektest::http_result out = c.post(a);
    EXPECT_EQ(out.status, hk::status_http_closed) << routine;
    EXPECT_EQ(out.message, "ERROR: The HTTP client was closed during its request.");
    EXPECT_TRUE(released) << routine;
    EXPECT_EQ(after, 0) << routine;
    EXPECT_EQ(hk::find_http_instance(instance), nullptr) << routine;
  }
  EXPECT_EQ(hk::live_http_instances(), 0u);
}

TEST(HttpCallbacks, ABusyClientRefusesAnotherRequestWhileOtherClientsWork) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  http_client outer(server.url("/bytes/1000"));
  http_client other(server.url("/bytes/300"));
  vektest::http_result same, inner;
  bool asked = false;
  outer.calls.hook = [&](const char *routine) {
    if (asked || std::string(routine) != "response") return vek::status_ok;
    asked = true;
    same = outer.get({});
    http_request_args a;
    a.response = true;
    inner = other.get(a);
    return vek::status_ok;
  };
  http_request_args a;
  a.response = true;
  vektest::http_result out = outer.get(a);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(outer.calls.body.size(), 1000u);
  EXPECT_EQ(same.status, hk::status_http_busy);
  EXPECT_EQ(same.message, "ERROR: The HTTP client is already running a request.");
  EXPECT_EQ(inner.status, 0) << inner.message;
  EXPECT_EQ(other.calls.body.size(), 300u);
  EXPECT_EQ(outer.get(a).status, 0);
}

TEST(HttpCallbacks, RedirectsAreNotFollowed) {
  vektest::module_session ms;
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  http_client c(server.url("/redirect/50"));
  http_request_args a;
  a.response = a.header_out = true;
  vektest::http_result out = c.get(a);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(out.code, 302);
  EXPECT_EQ(c.calls.body, "moved");
  bool location = false;
  for (const auto &[line, first] : c.calls.lines) location |= line == "Location: /bytes/50";
  EXPECT_TRUE(location);
  http_client hits(server.url("/hits"));
  hits.get(a);
  EXPECT_EQ(hits.calls.body, "1");
}

TEST(HttpCallbacks, NothingIsLeftBehind) {
  size_t callbacks = 0;
  {
    vektest::module_session ms;
    callbacks = hk::live_callbacks();
    size_t extensions = ms.session().handle_objects().extensions.live();
    size_t journals = ms.session().handle_objects().journals.live_journals();
    vektest::http_server_process server;
    ASSERT_NE(server.port(), 0);
    {
      http_client c(server.url("/bytes/1000"));
      http_request_args a;
      a.response = a.header_out = true;
      EXPECT_EQ(c.get(a).status, 0);
      EXPECT_EQ(c.head(a).status, 0);
    }
    EXPECT_EQ(hk::live_http_instances(), 0u);
    EXPECT_EQ(hk::live_events(), 0u);
    EXPECT_EQ(hk::live_callbacks(), callbacks);
    EXPECT_EQ(ms.session().handle_objects().extensions.live(), extensions);
    EXPECT_EQ(ms.session().handle_objects().journals.live_journals(), journals);
  }
}

}  // namespace
