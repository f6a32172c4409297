/*
 * Host commands: run as the shell runs them, output and error output in
 * the log, the exit status back whether the command succeeds or fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

class CommandServices : public ::testing::Test {
 protected:
  vek::status_t run(const std::string &command, int32_t *exit_status) {
    ms.session().log().clear();
    return host_system_command(command.data(), static_cast<int32_t>(command.size()), exit_status);
  }
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const auto &r : ms.session().log().records()) lines.push_back(r.text);
    return lines;
  }
  vektest::module_session ms;
};

TEST_F(CommandServices, ExitStatusOfSucceedingAndFailingCommands) {
  struct command_case {
    std::string command;
    int32_t exit_status;
    std::vector<std::string> log;
  };
  const command_case cases[] = {
      {"true", 0, {}},
      {"echo one; echo two >&2; printf three", 0, {"one", "two", "three"}},
      {"exit 3", 3, {}},
      {"echo failing; false", 1, {"failing"}},
      {"for w in a b; do echo \"$w\"; done | tr a-z A-Z", 0, {"A", "B"}},
      {"kill -9 $$", 137, {}},
      {"no-such-command-anywhere 2>/dev/null", 127, {}},
      {"cat", 0, {}},     /* reads no input */
      {"", 0, {}},
  };
  for (const command_case &c : cases) {
    int32_t exit_status = -5;
    ASSERT_EQ(run(c.command, &exit_status), vek::status_ok) << c.command;
    EXPECT_EQ(exit_status, c.exit_status) << c.command;
    EXPECT_EQ(log_lines(), c.log) << c.command;
  }
}

TEST_F(CommandServices, ACommandWithANulByteIsNotRun) {
  int32_t exit_status = 0;
  EXPECT_TRUE(vek::status_failed(run(std::string("true\0; exit 4", 13), &exit_status)));
  EXPECT_TRUE(vek::status_failed(host_system_command("true", 4, nullptr)));
}

}  // namespace
