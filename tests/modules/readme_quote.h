/*
 * Whether the README quotes an example's output: the command as a code
 * line, the words that lead to the output (such as "prints:"), and the
 * output as a code block, each line indented by four blanks.
 */
#ifndef VEK_TESTS_MODULES_README_QUOTE_H
#define VEK_TESTS_MODULES_README_QUOTE_H

#include <gtest/gtest.h>

#include <string>

#include "tests/modules/source_text.h"

namespace vektest {

inline ::testing::AssertionResult readme_quotes(const std::string &command, const std::string &lead,
                                                const std::string &output) {
  const std::string readme = source_file("README.md");
  const std::string head = "    " + command + "\n\n" + lead + "\n\n";
  const size_t at = readme.find(head);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "the README lacks " << head;
  const std::string block = quoted(output);
  if (readme.compare(at + head.size(), block.size(), block) != 0)
    return ::testing::AssertionFailure() << "the README's text after " << head << "is not\n" << block;
  return ::testing::AssertionSuccess();
}

}  // namespace vektest

#endif
