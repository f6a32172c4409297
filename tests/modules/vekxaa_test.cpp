/*
 * vekxaa through vekhost run --registry: values of each type read back in
 * the next run, a value longer than a key's buffers, the overlay views,
 * set's typing and refusals, the top's listing, two runs writing at once,
 * a registry file that is no database, and the example quoted in the
 * README.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/modules/module_fixture.h"
#include "tests/modules/readme_quote.h"
#include "tests/support/file_text.h"

namespace vektest {
namespace {

class vekxaa_test : public ::testing::Test {
 protected:
  /* Runs code as a script with the test's registry folder. */
  run_result run(const std::string &code) {
    const std::string script = scripts_.write("s" + std::to_string(++count_) + ".lua", code).string();
    return run_vekhost({"run", "--registry", registry_.path().string(), script});
  }
  /* The script's output, which must have run without failing. */
  std::string output(const std::string &code) {
    run_result r = run(code);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    return r.out;
  }
  std::string database() const { return (registry_.path() / "registry.db").string(); }

  temp_folder registry_{"vekxaa-registry"};
  temp_folder scripts_{"vekxaa-scripts"};
  int count_ = 0;
};

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(vekxaa_test, ValuesOfEachTypeAreReadInTheNextRun) {
  EXPECT_EQ(output("local k = vekxaa.root():newkey('Kept')\n"
                   "print(k:set('d', 2.5), k:set('l', -7, 'long'), k:set('u', 4000000000, 'ulong'),\n"
                   "      k:set('s', 'text\\0with a NUL'), k:set('b', newproxy()))\n"),
            "true true true true true\n");
  EXPECT_EQ(output("local k = vekxaa.open('kept')\n"
                   "for n, v, t in k:values() do\n"
                   "  print(n, #tostring(v), (tostring(v):gsub('%z', '<NUL>')), t) end\n"),
            "b 0  binary\n"
            "d 3 2.5 double\n"
            "l 2 -7 long\n"
            "s 15 text<NUL>with a NUL string\n"
            "u 10 4000000000 ulong\n");
  EXPECT_EQ(shell_output("sqlite3 '" + database() + "' 'pragma integrity_check'"), "ok\n");
}

TEST_F(vekxaa_test, LongValuesAreReadThroughOneGrowAndRetry) {
  /* A fresh key's buffers come from its query: a value of 40,000 bytes is
   * a capacity of 40,000, not a negative number. */
  output("vekxaa.root():newkey('Big'):set('v', string.rep('x', 40000))");
  EXPECT_EQ(output("local k = vekxaa.open('Big')\n"
                   "local n, v, t = k:value('v') print(n, #v, t)\n"
                   "for n, v in k:values() do print(n, #v) end\n"),
            "v 40000 string\nv 40000\n");
  /* Another key object enlarges the value after this one was sized. */
  EXPECT_EQ(output("local a = vekxaa.open('Big')\n"
                   "a:set('w', 'short') print(#select(2, a:value('w')))\n"
                   "vekxaa.open('big'):set('w', string.rep('y', 100000))\n"
                   "print(#select(2, a:value('w')), #select(2, a:value('w')))\n"
                   "for n, v in a:values() do print(n, #v) end\n"),
            "5\n100000 100000\nv 40000\nw 100000\n");
}

