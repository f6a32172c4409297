// Character classes and case mapping of the lexer, the string library and
// the patterns follow the session's tables; string comparison is by bytes.
#include <string>

#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;

hk::session_options with_charset(hk::session_charset charset) {
  hk::session_options options;
  options.charset = charset;
  return options;
}

struct Case {
  const char *chunk;
  const char *utf8;    // the result in the default session (UTF-8: high
                       // bytes are no letters)
  const char *latin1;  // the result in a Latin-1 session
};

// Latin-1 bytes: \xC9 capital E acute, \xE9 small e acute, \xFF small y
// diaeresis (a lower-case letter without an upper-case one), \xD7 the
// multiplication sign, \x85 a control character.
const Case cases[] = {
    {"return ('ab\xE9'):upper()", "AB\xE9", "AB\xC9"},
    {"return ('AB\xC9\xD7'):lower()", "ab\xC9\xD7", "ab\xE9\xD7"},
    {"return ('\xFF'):upper()", "\xFF", "\xFF"},
    {"return ('x\xE9y'):match('%a+')", "x", "x\xE9y"},
    {"return ('\xE9'):match('%A')", "\xE9", "nil"},
    {"return ('\xC9\xE9'):match('%u'), ('\xC9\xE9'):match('%l')", "nil|nil", "\xC9|\xE9"},
    {"return ('\xE9'):match('%w'), ('\xD7'):match('%p')", "nil|nil", "\xE9|\xD7"},
    {"return ('\x85'):match('%c'), ('\x7F'):match('%c')", "nil|\x7F", "\x85|\x7F"},
    {"return (' \\t\\n'):match('^%s+$'), ('fF9g'):gsub('%x', '')", " \t\n|g|3", " \t\n|g|3"},
    {"return ('a1_'):gsub('%W', '.'), ('a.b'):find('%p')", "a1.|2|2", "a1.|2|2"},
    // Identifiers: a high byte is a letter only where the session says so.
    // The chunks end right after a name: the end of the stream is no
    // letter, even where byte 0xFF is one.
    {"local \xE9t\xE9 = 5 return \xE9t\xE9", "error: test:1: '<name>' expected near '\xE9'", "5"},
    {"local \xFF = 1 return \xFF", "error: test:1: '<name>' expected near '\xFF'", "1"},
    {"return 0x1f, tonumber(' 7\\t')", "31|7", "31|7"},
};

class SessionCtype : public LuaRuntime,
                     public ::testing::WithParamInterface<hk::session_charset> {
 protected:
  SessionCtype() : LuaRuntime(with_charset(GetParam())) {}
};

TEST_P(SessionCtype, FollowsTheSessionTables) {
  VEKTEST_REQUIRE_SERVICES("host_format_text", "host_text_to_double", "host_text_to_integer");
  const bool latin1 = GetParam() == hk::session_charset::latin1;
  for (const Case &c : cases) EXPECT_EQ(run(c.chunk), latin1 ? c.latin1 : c.utf8) << c.chunk;
}

INSTANTIATE_TEST_SUITE_P(Charsets, SessionCtype,
                         ::testing::Values(hk::session_charset::utf8,
                                           hk::session_charset::latin1),
                         [](const auto &info) {
                           return info.param == hk::session_charset::utf8 ? "Utf8"
                                                                           : "Latin1";
                         });

class StringOrder : public LuaRuntime {};

TEST_F(StringOrder, ComparesBytes) {
  const char *cases[][2] = {
      {"return 'a' < 'B', 'B' < 'a', 'a' < 'b'", "false|true|true"},
      {"return 'a\\0b' < 'a\\0c', 'a' < 'a\\0', '\xE9' > 'z'", "true|true|true"},
      {"local t = {'b', 'C', 'a', 'B'} table.sort(t) return table.concat(t)", "BCab"},
  };
  for (auto &c : cases) EXPECT_EQ(run(c[0]), c[1]) << c[0];
}

}  // namespace
