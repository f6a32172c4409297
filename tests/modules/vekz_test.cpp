/*
 * The library vekz as scripts see it: scripts run by the built vekrun in a
 * stand-in session, their output read back from the session's log.
 */
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "host/handle_services.h"
#include "hostkernel/callbacks.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/macros.h"
#include "hostkernel/transcoder.h"
#include "tests/modules/script_test_fixture.h"

namespace hk {
vek::status_t host_session_data_get(const char *key, int32_t key_length, void **value,
                                    int32_t mode);
}

namespace vektest {
namespace {

class vekz_test : public script_test {
 protected:
  void SetUp() override {
    script_test::SetUp();
    hk::macro_table::session_table().clear();
  }
  void TearDown() override {
    hk::macro_table::session_table().clear();
    script_test::TearDown();
  }

  /* Runs code as the script "t" of a new QEL.LUA object; the log lines it
   * wrote come back in lines_. */
  vek::status_t run_script(const std::string &code) {
    write_script("t", code);
    assign_script_folder();
    void *object = create();
    EXPECT_NE(object, nullptr);
    size_t mark = log_mark();
    vek::status_t status = run(object, "t");
    records_ = log_since(mark);
    lines_.clear();
    for (const hk::log_record &r : records_) lines_.push_back(r.text);
    return status;
  }

  std::string macro(const std::string &name) {
    std::string text;
    if (hk::macro_table::session_table().get_text(name, &text) != hk::macro_ok) return "<none>";
    return text;
  }

  bool submit_data_left() {
    void *value = nullptr;
    return !vek::status_failed(hk::host_session_data_get("vekzsubmit.lua_State", 20, &value, 2));
  }

  std::vector<hk::log_record> records_;
  std::vector<std::string> lines_;
};

using lines = std::vector<std::string>;

TEST_F(vekz_test, PutlogWritesPiecesAndEndsLinesAtNewLines) {
  ASSERT_EQ(run_script("vekz.putlog('a', 1, 'b\\nc', nil, true)\n"
                       "vekz.putlog('before\\nafter', 42)\n"
                       "vekz.putlog('x\\n')\n"
                       "vekz.putlog(2.5, ' ', 1/3)\n"
                       "vekz.putlog(setmetatable({}, {__tostring = function() return 'T' end}))\n"
                       "local saved = tostring\n"
                       "tostring = function(v) return '<' .. type(v) .. '>' end\n"
                       "vekz.putlog({}, 's', 7)\n"
                       "tostring = saved\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"a1b", "cniltrue", "before", "after42", "x", "2.5 0.3333333333333333",
                           "T", "<table><string>7"}));
}

TEST_F(vekz_test, GetenvOfASetAnUnsetAndALongVariable) {
  std::string long_value(5000, 'v');
  long_value += "end";
  setenv("VEKZTEST_SET", "a value", 1);
  setenv("VEKZTEST_LONG", long_value.c_str(), 1);
  setenv("VEKZTEST_EMPTY", "", 1);
  unsetenv("VEKZTEST_UNSET");
  vek::status_t status = run_script(
      "print(vekz.getenv('VEKZTEST_SET'))\n"
      "print(vekz.getenv('VEKZTEST_UNSET'))\n"
      "local long = vekz.getenv('VEKZTEST_LONG')\n"
      "print(#long, long:sub(-3), long == string.rep('v', 5000) .. 'end')\n"
      "print(vekz.getenv('VEKZTEST_EMPTY') == '')\n");
  unsetenv("VEKZTEST_SET");
  unsetenv("VEKZTEST_LONG");
  unsetenv("VEKZTEST_EMPTY");
  ASSERT_EQ(status, vek::status_ok);
  EXPECT_EQ(lines_, (lines{"a value", "nil The environment variable VEKZTEST_UNSET is not set.",
                           "5003 end true", "true"}));
}

TEST_F(vekz_test, IdentifiersHaveTheirForms) {
  ASSERT_EQ(run_script("local a, b = vekz.getuuid(), vekz.getuuid()\n"
                       "print(a) print(b) print(a == b)\n"
                       "print(vekz.getuid(), vekz.getuid() == vekz.getuid())\n"),
            vek::status_ok);
  ASSERT_EQ(lines_.size(), 4u);
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(lines_[0], uuid)) << lines_[0];
  EXPECT_TRUE(std::regex_match(lines_[1], uuid)) << lines_[1];
  EXPECT_EQ(lines_[2], "false");
  EXPECT_TRUE(std::regex_match(lines_[3], std::regex("[0-9A-F]{32} true"))) << lines_[3];
}

