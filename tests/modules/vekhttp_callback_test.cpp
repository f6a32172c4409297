/*
 * The script functions a request calls: an error in each is logged with
 * the callback's name and raised by the method once the extension has
 * returned, the client still usable; close and requests inside callbacks;
 * and, in a session of the real vekrun, nothing a client held is left
 * once the script object ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "hostkernel/callbacks.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/http/http_extension.h"
#include "tests/modules/script_test_fixture.h"
#include "tests/modules/vekhttp_fixture.h"

namespace vektest {
namespace {

// Runs requests whose Lua callbacks fail, close a client or start further requests, and checks
// what the script, the log and the host's counters show afterwards. The first two tests run a
// script in a child vekhost against a local http_server and judge the printed text. The last one
// runs its script inside this process, so that it can compare live object counts from before the
// script object exists with those after it ends. This constant is the general text that pcall
// receives; the callback's own message is found only in the log.
constexpr char script_error[] = "A script error occurred; the messages above describe it.";

TEST(VekhttpCallbacks, AnErrorInEachCallbackEndsTheRequestAndIsRaisedOnce) {
  // name is both the option's key in the log line and the last word of the error the callback
  // raises. call is a Lua expression pasted after return, so it may use the script's locals c and
  // calls.
  struct row {
    const char *name;
    const char *path;
    const char *call;
  };
  const row rows[] = {
      {"response", "/bytes/1200000", "c:get({response = function() error('boom response') end})"},
      /* An endless body ends with the script's error. */
      {"response", "/endless",
       "c:get({response = function(_, p) calls = calls + #p; if calls > 3000000 then error('boom response') end end})"},
      {"request", "/echo", "c:post({request = function() error('boom request') end})"},
      {"request", "/echo", "c:put({request = function() error('boom request') end})"},
      {"header_out", "/bytes/10", "c:head({header_out = function() error('boom header_out') end})"},
      {"header_in", "/bytes/10", "c:get({header_in = function() error('boom header_in') end})"},
      {"header_in", "/bytes/10", "c:delete({header_in = function() error('boom header_in') end})"},
  };
  // All rows share one server, while each gets its own client from its own run of the script.
  http_server server;
  temp_folder dir("vekhttp-callbacks");
  for (const row &r : rows) {
    SCOPED_TRACE(r.call);
    // The call must stay on the fourth line of this script, because the check below looks for
    // case.lua:4. The second pair of parentheses around c:head cuts its results to the first one,
    // so type sees just the status, and "after number" proves that the client can still make a
    // request.
    run_result out = run_http_script(dir,
                                     "local options = ...\n"
                                     "local c = vekhttp.create(options.url .. '" + std::string(r.path) + "')\n"
                                     "local calls = 0\n"
                                     "print(pcall(function() return " + r.call + " end))\n"
                                     "print('after', type((c:head({}))))\n",
                                     server.url(""));
    EXPECT_EQ(out.exit_status, 0) << out.out;
    const std::string logged = "ERROR: The HTTP client's " + std::string(r.name) + " callback failed: ";
    const size_t at = out.out.find(logged);
    // This must stop the test, since substr below would throw if the position were npos.
    ASSERT_NE(at, std::string::npos) << out.out;
    const std::string line = out.out.substr(at, out.out.find('\n', at) - at);
    EXPECT_NE(line.find(std::string("case.lua:4: boom ") + r.name), std::string::npos) << line;
    // The search goes on behind the first match, so a callback that was called again after its
    // error, or an error logged a second time, is caught here.
    EXPECT_EQ(out.out.find("callback failed", at + logged.size()), std::string::npos) << "logged twice";
    // The host's print puts a space between values, so pcall's false and the general text stand on
    // one line.
    EXPECT_NE(out.out.find(std::string("false ") + script_error + "\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("\nafter number\n"), std::string::npos) << out.out;
  }
}

TEST(VekhttpCallbacks, CloseAndRequestsInsideCallbacks) {
  http_server server;
  temp_folder dir("vekhttp-inside");
  // The first client closes itself in its response callback; calls staying at 1 shows that no
  // further piece of the 1200000 bytes is delivered. Then a, while its own request runs, tries
  // itself again and uses b. Next b is closed from a callback of a, and last a closes itself at
  // its first outgoing header line.
  run_result out = run_http_script(
      dir,
      "local options = ...\n"
      "local c = vekhttp.create(options.url .. '/bytes/1200000')\n"
      "local calls = 0\n"
      "print(c:get({response = function() calls = calls + 1; print('close', c:close()) end}))\n"
      "print(calls, tostring(c) == '')\n"
      "print(pcall(c.get, c, {}))\n"
      "print(c:close())\n"
      "local a = vekhttp.create(options.url .. '/bytes/10')\n"
      "local b = vekhttp.create(options.url .. '/bytes/20')\n"
      "print(a:get({response = function(_, piece, last)\n"
      "  if not last then return end\n"
      "  print('same', a:get({}))\n"
      "  print('same head', a:head({}))\n"
      "  local n = 0\n"
      "  local status, reason = b:get({response = function(_, p) n = n + #p end})\n"
      "  print('other', status, reason, n)\n"
      "end}))\n"
      "print(a:head({header_out = function() b:close() end}))\n"
      "print(tostring(b) == '', pcall(b.head, b, {}))\n"
      "print(a:get({header_out = function(_, line, first) if first then a:close() end end}))\n"
      "print(tostring(a) == '')\n",
      server.url(""));
  EXPECT_EQ(out.exit_status, 0) << out.out;
  // Lines printed inside a callback come before the result of the request around it, so "close"
  // precedes "was closed by its callback". A running client refuses a nested request on itself,
  // but b is idle and delivers its 20 bytes. Closing b during a's head takes effect without
  // disturbing a, which still returns 200 OK.
  EXPECT_EQ(out.out,
            "close nil HTTP client closes when its running request returns\n"
            "nil HTTP client was closed by its callback; the request stopped\n"
            "1 true\n"
            "false bad argument #1 to '?' (HTTP Client extension destroyed)\n"
            "nil\n"
            "same nil HTTP client is busy: a request of this client is running\n"
            "same head nil HTTP client is busy: a request of this client is running\n"
            "other 200 OK 20\n"
            "200 OK\n"
            "200 OK\n"
            "true false bad argument #1 to '?' (HTTP Client extension destroyed)\n"
            "nil HTTP client was closed by its callback; the request stopped\n"
            "true\n");
}

class vekhttp_lifetime_test : public script_test {};

TEST_F(vekhttp_lifetime_test, NothingAClientHeldIsLeftWhenTheScriptObjectEnds) {
  http_server server;
  const std::string base = server.url("");
  // The clients end in different ways: closed unused with credentials set, closed after a callback
  // error, closed by their own callback, and dropped without close. kept is a global, so
  // collectgarbage cannot take it and one client is still alive when the script returns.
  write_script("clients",
               "local base = '" + base + "'\n"
               "local c = vekhttp.create(base .. '/bytes/100', {username = 'u', password = 'p', proxyhost = '127.0.0.1', proxyport = 1})\n"
               "c:close()\n"
               "local d = vekhttp.create(base .. '/bytes/1000')\n"
               "assert(d:get({response = function() end, header_in = 'X-A: 1', header_out = function() end}) == 200)\n"
               "assert(not pcall(d.get, d, {response = function() error('x') end}))\n"
               "d:close()\n"
               "local e = vekhttp.create(base .. '/echo')\n"
               "assert(e:post({request = 'body', response = function() e:close() end}) == nil)\n"
               "kept = vekhttp.create(base .. '/bytes/10')\n"
               "for i = 1, 3 do vekhttp.create(base .. '/bytes/10') end\n"
               "collectgarbage()\n");
  assign_script_folder();
  // These counts are taken before create, so whatever the script object and its clients add must
  // be gone again at the end. They are compared with themselves and not with zero, as the session
  // may hold such objects of its own.
  const size_t callbacks = hk::live_callbacks();
  const size_t events = hk::live_events();
  const size_t pools = session().pool_count();
  const size_t journals = session().handle_objects().journals.live_journals();
  void *object = create(nullptr, "qel", "lua");
  ASSERT_NE(object, nullptr);
  // Marking the log here limits the text shown on failure to what this run wrote.
  const size_t mark = log_mark();
  const vek::status_t status = run(object, "clients");
  std::string log;
  for (const hk::log_record &r : log_since(mark)) log += r.text + "\n";
  // A failed assert in the script shows up as a bad status, so the log is attached to tell which
  // one it was.
  ASSERT_EQ(status, vek::status_ok) << log;
  // Without a client alive at this point, the zero after end would prove nothing. The exact number
  // is left open, because only kept is sure to have survived.
  EXPECT_GE(hk::live_http_instances(), 1u);
  end(object);
  // Client instances and extensions must fall to zero, while callbacks, events, pools and journals
  // must return to their earlier counts.
  EXPECT_EQ(hk::live_http_instances(), 0u);
  EXPECT_EQ(session().handle_objects().extensions.live(), 0u);
  EXPECT_EQ(hk::live_callbacks(), callbacks);
  EXPECT_EQ(hk::live_events(), events);
  EXPECT_EQ(session().pool_count(), pools);
  EXPECT_EQ(session().handle_objects().journals.live_journals(), journals);
}

}  // namespace
}  // namespace vektest
