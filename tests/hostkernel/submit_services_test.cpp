/*
 * Code submission: lines shown through the line handler (the log, or a
 * callback), %LET statements setting macro variables, clear errors for
 * anything else, nested submissions from a callback, and the run's code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/services.h"
#include "hostkernel/callbacks.h"
#include "hostkernel/macros.h"
#include "hostkernel/services/statuses.h"
#include "tests/support/module_session.h"

namespace {

// Submits code in the order the service needs: take a buffer, fill in its line limit, hand it
// back, run, then end. Queued lines are first shown, either in the log or through a callback, and
// then executed as statements. The results are visible in the macro table, the log and two
// separate answers: the run's status and the count that host_submit_end returns. Callbacks go
// through one plain routine to the function in on_line, which each callback test sets before it
// runs anything. The macro table is reached through a static function, so it is cleared around
// each test.
class SubmitServices : public ::testing::Test {
 protected:
  void SetUp() override { hk::macro_table::session_table().clear(); }
  void TearDown() override { hk::macro_table::session_table().clear(); }

  // The limit is written through a pointer in the buffer, so it has to be set after
  // host_submit_line has filled the buffer in and before the buffer is handed back. Nothing runs
  // yet; the code only waits in the queue.
  vek::status_t queue(const std::string &code, int32_t limit = 1024) {
    vek::submit_buffer *buffer = nullptr;
    vek::status_t s = host_submit_line(code.data(), static_cast<int32_t>(code.size()), &buffer);
    if (vek::status_failed(s)) return s;
    *buffer->line_limit = limit;
    return host_submit_buffer(buffer);
  }

  std::string macro(const std::string &name) {
    std::string text;
    // The marker keeps a variable that was not set apart from one set to an empty value.
    if (hk::macro_table::session_table().get_text(name, &text) != hk::macro_ok) return "<none>";
    return text;
  }

  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const auto &r : ms.session().log().records()) lines.push_back(r.text);
    return lines;
  }

  vektest::module_session ms;
};

/* A callback routine that hands each line to the test's function. */
std::function<vek::status_t(void *, const std::string &)> on_line;
// The host takes a plain function pointer, so captured state has to be reached through on_line.
// The line comes with a length and must be terminated as well, which is checked for each line
// shown.
vek::status_t line_routine(void *env, const char *line, int32_t length) {
  EXPECT_EQ(line[length], '\0');
  return on_line(env, std::string(line, static_cast<size_t>(length)));
}

// The callback made here belongs to the test. It has to be freed with host_free_callback, after
// another handler has been set in its place.
vek::submit_line_handler make_handler(void *env) {
  vek::submit_line_handler h{};
  EXPECT_EQ(host_make_callback(reinterpret_cast<void *>(&line_routine), &h.callback, env, nullptr),
            vek::status_ok);
  return h;
}

TEST_F(SubmitServices, LinesAreShownInTheLogAndLetSetsVariables) {
  ASSERT_EQ(queue("%let first = one two ;\r\n  %LET Second=2;%let third=;\n\n"), vek::status_ok);
  ASSERT_EQ(queue("%let first = again;"), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), vek::status_ok);
  EXPECT_EQ(host_submit_end(), 0);

  // A carriage return is dropped with its newline. The final newline ends the empty third line and
  // does not begin a fourth.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"%let first = one two ;",
                                                   "  %LET Second=2;%let third=;", "",
                                                   "%let first = again;"}));
  // The second buffer ran after the first, so its value stands. The lookup also shows that names
  // ignore case.
  EXPECT_EQ(macro("FIRST"), "again");
  EXPECT_EQ(macro("second"), "2");
  EXPECT_EQ(macro("third"), "");
}

TEST_F(SubmitServices, AnythingElseIsAnErrorLineAndAFailedRun) {
  struct bad_line {
    std::string line;
    std::string error;
  };
  // Each case gives one error, even "data x; run;" with its two statements. "%letx = 1;" shows
  // that the keyword must end before the name begins.
  const bad_line cases[] = {
      {"data x; run;",
       "ERROR: Line 1: data x is not a statement that can be submitted; only %LET statements "
       "run here."},
      {"%let x = 1", "ERROR: Line 1: the statement %let x = 1 does not end with a semicolon."},
      {"%let 9lives = 1;", "ERROR: Line 1: 9lives is not a valid macro variable name."},
      {"%let novalue;",
       "ERROR: Line 1: a %LET statement needs a name, an equals sign and a value: %let novalue"},
      {"%letx = 1;",
       "ERROR: Line 1: %letx = 1 is not a statement that can be submitted; only %LET statements "
       "run here."},
      {"x `rm -rf /`;",
       "ERROR: Line 1: x `rm -rf /` is not a statement that can be submitted; only %LET "
       "statements run here."},
  };
  for (const bad_line &c : cases) {
    // The cases share one log, so it is emptied to leave just the shown line and its error.
    ms.session().log().clear();
    ASSERT_EQ(queue(c.line), vek::status_ok);
    EXPECT_EQ(host_submit_run(0), hk::status_submit_failed) << c.line;
    EXPECT_EQ(host_submit_end(), 1) << c.line;
    ASSERT_EQ(log_lines(), (std::vector<std::string>{c.line, c.error}));
    EXPECT_TRUE(vek::status_failed(ms.session().log().records()[1].status));
  }
}