TEST_F(vekz_test, SubmitShowsEachLineToTheCallback) {
  ASSERT_EQ(run_script(
                "local seen = {}\n"
                "local rc = vekz.submit('%let a = 1;\\n%let b = two;', true,\n"
                "                       function(line) seen[#seen + 1] = line end)\n"
                "print(rc, #seen, seen[1], seen[2])\n"
                "print(vekz.submit('%let c = 3;'))\n"
                "print(vekz.submit(''))\n"
                "print(vekz.submit('%let d = 4;', false, function() error('never') end))\n"
                "print(vekz.submit('%let e = 5;', true))\n"
                "print(pcall(vekz.submit, 'x', true, 42))\n"
                "print(pcall(vekz.submit, 'not a statement;'))\n"),
            vek::status_ok);
  EXPECT_EQ(lines_,
            (lines{"0 2 %let a = 1; %let b = two;", "%let c = 3;", "0", "0", "0", "%let d = 4;",
                   "%let e = 5;", "0",
                   "false bad argument #3 to '?' (function expected, got number)",
                   "not a statement;",
                   "ERROR: Line 1: not a statement is not a statement that can be submitted; "
                   "only %LET statements run here.",
                   "false The submitted code has errors; the log shows them."}));
  EXPECT_EQ(macro("a"), "1");
  EXPECT_EQ(macro("b"), "two");
  EXPECT_EQ(macro("d"), "4");
  EXPECT_EQ(macro("e"), "5");
  EXPECT_EQ(hk::live_callbacks(), 0u);
  EXPECT_FALSE(submit_data_left());
}

TEST_F(vekz_test, AnErrorInTheCallbackEndsTheSubmissionAndFreesTheCallback) {
  ASSERT_EQ(run_script(
                "local calls = 0\n"
                "local ok, err = pcall(vekz.submit, '%let a = 1;\\n%let b = 2;\\n%let c = 3;', true,\n"
                "  function(line)\n"
                "    calls = calls + 1\n"
                "    if calls == 2 then error('callback broke') end\n"
                "  end)\n"
                "print(ok, err, calls)\n"
                "local n = 0\n"
                "print(vekz.submit('%let d = 4;', true, function() n = n + 1 end), n)\n"),
            vek::status_ok);
  /* The failing line and the later ones take the host's way, to the log;
   * the callback is not called again in that submission. */
  std::vector<std::string> catalogued;
  for (const hk::log_record &r : records_)
    if (r.catalogue == 580) catalogued.push_back(std::to_string(r.number));
  ASSERT_FALSE(catalogued.empty());
  EXPECT_EQ(catalogued.front(), "1136");
  bool error_logged = false;
  for (const hk::log_record &r : records_)
    if (r.catalogue == 580 && r.number == 1136 && !r.inserts.empty() &&
        r.inserts[0].find("callback broke") != std::string::npos)
      error_logged = true;
  EXPECT_TRUE(error_logged);
  std::vector<std::string> plain;
  for (const hk::log_record &r : records_)
    if (r.catalogue == 0) plain.push_back(r.text);
  EXPECT_EQ(plain, (lines{"ERROR: A script error occurred; the messages above describe it.",
                          "%let b = 2;", "%let c = 3;",
                          "false A script error occurred; the messages above describe it. 2",
                          "0 1"}));
  EXPECT_EQ(macro("c"), "3") << "the submission ran to its end";
  EXPECT_EQ(macro("d"), "4");
  EXPECT_EQ(hk::live_callbacks(), 0u);
  EXPECT_FALSE(submit_data_left());
}

