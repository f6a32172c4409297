/*
 * Running scripts (method 3544): lookup in the script folder, chunk names,
 * the options table, errors with their catalogued messages, refused names
 * and require.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "hostkernel/names.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// The tests below expect the "not found" code both for a script that does not exist and for a name
// that is refused unsearched; the log is where a refusal shows.
constexpr status_t status_member_syntax_error = vek::status_code(0x8012239Cu);
constexpr status_t status_script_not_found = vek::status_code(0x8012239Eu);
constexpr status_t status_script_error = vek::status_code(0x801223A4u);

/* A result item's text. */
std::string text_of(const host_arg_item &item) {
  // An item of another type, or one without a buffer, gives an empty string, so a wrong result
  // shows as a failed comparison instead of a read through null.
  if (item.type != vek::item_type_text || item.pointer == nullptr) return {};
  // The length comes from the item, so zero bytes within the text are kept and no terminator is
  // relied on.
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

// Reduces a call's result to one string, which suits the tests whose script functions return a
// single value.
class script_run_test : public script_test {
 protected:
  /* Calls a function of no arguments and gives its first result as text. */
  std::string text_result(void *object, const std::string &function) {
    // The call fills this one item with a pointer to an array of items and their count. Both are
    // read before any item is looked at.
    host_arg_item results{};
    EXPECT_EQ(call(object, function, {}, &results), vek::status_ok) << function;
    // The marker sets a function that returned nothing apart from one that returned an empty
    // string.
    if (results.value.counted.length < 1) return "(no result)";
    auto items = static_cast<host_arg_item *>(results.pointer);
    // Numbers come out with six decimals, as std::to_string writes them: 7 gives "7.000000".
    if (items[0].type == vek::item_type_double) return std::to_string(items[0].value.d);
    return text_of(items[0]);
  }
};

// "reports.summary" leads to summary.lua: the part before the dot appears neither in the chunk
// name nor in the recorded script name.
TEST_F(script_run_test, AScriptOfTheFolderRunsUnderItsShortName) {
  // Level 1 is the main chunk itself, so the source is read while it runs and kept in a global for
  // the later call. The leading @ is Lua's mark for a chunk that comes from a file.
  write_script("summary",
               "source = debug.getinfo(1, 'S').source\n"
               "function get_source() return source end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "reports.summary"), vek::status_ok);
  EXPECT_EQ(text_result(object, "get_source"), "@summary.lua");
  EXPECT_STREQ(instance(object)->script_name.text, "summary");
}

// Stock Lua 5.1 has four package loaders; here the third is nil, so modules come through the
// preload table or the host's searcher. The io and os libraries are absent as well.
TEST_F(script_run_test, StateSetUpLeavesOnlyPreloadAndTheHostSearcher) {
  // Everything goes through type() or tostring() because table.concat refuses nil and userdata.
  write_script("probe",
               "function probe()\n"
               "  return table.concat({type(package.loaders[1]), type(package.loaders[2]),\n"
               "    tostring(package.loaders[3]), type(_G['vek.lua.obj']),\n"
               "    type(debug.getregistry()['vek.lua.reb']),\n"
               "    type(debug.getregistry()['vek.lua.errorhandler']),\n"
               "    tostring(io), tostring(os)}, ',')\n"
               "end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "probe"), vek::status_ok);
  EXPECT_EQ(text_result(object, "probe"),
            "function,function,nil,userdata,userdata,function,nil,nil");
}

// Item 642 divides the item list: what stands before it steers the run, and what follows is handed
// to the script as the table it receives in "...".
TEST_F(script_run_test, ScriptOptionsAreTheItemsAfter642) {
  write_script("opts",
               "local options = ...\n"
               "function keys()\n"
               "  local k = {}\n"
               "  for key, value in pairs(options) do k[#k + 1] = key .. '=' .. tostring(value) end\n"
               "  table.sort(k)\n"
               "  return table.concat(k, ',')\n"
               "end\n");
  assign_script_folder();
  const std::string profile(hk::id_name(vek::attr_profile));
  const std::string debug(hk::id_name(vek::attr_debug));
  const std::string debugger(hk::id_name(vek::attr_debugger_option));
  const std::string name(hk::id_name(vek::attr_name));
  // The name option is the one field the test relies on in every build of the list, so its id must
  // have a name. The others may drop out.
  ASSERT_FALSE(name.empty());
  /* A field for each option whose id the host can name (an id without a
   * name gives no field). */
  auto field = [](const std::string &key, const char *value) {
    return key.empty() ? std::vector<std::string>{} : std::vector<std::string>{key + "=" + value};
  };
  std::vector<std::string> option_fields = {name + "=x"};
  for (auto f : {field(profile, "true"), field(debug, "true"), field(debugger, "false")})
    option_fields.insert(option_fields.end(), f.begin(), f.end());

  // with_options tells a missing item 642 from one that nothing follows; an empty options vector
  // alone could not express the difference.
  struct options_case {
    const char *what;
    std::vector<host_arg_item> run_items;
    bool with_options;
    std::vector<host_arg_item> options;
    std::vector<std::string> fields;
  };
  // In the first case the name stands among the run items, so it must not turn up in the script's
  // table. In the last, profile and debug follow 642, so they are plain data and start nothing.
  const std::vector<options_case> cases = {
      {"no item 642: an empty table", {vek::item_text(vek::attr_name, "before")}, false, {}, {}},
      {"item 642 with nothing after it", {}, true, {}, {}},
      {"run options after 642 belong to the script",
       {},
       true,
       {vek::item_boolean(vek::attr_profile, true), vek::item_boolean(vek::attr_debug, true),
        vek::item_boolean(vek::attr_debugger_option, false), vek::item_text(vek::attr_name, "x")},
       option_fields},
  };
  for (const options_case &c : cases) {
    SCOPED_TRACE(c.what);
    void *object = create();
    ASSERT_NE(object, nullptr);
    size_t mark = log_mark();
    // A null pointer leaves item 642 out, while a pointer to an empty vector sends it with nothing
    // behind it.
    ASSERT_EQ(run(object, "opts", c.run_items, c.with_options ? &c.options : nullptr),
              vek::status_ok);
    std::vector<std::string> fields = c.fields;
    // pairs() promises no order, so the script sorts its keys and the expected fields are sorted
    // to match.
    std::sort(fields.begin(), fields.end());
    std::string expected;
    for (size_t i = 0; i < fields.size(); ++i) expected += (i ? "," : "") + fields[i];
    EXPECT_EQ(text_result(object, "keys"), expected);
    /* Neither the profiler nor the debugger was asked for. */
    EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{});
    EXPECT_EQ(instance(object)->profiling_on, 0);
    EXPECT_EQ(instance(object)->profile_table, nullptr);
    EXPECT_EQ(instance(object)->debugger_on, 0);
    EXPECT_EQ(stack_height(object), 0);
    end(object);
  }
}

// The insert is the name exactly as the caller gave it, with the "reports." part, so the message
// shows what was asked for.
TEST_F(script_run_test, AScriptFoundNowhereFailsWithItsName) {
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(run(object, "reports.nowhere"), status_script_not_found);
  EXPECT_EQ(session().inserts().peek(), (std::vector<std::string>{"reports.nowhere"}));
  EXPECT_EQ(stack_height(object), 0);
}

// The files inside.lua and sub/x.lua do exist, so several of these names would lead to a real
// script if they were looked up or cut down to their last part.
TEST_F(script_run_test, NamesThatCouldReachOutsideAreNotLookedUp) {
  write_script("inside", "ran = true\n");
  fs::create_directories(scripts_dir() + "/sub");
  write_file(scripts_dir() + "/sub/x.lua", "ran = true\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  // The last name needs its length of 6 spelled out, because a plain C string would end at the
  // zero byte and become "ins".
  const std::vector<std::string> names = {
      "", "sub/x", "sub\\x", "..", "../scripts/inside", "a..inside", std::string("ins\0de", 6)};
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    size_t mark = log_mark();
    EXPECT_EQ(run(object, name), status_script_not_found);
    // The status is the same as for a missing script, so the log entry is what shows that each
    // refusal is reported.
    EXPECT_FALSE(log_since(mark).empty());
  }
  EXPECT_EQ(stack_height(object), 0);
}

// A script that is found but does not compile has its own status and three inserts: the short
// name, the path and Lua's message.
TEST_F(script_run_test, ASyntaxErrorOfAMemberNamesScriptPathAndMessage) {
  write_script("broken", "x = = 1\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(run(object, "reports.broken"), status_member_syntax_error);
  std::vector<std::string> inserts = session().inserts().peek();
  ASSERT_EQ(inserts.size(), 3u);
  EXPECT_EQ(inserts[0], "broken");
  // The folder differs from one test run to the next, so the comparison takes the file name alone.
  EXPECT_EQ(fs::path(inserts[1]).filename(), "broken.lua");
  EXPECT_EQ(inserts[2], "broken.lua:1: unexpected symbol near '='");
  EXPECT_EQ(stack_height(object), 0);
}

// One message carries the name as called and the error text, one the traceback's heading, and then
// one follows for each stack level, innermost first. The order is part of the check.
TEST_F(script_run_test, ARunTimeErrorIsLoggedWithItsTraceback) {
  write_script("fail",
               "local function inner() error('boom') end\n"
               "inner()\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  size_t mark = log_mark();
  EXPECT_EQ(run(object, "reports.fail"), status_script_error);
  EXPECT_EQ(catalogued_since(mark),
            (std::vector<std::string>{"927: reports.fail|fail.lua:1: boom",
                                      "931: stack traceback:",
                                      "930: [C]: in function 'error'",
                                      "930: fail.lua:1: in function 'inner'",
                                      "930: fail.lua:2: in main chunk"}));
  EXPECT_EQ(stack_height(object), 0);
}

// A table has no text to show, so nothing follows the bar after the name. The full comparison also
// rules out traceback messages for such an error.
TEST_F(script_run_test, ANonStringErrorValueGivesAnEmptyFirstLine) {
  write_script("table_error", "error({})\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  size_t mark = log_mark();
  EXPECT_EQ(run(object, "table_error"), status_script_error);
  EXPECT_EQ(catalogued_since(mark), (std::vector<std::string>{"927: table_error|"}));
}

TEST_F(script_run_test, RequireFindsModulesThroughTheHostSearcher) {
  write_script("answer", "return { value = 42 }\n");
  // The successful require is not wrapped in pcall, so if it failed, the run would fail. The two
  // bad names are caught and their messages kept for results().
  write_script("main",
               "local m = require('answer')\n"
               "local ok, missing = pcall(require, 'missing')\n"
               "local bad_ok, bad = pcall(require, '../answer')\n"
               "function results() return m.value, ok, missing, bad_ok, bad end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "main"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "results", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 5);
  auto items = static_cast<host_arg_item *>(results.pointer);
  EXPECT_EQ(items[0].value.d, 42.0);
  EXPECT_EQ(items[1].value.counted.boolean, 0u);
  // require joins what each searcher returns: the preload searcher gives its usual line, and the
  // host's searcher adds just the module name. That is why "missing" follows the quote directly.
  EXPECT_EQ(text_of(items[2]),
            "module 'missing' not found:\n\tno field package.preload['missing']missing");
  EXPECT_EQ(items[3].value.counted.boolean, 0u);
  // An invalid name raises an error of its own that quotes the name, unlike the "not found" text
  // of a module that is merely absent.
  EXPECT_NE(text_of(items[4]).find("'../answer'"), std::string::npos) << text_of(items[4]);
  EXPECT_NE(text_of(items[4]).find("not valid"), std::string::npos) << text_of(items[4]);
}

// A coroutine has a Lua stack of its own. The searcher must leave the loaded chunk on the stack of
// the coroutine that called require; put on the object's main stack, it would be lost to require
// and left behind there.
TEST_F(script_run_test, RequireInACoroutineGetsTheModule) {
  write_script("answer", "return 7\n");
  write_script("co",
               "local co = coroutine.create(function() return require('answer') end)\n"
               "local ok, value = coroutine.resume(co)\n"
               "function result() return ok, value end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "co"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "result", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 2);
  auto items = static_cast<host_arg_item *>(results.pointer);
  EXPECT_EQ(items[0].value.counted.boolean, 1u);
  EXPECT_EQ(items[1].value.d, 7.0);
  // Zero shows that nothing was left on the main stack.
  EXPECT_EQ(stack_height(object), 0);
}

// The module exists but does not compile, so the failure arises in the host and has to reach the
// script as an error message that still names file and line.
TEST_F(script_run_test, AHostFailureDuringRequireIsRaisedWithTheHostText) {
  write_script("broken_module", "return = 1\n");
  write_script("needs",
               "local ok, message = pcall(require, 'broken_module')\n"
               "function result() return message end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "needs"), vek::status_ok);
  std::string message = text_result(object, "result");
  // rfind with position 0 can match at the start alone, so these two lines test for a severity
  // prefix and ignore the word elsewhere in the message.
  EXPECT_EQ(message.rfind("ERROR:", 0), std::string::npos) << message;
  EXPECT_EQ(message.rfind("WARNING:", 0), std::string::npos) << message;
  EXPECT_NE(message.find("broken_module.lua:1:"), std::string::npos) << message;
}

// The debug item makes the host load a script named luadebug first. That script does not compile
// here; the failure must be logged and leave debugger_on at 0, and the requested script runs as
// usual.
TEST_F(script_run_test, AnErrorInTheDebuggerScriptDoesNotStopTheRun) {
  write_script("luadebug", "this is not lua\n");
  write_script("plain", "ran = 'yes'\nfunction get() return ran end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  size_t mark = log_mark();
  ASSERT_EQ(run(object, "plain", {vek::item_boolean(vek::attr_debug, true)}), vek::status_ok);
  EXPECT_EQ(text_result(object, "get"), "yes");
  EXPECT_EQ(instance(object)->debugger_on, 0);
  bool reported = false;
  for (const hk::log_record &r : log_since(mark))
    if (r.text.find("luadebug") != std::string::npos) reported = true;
  EXPECT_TRUE(reported);
}

TEST_F(script_run_test, TheDebuggerIsStartedAndToldToForgetAtTheEnd) {
  // The host calls these two functions by name: luadebug() with the value of the debugger option,
  // and luadebug_delete() when the object ends. Keeping the argument in a global lets get() report
  // it later.
  write_script("luadebug",
               "function luadebug(option) started = option end\n"
               "function luadebug_delete() print('debugger deleted') end\n");
  write_script("plain", "function get() return started end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "plain",
                {vek::item_boolean(vek::attr_debug, true),
                 vek::item_boolean(vek::attr_debugger_option, true)}),
            vek::status_ok);
  EXPECT_EQ(instance(object)->debugger_on, 1);
  host_arg_item results{};
  ASSERT_EQ(call(object, "get", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 1);
  // The option was sent as true, so a true result shows that the value itself reached luadebug().
  EXPECT_EQ(static_cast<host_arg_item *>(results.pointer)[0].value.counted.boolean, 1u);
  // The mark is set right before end(), since the line printed by luadebug_delete() has to come
  // from the destructor.
  size_t mark = log_mark();
  end(object);
  bool deleted = false;
  for (const hk::log_record &r : log_since(mark))
    if (r.text.find("debugger deleted") != std::string::npos) deleted = true;
  EXPECT_TRUE(deleted);
}

// A debugger script that is absent, not faulty, gives message 943 without inserts and nothing else
// from the catalogue, and the run still succeeds.
TEST_F(script_run_test, WithoutTheDebuggerScriptMessage943IsWritten) {
  write_script("plain", "x = 1\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  size_t mark = log_mark();
  ASSERT_EQ(run(object, "plain", {vek::item_boolean(vek::attr_debug, true)}), vek::status_ok);
  EXPECT_EQ(catalogued_since(mark), (std::vector<std::string>{"943:"}));
}

}  // namespace
}  // namespace vektest
