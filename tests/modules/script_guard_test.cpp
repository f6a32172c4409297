/*
 * Scripts that try to take the host down: a replaced global that the
 * profiler and require follow, recursions of the runtime's C code that a
 * script drives, and the refusals that name their cause.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

/* What a script can do to the values that lead to its object: put other
 * light userdata in place of the global, or of the class record that
 * locates the object's instance data. */
const std::vector<std::string> tamperings = {
    "_G['vek.lua.obj'] = R['vek.lua.xob.clsman']",      /* a host object of another class */
    "_G['vek.lua.obj'] = R['vek.lua.mcoh']",            /* a class record, no object */
    "_G['vek.lua.obj'] = R['vek.lua.reb']",             /* the environment */
    "_G['vek.lua.obj'] = R['vek.lua.xob.qel.server']",  /* null */
    "R['vek.lua.mcoh'] = R['vek.lua.xob.clsman']",      /* an object for the class record */
};

// Gives the tests below the log as one string, so that what a script prints and what the host
// reports can be compared in a single step.
class script_guard_test : public script_test {
 protected:
  /* Every line written to the log since mark, joined. */
  std::string log_text_since(size_t mark) const {
    // Records keep their order and each one ends in a newline, so an expected text must end in a
    // newline too. With no record since the mark the result is an empty string.
    std::string text;
    for (const hk::log_record &r : log_since(mark)) text += r.text + "\n";
    return text;
  }
};

// Each tampering gets a fresh object: the script runs with the profiler on, cuts the link to its
// object inside replace(), and is then called again. The calls must go on succeeding while the
// profiler gives up with a single message.
TEST_F(script_guard_test, TheProfilerStopsWhenTheScriptCutsItOffFromTheObject) {
  for (const std::string &tampering : tamperings) {
    SCOPED_TRACE(tampering);
    // The tampering text is spliced into the body of replace(), where the local R it refers to is
    // the registry. It takes effect when replace() is called, not when the script runs.
    write_script("replaced", "function f() return 1 end\n"
                             "function replace() local R = debug.getregistry() " + tampering +
                                 " end\n");
    assign_script_folder();
    void *object = create();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(run(object, "replaced", {vek::item_boolean(vek::attr_profile, true)}),
              vek::status_ok);
    // A profiled call with the link intact comes first and lies before the mark, so anything it
    // logs is not counted.
    ASSERT_EQ(call(object, "f"), vek::status_ok);
    // The mark precedes replace() because the hook may notice the change while that call is still
    // returning, or not before the next call of f. Either way the message falls in the counted
    // span.
    size_t mark = log_mark();
    ASSERT_EQ(call(object, "replace"), vek::status_ok);
    EXPECT_EQ(call(object, "f"), vek::status_ok);
    // Comparing the whole list demands message 922 exactly once, with no insert after the colon. A
    // hook that stayed on and complained at each event would give a longer list.
    EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"922:"});
    /* The hook is gone: later calls write nothing more. */
    mark = log_mark();
    EXPECT_EQ(call(object, "f"), vek::status_ok);
    EXPECT_TRUE(log_since(mark).empty());
    end(object);
  }
}

// The same tamperings, met by require instead of the profiler hook. Here the failure has to reach
// the script as a Lua error that pcall can catch, and the run itself still succeeds.
TEST_F(script_guard_test, RequireRaisesWhenTheScriptCutsItOffFromTheObject) {
  write_script("module", "return 'loaded'\n");
  for (const std::string &tampering : tamperings) {
    SCOPED_TRACE(tampering);
    // Clearing package.loaded.module matters: require returns a module it has already loaded
    // without asking any searcher, so the second call would print 'loaded' again and never need
    // the object.
    write_script("asker", "print(require('module'))\n"
                          "package.loaded.module = nil\n"
                          "local R = debug.getregistry() " + tampering + "\n"
                          "print(pcall(require, 'module'))\n");
    assign_script_folder();
    void *object = create();
    ASSERT_NE(object, nullptr);
    size_t mark = log_mark();
    EXPECT_EQ(run(object, "asker"), vek::status_ok);
    // The exact comparison also shows that nothing else was logged. The values of one print stand
    // one space apart here, not a tab apart as in stock Lua, so 'false' and the message form one
    // line.
    EXPECT_EQ(log_text_since(mark),
              "loaded\n"
              "false the global 'vek.lua.obj' does not hold the script object\n");
    end(object);
  }
}