TEST_F(vekz_test, ANestedSubmitLeavesTheOuterOneItsRecord) {
  ASSERT_EQ(run_script(
                "local outer, inner = {}, {}\n"
                "local rc = vekz.submit('%let o1 = 1;\\n%let o2 = 2;\\n%let o3 = 3;', true,\n"
                "  function(line)\n"
                "    outer[#outer + 1] = line\n"
                "    if #outer == 1 then\n"
                "      vekz.submit('%let i1 = 1;', true, function(l) inner[#inner + 1] = l end)\n"
                "    elseif #outer == 2 then\n"
                "      vekz.submit('%let i2 = 2;')\n"
                "    end\n"
                "  end)\n"
                "print(rc, #outer, outer[1], outer[2], outer[3], #inner, inner[1])\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"%let i2 = 2;",
                           "0 3 %let o1 = 1; %let o2 = 2; %let o3 = 3; 1 %let i1 = 1;"}));
  EXPECT_EQ(macro("i1"), "1");
  EXPECT_EQ(macro("i2"), "2");
  EXPECT_EQ(macro("o3"), "3");
  EXPECT_EQ(hk::live_callbacks(), 0u);
  EXPECT_FALSE(submit_data_left());
}

TEST_F(vekz_test, CodeACallbackQueuesWithoutRunningItRunsInTheSubmissionAroundIt) {
  ASSERT_EQ(run_script(
                "local seen = {}\n"
                "local rc = vekz.submit('%let o1 = 1;\\n%let o2 = 2;', true,\n"
                "  function(line)\n"
                "    seen[#seen + 1] = line\n"
                "    if line == '%let o1 = 1;' then print('queued', vekz.submit('%let q = 1;', false)) end\n"
                "  end)\n"
                "print(rc, table.concat(seen, ' | '))\n"
                "print(pcall(vekz.submit, '%let p = 1;', true, function(line)\n"
                "  if line == '%let p = 1;' then vekz.submit('not a statement;', false) end\n"
                "end))\n"),
            vek::status_ok);
  /* Queued code runs after the lines of the run that showed the line, and
   * a failing line of it fails that run: never dropped with 0. */
  EXPECT_EQ(lines_,
            (lines{"queued 0", "0 %let o1 = 1; | %let o2 = 2; | %let q = 1;",
                   "ERROR: Line 2: not a statement is not a statement that can be submitted; "
                   "only %LET statements run here.",
                   "false The submitted code has errors; the log shows them."}));
  EXPECT_EQ(macro("q"), "1");
  EXPECT_EQ(macro("p"), "1");
  EXPECT_EQ(hk::live_callbacks(), 0u);
  EXPECT_FALSE(submit_data_left());
}

TEST_F(vekz_test, SystemGivesTheExitStatusOfSucceedingAndFailingCommands) {
  ASSERT_EQ(run_script("print(vekz.system('echo from the shell; exit 0'))\n"
                       "print(vekz.system('echo failing >&2; exit 7'))\n"
                       "print(vekz.system('kill -TERM $$'))\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"from the shell", "0", "failing", "7", "143"}));
}

TEST_F(vekz_test, Base64RoundTripsAndRefusals) {
  ASSERT_EQ(run_script(
                "math.randomseed(5)\n"
                "local t = {}\n"
                "for i = 1, 1000 do t[i] = string.char(math.random(0, 255)) end\n"
                "local s = table.concat(t)\n"
                "local e = vekz.b64encode(s)\n"
                "print(#e, e:find('\\n') == nil, vekz.b64decode(e) == s)\n"
                "local wrapped = e:gsub('(' .. string.rep('.', 76) .. ')', '%1\\r\\n')\n"
                "print(vekz.b64decode(wrapped) == s)\n"
                "print(vekz.b64decode('Zm9v \\t YmFy'), vekz.b64decode('Zm9vYg'), vekz.b64decode('Zm9vYmE'))\n"
                "print(pcall(vekz.b64decode, 'Zm9v*YmFy'))\n"
                "print(pcall(vekz.b64decode, 'Zm9vY'))\n"
                "print(vekz.b64encode('') == '', vekz.b64decode('') == '', vekz.b64encode('\\0\\255'))\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"1336 true true", "true", "foobar foob fooba",
                           "false base 64 decoding failed", "false base 64 decoding failed",
                           "true true AP8="}));
}

TEST_F(vekz_test, NumbersColoursReleaseAndConstants) {
  ASSERT_EQ(run_script(
                "local b = vekz.toieee(1.5)\n"
                "print(#b, b:byte(1), b:byte(2), vekz.tolocal(b), vekz.tolocal('short'))\n"
                "print(vekz.tolocal(vekz.toieee(0/0)), vekz.tolocal(vekz.toieee(1/0)))\n"
                "local c = vekz.color_to_rgb('Navy')\n"
                "print(c.red, c.green, c.blue, c.alpha, c.hex)\n"
                "print(vekz.color_to_rgb('no such colour'), vekz.color_to_rgb('transparent'))\n"
                "print(vekz.vekver(), #vekz.vekver())\n"
                "print(vekz.qelmsg, vekz.dlmpthfl, #vekz.dlmpthfl, vekz.int32_min, vekz.w_pnmlen)\n"
                "print(vekz.macsmall ~= vekz.macsmallrecip, vekz.pi == math.pi)\n"
                "local n = 0 for _ in pairs(vekz) do n = n + 1 end print(n)\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"8 63 248 1.5 nil", "nil nil", "0 0 128 255 #000080", "nil nil",
                           "1.1 3", "580 \\ 1 -2147483648 260", "true true", "95"}));
}