TEST_F(vekxaa_test, OverlayViewsOfUserAndSystemKeys) {
  output("local u = vekxaa.root():newkey('App')\n"
         "local s = vekxaa.root('system'):newkey('App')\n"
         "u:set('both', 'user') s:set('both', 'system')\n"
         "u:set('user only', 1) s:set('system only', 2)\n"
         "vekxaa.root('system'):newkey('System App'):set('v', 'sys')\n");
  struct row {
    const char *code;
    const char *expected;
  } rows[] = {
      {"print(vekxaa.root('system'):open('App'):value('both'))", "both user string\n"},
      {"print(vekxaa.root('system'):open('App'):value('system only', 'useronlyifavailable'))",
       "nil The registry value system only does not exist.\n"},
      {"print(vekxaa.root():open('App'):value('system only'))", "system only 2 double\n"},
      {"print(vekxaa.root('system'):open('System App'):value('v', 'useronlyifavailable'))",
       "v sys string\n"},
      {"print(vekxaa.open('system app'):value('v'))", "v sys string\n"},
      {"for n, v in vekxaa.root():open('App'):values('useronlyifavailable') do print(n, v) end",
       "both user\nuser only 1\n"},
      {"for n, v in vekxaa.root('system'):open('App'):values() do print(n, v) end",
       "both user\nsystem only 2\nuser only 1\n"},
      {"print(vekxaa.root('system'):open('App'):query('useronlyifavailable'))", "App 0 2\n"},
      {"for n in vekxaa.keys() do print(n) end", "App\n"},
      {"for n in vekxaa.keys('overlay  ') do print(n) end", "App\nSystem App\n"},
      {"print(pcall(vekxaa.keys, 'Overlay'))",
       "false in function 'keys': bad argument #1, expected \"overlay\"\n"},
      {"print(vekxaa.root().handle, select(2, vekxaa.root():query()), vekxaa.root('system'):query())",
       "nil 2 system 2 0\n"},
      {"print(pcall(vekxaa.root, 'other'))",
       "false bad argument #1 to '?' (invalid option 'other')\n"},
  };
  for (const row &r : rows) EXPECT_EQ(output(r.code), r.expected) << r.code;
}

TEST_F(vekxaa_test, SetTypesItsValueAndRefusesWhatDoesNotFit) {
  struct row {
    const char *call;
    const char *error;    /* "" when the set succeeds */
    const char *value;    /* what k:value('v') gives after it */
  } rows[] = {
      {"k:set('v', 5)", "", "v 5 double"},
      {"k:set('v', 5, 'long')", "", "v 5 long"},
      {"k:set('v', '5')", "", "v 5 string"},
      {"k:set('v', -2147483648, 'long')", "", "v -2147483648 long"},
      {"k:set('v', 4294967295, 'ulong')", "", "v 4294967295 ulong"},
      {"k:set('v', 2.5, 'double')", "", "v 2.5 double"},
      {"k:set('v', newproxy(), 'binary')", "", "v  binary"},
      {"k:set('v', true)", "bad argument #2 to 'set' (unsupported type 'boolean')", "v before string"},
      {"k:set('v', 4294967296, 'ulong')", "bad argument #2 to 'set' (4294967296 out of range for ulong)",
       "v before string"},
      {"k:set('v', -1, 'ulong')", "bad argument #2 to 'set' (-1 out of range for ulong)", "v before string"},
      {"k:set('v', 2147483648, 'long')", "bad argument #2 to 'set' (2147483648 out of range for long)",
       "v before string"},
      {"k:set('v', 'bytes', 'binary')", "bad argument #2 to 'set' (userdata expected, got string)",
       "v before string"},
      {"k:set('v', 1, 'int')", "bad argument #3 to 'set' (invalid option 'int')", "v before string"},
  };
  for (const row &r : rows) {
    const std::string code =
        "local k = vekxaa.root():newkey('Typed') k:set('v', 'before')\n"
        "local ok, e = pcall(function() return " + std::string(r.call) + " end)\n"
        "print(ok and '' or (e:gsub('^[^:]*:%d+: ', '')))\n"
        "print(k:value('v'))\n";
    EXPECT_EQ(output(code), std::string(r.error) + "\n" + r.value + "\n") << r.call;
  }
  EXPECT_EQ(output("local k, how = vekxaa.root():newkey('Twice') print(how)\n"
                   "local k2, how2 = vekxaa.root():newkey('twice') print(how2, k2:query())\n"),
            "created new key\nopened existing key twice 0 0\n");
}

