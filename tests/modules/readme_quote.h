/*
 * Whether the README quotes an example's output: the command as a code
 * line, the words that lead to the output (such as "prints:"), and the
 * output as a code block, each line indented by four blanks.
 */
#ifndef VEK_TESTS_MODULES_README_QUOTE_H
#define VEK_TESTS_MODULES_README_QUOTE_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vektest {

inline ::testing::AssertionResult readme_quotes(const std::string &command, const std::string &lead,
                                                const std::string &output) {
  std::ifstream in(std::string(VEK_TEST_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string readme = s.str();
  const std::string head = "    " + command + "\n\n" + lead + "\n\n";
  const size_t at = readme.find(head);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "the README lacks " << head;
  std::string quoted;
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);) quoted += (l.empty() ? "" : "    " + l) + "\n";
  if (readme.compare(at + head.size(), quoted.size(), quoted) != 0)
    return ::testing::AssertionFailure() << "the README's text after " << head << "is not\n" << quoted;
  return ::testing::AssertionSuccess();
}

}  // namespace vektest

#endif