/* Scripts that vekhost runs, in a folder of their own. */
using guarded_run = scratch_folder_test;

TEST_F(guarded_run, RecursionsOfTheRuntimeEndInAnErrorThatSaysWhy) {
  // The script does its own catching, through pcall, xpcall or the nil and message that loadstring
  // returns, and prints the outcome. The text in said is then looked for in that output.
  struct recursion {
    const char *what;
    const char *script;   /* prints what pcall gives */
    const char *said;
  };
  // Sizes such as 1e5 and 1e6 are meant to lie far beyond the runtime's bounds. The case that must
  // succeed matches 200 optional items against 300 letters: each item takes one letter, so find
  // gives 1 and 200. The __index and __newindex chains hold no cycle, yet end in a "loop" error
  // because the runtime follows a limited number of links. The endless Lua function returns 1 +
  // f() because a plain return f() would be a tail call, which keeps no frame and would never fill
  // the stack.
  const recursion cases[] = {
      {"a pattern of a million optional items",
       "print(pcall(string.find, ('a'):rep(1e6), ('a?'):rep(1e6)))", "pattern too complex"},
      {"the same for match, gmatch, gfind and gsub",
       "local s, p = ('a'):rep(1e5), ('(a*)'):rep(1e5)\n"
       "local n = 0\n"
       "for _, f in ipairs({string.match, string.gmatch, string.gfind, string.gsub}) do\n"
       "  local ok, e = pcall(f, s, p, f == string.gsub and '' or 1)\n"
       "  if not ok and e:find('pattern too complex', 1, true) then n = n + 1 end\n"
       "end\n"
       "print(n .. ' refused')", "4 refused"},
      {"a pattern as deep as the bound still matches",
       "print(('a'):rep(300):find(('a?'):rep(200)))", "1 200\n"},
      {"source nested in brackets",
       "print(loadstring(('('):rep(1e5) .. '1' .. (')'):rep(1e5)))", "too many syntax levels"},
      {"source nested in table constructors",
       "print(loadstring('return ' .. ('{'):rep(1e5) .. ('}'):rep(1e5)))",
       "too many syntax levels"},
      {"a long chain of concatenations in source",
       "print(loadstring('return 1' .. (' .. 1'):rep(1e5)))", "too many syntax levels"},
      {"a long chain of unary operators in source",
       "print(loadstring('return ' .. ('not '):rep(1e5) .. '1'))", "too many syntax levels"},
      {"nested blocks and functions in source",
       "print(loadstring(('function f() '):rep(1e4) .. ('end '):rep(1e4)))",
       "too many syntax levels"},
      {"a chain of __index tables",
       "local t = {} for i = 1, 1e5 do t = setmetatable({}, {__index = t}) end\n"
       "print(pcall(function() return t.x end))", "loop in gettable"},
      {"a chain of __newindex tables",
       "local t = {} for i = 1, 1e5 do t = setmetatable({}, {__newindex = t}) end\n"
       "print(pcall(function() t.x = 1 end))", "loop in settable"},
      {"an __index function that indexes again",
       "local mt = {} mt.__index = function(t, k) return setmetatable({}, mt)[k] end\n"
       "print(pcall(function() return setmetatable({}, mt).x end))", "C stack overflow"},
      {"a __tostring that converts again",
       "local mt = {} mt.__tostring = function(t) return tostring(setmetatable({}, mt)) end\n"
       "print(pcall(tostring, setmetatable({}, mt)))", "C stack overflow"},
      {"a __concat that concatenates again",
       "local mt = {} mt.__concat = function(a, b) return setmetatable({}, mt) .. b end\n"
       "print(pcall(function() return setmetatable({}, mt) .. 'x' end))", "C stack overflow"},
      {"an __eq that compares again",
       "local mt = {} mt.__eq = function(a, b) return a == b end\n"
       "local a, b = setmetatable({}, mt), setmetatable({}, mt)\n"
       "print(pcall(function() return a == b end))", "C stack overflow"},
      {"a sort comparator that sorts again",
       "local function cmp(a, b) table.sort({2, 1, 3}, cmp) return a < b end\n"
       "print(pcall(table.sort, {3, 2, 1}, cmp))", "C stack overflow"},
      {"a gsub replacement that substitutes again",
       "local function f(s) return (s:gsub('.', f)) end print(pcall(f, 'ab'))",
       "C stack overflow"},
      {"coroutines resumed inside one another",
       "local function nest(n)\n"
       "  local ok, r = coroutine.resume(coroutine.create(nest), n + 1)\n"
       "  if not ok then error(r, 0) end\n"
       "end\n"
       "print(pcall(nest, 1))", "C stack overflow"},
      {"a Lua function that calls itself without end",
       "local function f() return 1 + f() end print(pcall(f))", "stack overflow"},
      {"an error handler that fails",
       "print(xpcall(function() error('x') end, function(m) error(m) end))",
       "error in error handling"},
  };
  for (const recursion &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites deep.lua, and write() returns the path that is passed on as the script
    // to run.
    vektest::run_result r = vektest::run_vekhost({"run", write("deep.lua", c.script)});
    // Status 0 is required even though the scripts provoke errors: the error was caught inside the
    // script, so any other status means that it escaped or that the host did not survive it.
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // A substring is enough, since the message may carry a position or a piece of the source in
    // front. The failure text is cut to 200 characters because the output can be very long.
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out.substr(0, 200);
  }
}