TEST_F(SubmitServices, LaterLinesRunAfterAFailedOne) {
  ASSERT_EQ(queue("%let a = 1;\nbad;\n%let b = 2;\n" + std::string(30, 'x') + "\n"), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), hk::status_submit_failed);
  // Two lines failed, "bad;" and the thirty x's; the %LET statements before and between them still
  // ran.
  EXPECT_EQ(host_submit_end(), 2);
  EXPECT_EQ(macro("a"), "1");
  EXPECT_EQ(macro("b"), "2");
  // The line has 30 characters against a limit of 20. It is refused whole, so c is not set to a
  // shortened value.
  ASSERT_EQ(queue("%let c = 12345678901234567890;", 20), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), hk::status_submit_failed);
  EXPECT_EQ(log_lines().back(), "ERROR: Line 1 is longer than 20 characters.");
  EXPECT_EQ(macro("c"), "<none>");
  host_submit_end();
}

TEST_F(SubmitServices, ACallbackHandlerSeesEveryLineInsteadOfTheLog) {
  int env = 0;
  // host_submit_begin fills saved with the handler in force. A null callback in it stands for the
  // host's own way of showing lines.
  vek::submit_line_handler saved{}, mine = make_handler(&env);
  ASSERT_EQ(host_submit_begin(&saved), vek::status_ok);
  EXPECT_EQ(saved.callback, nullptr) << "the host's own way first";
  ASSERT_EQ(host_submit_set(&mine, vek::submit_field_line_handler), vek::status_ok);

  std::vector<std::string> seen;
  on_line = [&](void *e, const std::string &line) {
    EXPECT_EQ(e, &env);
    // Reading the macro at this moment shows the order: a line is shown before it is executed. The
    // first line sees no value and the second sees the 1 that the first one set.
    seen.push_back(line + " [a=" + macro("a") + "]");
    return vek::status_ok;
  };
  ASSERT_EQ(queue("%let a = 1;\n%let a = 2;\n"), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), vek::status_ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"%let a = 1; [a=<none>]", "%let a = 2; [a=1]"}));
  // The callback takes the place of the log; lines are not shown in both.
  EXPECT_TRUE(log_lines().empty());

  // The saved handler goes back in before the callback is freed, so that the service does not keep
  // a pointer to a freed callback.
  ASSERT_EQ(host_submit_set(&saved, vek::submit_field_line_handler), vek::status_ok);
  EXPECT_EQ(host_submit_end(), 0);
  EXPECT_EQ(host_free_callback(mine.callback), vek::status_ok);
}

TEST_F(SubmitServices, AFailingHandlerLeavesTheLineToTheLogAndFailsTheRun) {
  vek::submit_line_handler mine = make_handler(nullptr);
  ASSERT_EQ(host_submit_set(&mine, vek::submit_field_line_handler), vek::status_ok);
  const vek::status_t script_error = vek::status_code(0x801223A4u);
  on_line = [&](void *, const std::string &line) {
    return line == "%let b = 2;" ? script_error : vek::status_ok;
  };
  ASSERT_EQ(queue("%let a = 1;\n%let b = 2;\n%let c = 3;"), vek::status_ok);
  // The run answers with the handler's own status and not with the general status for failed
  // submissions.
  EXPECT_EQ(host_submit_run(0), script_error);
  // The count covers statements and not handler failures, so it stays 0 here while the run itself
  // fails.
  EXPECT_EQ(host_submit_end(), 0) << "every statement ran";
  // Only the line the handler failed on falls back to the log; the handler is asked again for the
  // next one.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"%let b = 2;"}));
  EXPECT_EQ(macro("c"), "3");
  vek::submit_line_handler host_way{};
  host_submit_set(&host_way, vek::submit_field_line_handler);
  host_free_callback(mine.callback);
}