TEST_F(vekxaa_test, ClosedAndDeletedKeysFailClearly) {
  EXPECT_EQ(output("local k = vekxaa.root():newkey('Gone') k:set('v', 1)\n"
                   "local other = vekxaa.open('gone')\n"
                   "print(k:close())\n"
                   "print((select(2, k:close()):gsub('%d+', 'N')))\n"
                   "print((select(2, k:value('v')):gsub('%d+', 'N')))\n"
                   "k = nil collectgarbage() collectgarbage()\n"
                   "print(vekxaa.deletekey('GONE'))\n"
                   "print((select(2, other:value('v')):gsub('%d+', 'N')))\n"
                   "print(vekxaa.open('Gone'))\n"
                   "print(vekxaa.root():deletekey(''))\n"
                   "print(vekxaa.root():open([[a\\\\b]]))\n"
                   "print(vekxaa.root():open(string.rep('k', 256)))\n"),
            "true\n"
            "The registry handle N is not open.\n"
            "The registry handle N is not open.\n"
            "true\n"
            "The registry key of the handle N has been deleted.\n"
            "nil The registry key Gone does not exist.\n"
            "nil A registry key named by an empty name cannot be deleted.\n"
            "nil The registry name a\\\\b is not valid: it has an empty level.\n"
            "nil The registry name " + std::string(64, 'k') +
                "... is not valid: a level is longer than 255 bytes.\n");
}

TEST_F(vekxaa_test, KeysNeedTheScriptObjectBeforeAHostKeyIsOpened) {
  EXPECT_EQ(output("vekxaa.root():newkey('K')\n"
                   "local saved = _G['vek.lua.obj'] _G['vek.lua.obj'] = nil\n"
                   "print(pcall(vekxaa.open, 'K'))\n"
                   "_G['vek.lua.obj'] = saved\n"
                   "print(vekxaa.open('K'):query())\n"),
            "false the script object is not reachable through the global 'vek.lua.obj'\n"
            "K 0 0\n");
}

TEST_F(vekxaa_test, TheRegistryOptionNeedsAFolder) {
  for (const char *command : {"run", "tagset"}) {
    run_result r = run_vekhost({command, "--registry"});
    EXPECT_EQ(r.exit_status, 2) << command;
    EXPECT_NE(r.err.find("--registry needs a folder"), std::string::npos) << r.err;
  }
}

TEST_F(vekxaa_test, TwoRunsWritingAtOnceKeepBoth) {
  auto writer = [this](const char *who) {
    const std::string code = "local k = vekxaa.root():newkey('Shared')\n"
                             "for i = 1, 200 do assert(k:set('" + std::string(who) +
                             "' .. i, i)) end\n";
    run_result r = run_vekhost({"run", "--registry", registry_.path().string(),
                                scripts_.write(std::string(who) + ".lua", code).string()});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  EXPECT_EQ(output("print(vekxaa.open('shared'):query())"), "shared 0 400\n");
}

TEST_F(vekxaa_test, AFileThatIsNoDatabaseIsLeftAsItIs) {
  const std::string text(3000, 't');
  std::ofstream(database(), std::ios::binary) << text;
  const std::string out = output(
      "print(vekxaa.root())\nprint(vekxaa.open('K'))\n"
      "local a, b, c = vekxaa.keys() print(a, b .. c)\nprint(vekxaa.deletekey('K'))\n");
  const std::string line = "nil The registry file " + database() + " cannot be used: it is not a database.\n";
  EXPECT_EQ(out, line + line + line + line);
  EXPECT_EQ(file_text(database()), text);
}

TEST_F(vekxaa_test, TheExampleIsQuotedInTheReadme) {
  const std::string source = VEK_TEST_SOURCE_DIR;
  run_result r = run_vekhost({"run", "--registry", registry_.path().string(),
                              source + "/examples/libraries/registry.lua"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string expected = file_text(source + "/tests/golden/examples/registry.out");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(r.out, expected);
  EXPECT_TRUE(readme_quotes(
      "build/bin/vekhost run --registry \"$(mktemp -d)\" examples/libraries/registry.lua", "prints:",
      expected));
}

}  // namespace
}  // namespace vektest