/* Values at the ends of the int range, where the runtime's own int
 * arithmetic would overflow: each gives Lua's answer (under the sanitizers
 * too, where an overflow would end the host). */
TEST_F(guarded_run, TheEndsOfTheIntRangeAreOrdinaryValues) {
  // Unlike the recursion cases, printed is the complete output, newline included.
  struct edge {
    const char *what;
    const char *script;
    const char *printed;
  };
  // For the whole int range the count is 2147483647 + 2147483648 + 1 = 4294967296, which no 32-bit
  // int holds, so the refusal cannot rest on a plain int subtraction. In the unpack that ends at
  // 2147483647, a counter stepped once past the last index would overflow. A negative repeat count
  // gives an empty string, hence length 0.
  const edge cases[] = {
      {"the constant -2147483648", "print(-2147483648)", "-2147483648\n"},
      {"a table key -2147483648",
       "local t = {} t[-2147483648] = 'low' print(t[-2147483648], t[2147483647])", "low nil\n"},
      {"string.rep of -2147483648 copies", "print(#('abc'):rep(-2147483648))", "0\n"},
      {"unpack up to 2147483647",
       "local t = {[2147483646] = 'a', [2147483647] = 'b'} print(unpack(t, 2147483646, 2147483647))",
       "a b\n"},
      {"unpack of the whole int range", "print(pcall(unpack, {}, -2147483648, 2147483647))",
       "false too many results to unpack\n"},
  };
  for (const edge &c : cases) {
    SCOPED_TRACE(c.what);
    vektest::run_result r = vektest::run_vekhost({"run", write("edge.lua", c.script)});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, c.printed) << r.err;
  }
}

