/*
 * vekhttp clients in scripts run by vekhost: names, options and their
 * refusals, close and collection, and the checks every request makes of
 * its client and its options before anything is sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/modules/vekhttp_fixture.h"

namespace vektest {
namespace {

/* Each case prints one line: the values of a call under pcall. */
constexpr char cases_prelude[] =
    "local options = ...\n"
    "local url = options.url\n"
    "local function show(label, ...)\n"
    "  local out = {}\n"
    "  for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end\n"
    "  print(label .. ': ' .. table.concat(out, ' | '))\n"
    "end\n"
    "local function try(label, f, ...) show(label, pcall(f, ...)) end\n";

// Runs short Lua snippets against vekhttp clients and compares all they print with a fixed text.
// Each snippet is placed behind cases_prelude, which gives it url, show and try, and is run by a
// vekhost process of its own. Since try calls through pcall, a refusal becomes a printed line
// beginning with false and the script goes on to its next check.
struct script_case {
  // May span several lines and several checks; locals such as c last for this one case only.
  const char *code;
  // The lines are joined by new lines but the last one is left off, as the comparison adds it.
  const char *expected;
};

// Goes from creating a client, through its names and options, to close and to the refusals of its
// request methods. None of the refusal cases needs a reply from the server, since the error is
// raised while the arguments are being checked.
TEST(VekhttpClient, CreateNamesOptionsAndRelease) {
  // Leaving the options out is accepted, but an explicit nil in their place is refused. A number
  // serves as a name, and a name of 40 bytes is cut short, not refused. A second close returns nil
  // like the first, and a closed client turns into an empty string, hence the blank after
  // "after:". In the ranges, 18446744073709551616 is 2^64, one more than 64 bits can hold; the 80
  // digits are quoted only in part by the message; and the last list has eleven items where ten
  // are allowed.
  const script_case cases[] = {
      {"show('default name', tostring(vekhttp.create(url)))", "default name: HTTP Client"},
      {"show('name', tostring(vekhttp.create(url, {}, 'mine')))", "name: mine"},
      {"show('number name', tostring(vekhttp.create(url, {}, 42)))", "number name: 42"},
      {"show('cut', tostring(vekhttp.create(url, {}, string.rep('n', 40))))",
       "cut: nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
      {"try('nil options', vekhttp.create, url, nil, 'x')",
       "nil options: false | bad argument #2 to '?' (table expected, got nil)"},
      {"try('string options', vekhttp.create, url, 'x')",
       "string options: false | bad argument #2 to '?' (table expected, got string)"},
      {"try('table name', vekhttp.create, url, {}, {})",
       "table name: false | bad argument #3 to '?' (string expected, got table)"},
      {"try('flags', function() return tostring(vekhttp.create(url, {flags = 'namespace, ws_strip'})) end)",
       "flags: true | HTTP Client"},
      {"try('bad flag', vekhttp.create, url, {flags = 'nonsense'})",
       "bad flag: false | unknown flag \"nonsense\""},
      {"try('options', function() return tostring(vekhttp.create(url, {username = 'u', password = 'p',\n"
       "  proxyurl = 'http://127.0.0.1:1', proxyport = 8080, proxyusername = 'pu', proxypassword = 'pp',\n"
       "  tokenauth = 1, flags = ''}, 'all')) end)",
       "options: true | all"},
      {"local c = vekhttp.create(url)\n"
       "show('close', c:close())\n"
       "show('again', c:close())\n"
       "show('after', tostring(c))\n"
       "try('get after close', c.get, c, {})\n"
       "try('head after close', c.head, c, {})",
       "close: nil\nagain: nil\nafter: \n"
       "get after close: false | bad argument #1 to '?' (HTTP Client extension destroyed)\n"
       "head after close: false | bad argument #1 to '?' (HTTP Client extension destroyed)"},
      {"local c = vekhttp.create(url)\n"
       "try('head without options', c.head, c)\n"
       "try('get with a string', c.get, c, 'x')\n"
       "try('delete without options', c.delete, c)\n"
       "try('header_out number', c.get, c, {header_out = 5})\n"
       "try('header_in number', c.head, c, {header_in = 5})\n"
       "try('response table', c.get, c, {response = {}})\n"
       "try('request boolean', c.post, c, {request = true})\n"
       "try('unknown encoding', c.post, c, {encoding = 'nonsense'})\n"
       "try('not a client', c.get, {}, {})",
       "head without options: false | bad argument #2 to '?' (table expected, got no value)\n"
       "get with a string: false | bad argument #2 to '?' (table expected, got string)\n"
       "delete without options: false | attempt to index a nil value\n"
       "header_out number: false | bad header_out value (function expected, got number)\n"
       "header_in number: false | bad header_in value (function expected, got number)\n"
       "response table: false | bad response value (function expected, got table)\n"
       "request boolean: false | bad request value (function expected, got boolean)\n"
       "unknown encoding: false | unknown encoding \"nonsense\"\n"
       "not a client: false | bad argument #1 to '?' (vek.lua.httpclient.meta expected, got table)"},
      {"local c = vekhttp.create(url)\n"
       "local ranges = {'100', '0-9,x', '-', '5 - 9', '--5', '+5-9', '0x10-20', '18446744073709551616-',\n"
       "  string.rep('1', 80), '0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19,20-21'}\n"
       "for _, r in ipairs(ranges) do try('range ' .. r, c.get, c, {range = r}) end",
       "range 100: false | Malformed HTTP GET range: 100\n"
       "range 0-9,x: false | Malformed HTTP GET range: 0-9,x\n"
       "range -: false | Malformed HTTP GET range: -\n"
       "range 5 - 9: false | Malformed HTTP GET range: 5 - 9\n"
       "range --5: false | Malformed HTTP GET range: --5\n"
       "range +5-9: false | Malformed HTTP GET range: +5-9\n"
       "range 0x10-20: false | Malformed HTTP GET range: 0x10-20\n"
       "range 18446744073709551616-: false | Malformed HTTP GET range: 18446744073709551616-\n"
       "range 11111111111111111111111111111111111111111111111111111111111111111111111111111111: "
       "false | Malformed HTTP GET range: 11111111111111111111111111111111111111111111111111\n"
       "range 0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19,20-21: false | "
       "Number of HTTP GET ranges exceeded. Max number is 10"},
  };
  http_server server;
  // Each case overwrites the same case.lua in this folder, so the cases have to run one after the
  // other.
  temp_folder dir("vekhttp-client");
  for (const script_case &c : cases) {
    SCOPED_TRACE(c.code);
    // The whole address, path included, is passed as url, so snippets can hand it to create
    // unchanged.
    run_result r = run_http_script(dir, std::string(cases_prelude) + c.code + "\n", server.url("/bytes/10"));
    // Refusals caught by try leave the status at 0; an error raised outside pcall would end the
    // run with 1.
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // The output must match as a whole, so an unexpected log line fails the case too.
    EXPECT_EQ(r.out, std::string(c.expected) + "\n");
  }
}

}  // namespace
}  // namespace vektest