// A run started inside a handler must take only the code queued there. If it also took "%let after
// = 1;", that line would be shown in the log and be gone from the outer run.
TEST_F(SubmitServices, ANestedRunFromAHandlerRunsOnlyItsOwnLines) {
  vek::submit_line_handler host_way{}, mine = make_handler(nullptr);
  ASSERT_EQ(host_submit_set(&mine, vek::submit_field_line_handler), vek::status_ok);
  std::vector<std::string> seen;
  on_line = [&](void *, const std::string &line) {
    seen.push_back(line);
    if (line == "%let outer = 1;") {
      // The nested lines go to the log, so the two runs can be told apart. It also keeps the
      // handler from being called for them.
      host_submit_set(&host_way, vek::submit_field_line_handler);
      EXPECT_EQ(queue("%let inner = 1;\nbad;"), vek::status_ok);
      EXPECT_EQ(host_submit_run(0), hk::status_submit_failed);
      // The nested end takes the nested error with it, which is why the outer run and its end
      // report no failure below.
      EXPECT_EQ(host_submit_end(), 1);
      host_submit_set(&mine, vek::submit_field_line_handler);
    }
    return vek::status_ok;
  };
  ASSERT_EQ(queue("%let outer = 1;\n%let after = 1;"), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), vek::status_ok);
  EXPECT_EQ(host_submit_end(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"%let outer = 1;", "%let after = 1;"}));
  EXPECT_EQ(log_lines(), (std::vector<std::string>{
                             "%let inner = 1;", "bad;",
                             "ERROR: Line 2: bad is not a statement that can be submitted; only "
                             "%LET statements run here."}));
  EXPECT_EQ(macro("inner"), "1");
  EXPECT_EQ(macro("after"), "1");
  host_submit_set(&host_way, vek::submit_field_line_handler);
  host_free_callback(mine.callback);
}

// Unlike the nested case, the handler only queues code and starts no run. The run in progress
// picks it up after "%let second = 1;", and its error counts for that run.
TEST_F(SubmitServices, CodeAHandlerQueuesRunsAfterTheLinesOfTheRunThatShowedIt) {
  vek::submit_line_handler host_way{}, mine = make_handler(nullptr);
  ASSERT_EQ(host_submit_set(&mine, vek::submit_field_line_handler), vek::status_ok);
  std::vector<std::string> seen;
  on_line = [&](void *, const std::string &line) {
    seen.push_back(line);
    if (line == "%let first = 1;") {
      EXPECT_EQ(queue("%let queued = 1;\nbad;"), vek::status_ok);
    }
    return vek::status_ok;
  };
  ASSERT_EQ(queue("%let first = 1;\n%let second = 1;"), vek::status_ok);
  EXPECT_EQ(host_submit_run(0), hk::status_submit_failed) << "its failing line fails the run";
  EXPECT_EQ(host_submit_end(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"%let first = 1;", "%let second = 1;",
                                            "%let queued = 1;", "bad;"}));
  EXPECT_EQ(macro("queued"), "1");
  host_submit_set(&host_way, vek::submit_field_line_handler);
  host_free_callback(mine.callback);
}

TEST_F(SubmitServices, QueuedCodeWaitsForARunAndEndDropsIt) {
  ASSERT_EQ(queue("%let a = 1;"), vek::status_ok);
  ASSERT_EQ(queue("%let b = 1;"), vek::status_ok);
  // One run takes both waiting buffers.
  EXPECT_EQ(host_submit_run(0), vek::status_ok);
  EXPECT_EQ(macro("a"), "1");
  EXPECT_EQ(macro("b"), "1");
  ASSERT_EQ(queue("%let c = 1;"), vek::status_ok);
  // Ending without a run discards the waiting code, so the next run finds nothing to do and still
  // succeeds.
  EXPECT_EQ(host_submit_end(), 0);
  EXPECT_EQ(host_submit_run(0), vek::status_ok);
  EXPECT_EQ(macro("c"), "<none>");
  host_submit_end();
}

TEST_F(SubmitServices, BadRequestsAreRefused) {
  vek::submit_buffer *buffer = nullptr;
  EXPECT_TRUE(vek::status_failed(host_submit_line(nullptr, 3, &buffer)));
  ASSERT_EQ(host_submit_line("x", 1, &buffer), vek::status_ok);
  // This buffer was not given out by host_submit_line, so the service does not know it.
  vek::submit_buffer other{};
  EXPECT_EQ(host_submit_buffer(&other), hk::status_submit_unknown_buffer);
  *buffer->line_limit = 0;
  EXPECT_TRUE(vek::status_failed(host_submit_buffer(buffer)));
  // The callback here is the address of some other record and not one made by host_make_callback.
  // It is refused when it is set and not later, when a line would be shown.
  vek::submit_line_handler stale{&other, nullptr};
  EXPECT_EQ(host_submit_set(&stale, vek::submit_field_line_handler), hk::status_unknown_callback);
  vek::submit_line_handler host_way{};
  EXPECT_TRUE(vek::status_failed(host_submit_set(&host_way, 1)));
  EXPECT_TRUE(vek::status_failed(host_submit_run(1)));
  host_submit_end();
}

}  // namespace
