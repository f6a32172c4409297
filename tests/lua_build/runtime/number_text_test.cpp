// Numbers to text and back, and string.format's items, through the host
// formatter and the host's conversions.  Probes in the service slots show
// what the runtime hands over; the stand-in's own services show the
// results a script sees.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/services.h"
#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;
using vektest::service_probe;

std::string calls;
std::string print_buffer;
bool long_items = false;  // the formatter answers more than any item holds

int32_t probe_format_text(char *buffer, int32_t capacity, const char *format, ...) {
  calls += "f[" + std::string(format) + "]" + std::to_string(capacity) + " ";
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, static_cast<size_t>(capacity), format, args);
  va_end(args);
  return length;
}

double probe_text_to_double(const char *text, char **end) {
  calls += "d[" + std::string(text) + "] ";
  while (*text == ' ') ++text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {  // no hexadecimal form
    *end = const_cast<char *>(text + 1);
    return 0;
  }
  return std::strtod(text, end);
}

uint64_t probe_text_to_integer(const char *text, char **end, int32_t base) {
  calls += "i[" + std::string(text) + "]" + std::to_string(base) + " ";
  return std::strtoull(text, end, base);
}

vek::status_t probe_put_mode(void *, int32_t mode) {
  calls += "m" + std::to_string(mode) + " ";
  return 0;
}
vek::status_t probe_buffer_reset(void *) {
  calls += "r ";
  print_buffer = " ";  // the carriage-control byte
  return 0;
}
vek::status_t probe_vformat(void *, const char *format, va_list args) {
  calls += "v[" + std::string(format) + "] ";
  char text[600];
  std::vsnprintf(text, sizeof text, format, args);
  print_buffer += long_items ? std::string(700, 'y') : std::string(text);
  return 0;
}
vek::status_t probe_buffer(void *, const char **text, int32_t *length) {
  calls += "b ";
  *text = print_buffer.data();
  *length = static_cast<int32_t>(print_buffer.size());
  return 0;
}

#define PROBE(service, function) service_probe function##_slot{session(), service, \
                                                               reinterpret_cast<void *>(&function)}

class NumberTextProbes : public LuaRuntime {
 protected:
  NumberTextProbes() {
    calls.clear();
    long_items = false;
  }
  // The probes stand for the conversions.
  void SetUp() override {}

  PROBE("host_format_text", probe_format_text);
  PROBE("host_text_to_double", probe_text_to_double);
  PROBE("host_text_to_integer", probe_text_to_integer);
  PROBE("host_log_put_mode", probe_put_mode);
  PROBE("host_log_buffer_reset", probe_buffer_reset);
  PROBE("host_log_vformat", probe_vformat);
  PROBE("host_log_buffer", probe_buffer);

  struct Case {
    const char *chunk;
    const char *result;
    const char *calls;
  };
  void expect(std::initializer_list<Case> cases) {
    for (const Case &c : cases) {
      calls.clear();
      EXPECT_EQ(run(c.chunk), c.result) << c.chunk;
      EXPECT_EQ(calls, c.calls) << c.chunk;
    }
  }
};

TEST_F(NumberTextProbes, NumbersBecomeTextThroughTheHostFormatter) {
  expect({
      {"return tostring(1/3)", "0.33333333333333", "d[1] d[3] f[%.14g]32 "},
      {"return 2^53 .. ''", "9.007199254741e+15", "d[2] d[53] f[%.14g]32 "},
  });
}

TEST_F(NumberTextProbes, TextBecomesANumberThroughTheHostConversions) {
  // The lexer reads numerals through the same conversion; tonumber converts
  // twice (it tests, then takes the number), as stock Lua does.
  expect({
      {"return tonumber(' 12 ')", "12", "d[ 12 ] d[ 12 ] f[%.14g]32 "},
      {"return tonumber('0x1F')", "31", "d[0x1F] i[0x1F]16 d[0x1F] i[0x1F]16 f[%.14g]32 "},
      {"return tonumber('1e')", "nil", "d[1e] "},
      {"return '10' + 1", "11", "d[1] d[10] f[%.14g]32 "},
  });
}

TEST_F(NumberTextProbes, FormatItemsGoThroughThePrintBuffer) {
  expect({
      {"return string.format('%5.2f', 3.14159)", " 3.14",
       "d[3.14159] m-3 r v[%5.2f] m0 b "},
      {"return string.format('<%-3d|%x>', 7, 255)", "<7  |ff>",
       "d[7] d[255] m-3 r v[%-3ld] m0 b m-3 r v[%lx] m0 b "},
      {"return string.format('%s and %5s', 'a', 'b')", "a and     b",
       "m-3 r v[%s] m0 b m-3 r v[%5s] m0 b "},
      {"return string.format('%c%c', 72, 105)", "Hi",
       "d[72] d[105] m-3 r v[%c] m0 b m-3 r v[%c] m0 b "},
      // %q and %% are the string library's own; a long string without
      // precision is kept as it is.
      {"return string.format('%q|%%', 'a\\n')", "\"a\\\n\"|%", ""},
      {"return #string.format('%s', ('x'):rep(200))", "200", "d[200] f[%.14g]32 "},
  });
}

TEST_F(NumberTextProbes, PointerItemsGoThroughThePrintBuffer) {
  calls.clear();
  const std::string text = run("return tostring(print)");
  EXPECT_EQ(text.rfind("function: ", 0), 0u) << text;
  EXPECT_EQ(calls, "m-3 r v[%p] m0 b ");
}

// A host text longer than the item's array is cut to fit it: 512 bytes for
// string.format, 40 for "%p".
TEST_F(NumberTextProbes, LongItemsAreCutToTheirArray) {
  long_items = true;
  EXPECT_EQ(run("return string.format('%d', 1)"), std::string(511, 'y'));
  EXPECT_EQ(run("return tostring(print)"), "function: " + std::string(39, 'y'));
}

// The stand-in's own services.
class NumberText : public LuaRuntime {};

TEST_F(NumberText, ScriptsSeeTheHostsConversions) {
  VEKTEST_REQUIRE_SERVICES("host_format_text", "host_text_to_double", "host_text_to_integer",
                           "host_log_put_mode", "host_log_buffer_reset", "host_log_vformat",
                           "host_log_buffer");
  const char *cases[][2] = {
      {"return tostring(1/3), tostring(0.1), tostring(2^53)",
       "0.33333333333333|0.1|9.007199254741e+15"},
      {"return tostring(-0.5), tostring(1e100), 10 / 2", "-0.5|1e+100|5"},
      {"return tonumber(' 12 '), tonumber('0x10'), tonumber('1e2'), tonumber('z')",
       "12|16|100|nil"},
      {"return string.format('%5.2f|%-3d|%x|%s|%c', 3.14159, 7, 255, 'a', 66)",
       " 3.14|7  |ff|a|B"},
      {"return string.format('%g %e', 0.1, 1)", "0.1 1.000000e+00"},
  };
  for (auto &c : cases) EXPECT_EQ(run(c[0]), c[1]) << c[0];
}

}  // namespace