// A path that cannot be run as the script it names must be turned down with the cause, and no
// other script may run in its place.
TEST_F(guarded_run, AScriptFileRunsItselfOrIsRefusedWithTheReason) {
  // Both files print a line containing "ran", so a script that runs by mistake betrays itself. The
  // part of "my.report" after its last dot is "report", which is why report.lua has to exist next
  // to it.
  write("report.lua", "print('the other script ran')\n");
  const std::string dotted = write("my.report.lua", "print('my.report ran')\n");
  const std::string fifo = (root_ / "waiting.lua").string();
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
  // host that tried to read it would hang instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (root_ / "folder.lua").string();
  std::filesystem::create_directory(folder);
  struct refusal {
    std::vector<std::string> args;
    std::string said;   /* on standard error, or in the log */
  };
  // The cases with two arguments name a file by its path. The last one has four and goes through
  // the script folder, where "waiting" leads to waiting.lua.
  const refusal cases[] = {
      {{"run", dotted}, "which would run 'report.lua' instead"},
      {{"run", fifo}, "'" + fifo + "' is not a regular file"},
      {{"run", folder}, "is a folder, not a script file"},
      {{"run", "/dev/null.lua"}, "cannot read"},
      /* A run name whose member is a FIFO: the member is refused, not read. */
      {{"run", "--scripts", root_.string(), "waiting"}, "it is not a regular file"},
  };
  // Read whole and in binary, so the quoted lines can be searched for byte by byte.
  std::ifstream in(std::string(VEK_TEST_SOURCE_DIR) + "/README.md", std::ios::binary);
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.args.back());
    vektest::run_result r = vektest::run_vekhost(c.args);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    // The two streams are joined because the reason may come on either, depending on how the
    // script was named.
    EXPECT_NE((r.err + r.out).find(c.said), std::string::npos) << r.err << r.out;
    EXPECT_EQ(r.out.find("ran"), std::string::npos) << r.out;
    if (c.args.size() == 2) {
      /* The README quotes the refusal, for a file in the current folder. */
      std::string line = r.err;
      // Removes each occurrence of the folder and the slash after it, until none is left:
      // "<root>/waiting.lua" becomes "waiting.lua", the form the README shows.
      for (size_t at; (at = line.find(root_.string() + "/")) != std::string::npos;)
        line.erase(at, root_.string().size() + 1);
      // The comparison covers the messages for the dotted name and the FIFO. Changing the wording
      // of either means changing the README as well.
      if (line.find("regular") != std::string::npos || line.find("instead") != std::string::npos) {
        // Four leading spaces make a code block in Markdown, so the line has to appear there as an
        // indented quotation.
        EXPECT_NE(readme.find("    " + line), std::string::npos) << line;
      }
    }
  }
  // The counterpart: report.lua runs when it is named itself, so the refusal of the dotted file is
  // not due to anything in report.lua.
  vektest::run_result plain = vektest::run_vekhost({"run", (root_ / "report.lua").string()});
  EXPECT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_EQ(plain.out, "the other script ran\n");
}

// Covers three ways for a name to be too long: over the lookup's limit from require, over the file
// system's limit, and over the lookup's limit from the command line.
TEST_F(guarded_run, AnOverLongNameIsSaidToBeTooLong) {
  // Three bytes above the limit of 65529 that the messages state.
  const std::string long_name(65532, 'x');
  write("asker.lua", "print(pcall(require, ('m'):rep(65532)))\n"
                     "print(pcall(require, ('m'):rep(70000)))\n");
  vektest::run_result r = vektest::run_vekhost({"run", (root_ / "asker.lua").string()});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The message quotes the first 40 characters of the name followed by dots, so it stays short
  // however long the name is.
  const std::string start = "false module name '" + std::string(40, 'm') + "...' is too long: ";
  EXPECT_EQ(r.out, start + "65532 bytes, at most 65529\n" + start + "70000 bytes, at most 65529\n");

  /* A name that fits the lookup but not the file system: the host says so. */
  write("file.lua", "print(pcall(require, ('f'):rep(300)))\n");
  // 300 bytes are far below 65529 but more than the 255 that common file systems allow for one
  // file name, so the system call is what fails.
  vektest::run_result file = vektest::run_vekhost({"run", (root_ / "file.lua").string()});
  EXPECT_EQ(file.exit_status, 0) << file.err;
  EXPECT_NE(file.out.find(".lua could not be used: File name too long."), std::string::npos)
      << file.out.substr(0, 300);
  // The word belongs to another kind of refusal; a name that is merely long must not be reported
  // as leaving the folder.
  EXPECT_EQ(file.out.find("outside"), std::string::npos) << file.out.substr(0, 300);

  vektest::run_result run = vektest::run_vekhost({"run", "--scripts", root_.string(), long_name});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.out.find("is too long: 65532 bytes, at most 65529"), std::string::npos)
      << run.out.substr(0, 300);
  // Leaving out the first letter catches both "Memory" and "memory": an over-long name must not be
  // reported as a shortage of memory.
  EXPECT_EQ(run.out.find("emory"), std::string::npos) << run.out.substr(0, 300);
}

}  // namespace
}  // namespace vektest