TEST_F(vekz_test, DatesAndTimesAreTheHostsOwn) {
  ASSERT_EQ(run_script("local y, m, d = vekz.date()\n"
                       "print(y > 2000, m >= 1 and m <= 12, d >= 1 and d <= 31)\n"
                       "local t = vekz.time()\n"
                       "print(t >= 0 and t < 86400, vekz.today() > 20000)\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"true true true", "true true"}));
}

TEST_F(vekz_test, GetmessageReadsACatalogue) {
  ASSERT_EQ(run_script("print(vekz.getmessage(nil, 3))\n"
                       "print(vekz.getmessage(580, 1136))\n"
                       "print(vekz.getmessage(926, 99999))\n"
                       "print(vekz.getmessage(2^32 + 926, 3))\n"
                       "print(vekz.getmessage(926, -2^32 + 3))\n"),
            vek::status_ok);
  /* Numbers past 32 bits stand at the end of the range, never wrap round
   * to another message. */
  EXPECT_EQ(lines_, (lines{"ERROR: %1", "ERROR: %1",
                           "nil There is no message 99999 in catalogue 926.",
                           "nil There is no message 3 in catalogue 2147483647.",
                           "nil There is no message -2147483648 in catalogue 926."}));
}

TEST_F(vekz_test, SessionToUtf8ConvertsTextThatGrowsMoreThanTwice) {
  /* A Windows-1252 session transcoder: the euro sign takes 3 bytes in
   * UTF-8, so three of them need more than twice their length. */
  hk::transcoder *t = session().handle_objects().transcoders.create(62, vek::encoding_utf8);
  ASSERT_NE(t, nullptr);
  std::memcpy(session().nls_record() + vek::nls_to_utf8, &t, sizeof t);
  ASSERT_EQ(run_script("print(vekz.session_to_utf8('\\128\\128\\128') =="
                       " ('\\226\\130\\172'):rep(3))\n"
                       "print(vekz.session_to_utf8('caf\\233') == 'caf\\195\\169')\n"
                       "print(vekz.session_to_utf8(''))\n"
                       "print(vekz.session_to_utf8('bad \\129 byte'))\n"),
            vek::status_ok);
  ASSERT_GE(lines_.size(), 4u);
  EXPECT_EQ(lines_[0], "true");
  EXPECT_EQ(lines_[1], "true");
  EXPECT_EQ(lines_[2], "");
  EXPECT_EQ(lines_.back(), "nil");
  EXPECT_GT(lines_.size(), 4u) << "the failure is written to the log through a journal";
}

TEST_F(vekz_test, TracebackGivesTheNativeFramesWithinItsLimits) {
  ASSERT_EQ(run_script("local all, one = vekz.traceback(), vekz.traceback(0, 1)\n"
                       "print(#all > 0, #all <= 3000, all:find('\\n') ~= nil)\n"
                       "print(#one > 0, one:find('\\n') == nil)\n"),
            vek::status_ok);
  EXPECT_EQ(lines_, (lines{"true true true", "true true"}));
}

TEST(vekz_abort, EndsTheTaskWithItsCodeAndDetail) {
  char pattern[] = "/tmp/vekz-abort-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/abort.lua";
  std::ofstream(path) << "print('before')\nvekz.abort(5, 9)\nprint('after')\n";
  run_result r = run_vekhost({"run", path});
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find("before\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(code 5, detail 9)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vektest
