/*
 * The project's own files as the tests read them (by their path below the
 * source folder), and text as the README quotes it: a code block, each line
 * indented by four blanks, empty lines left empty.
 */
#ifndef VEK_TESTS_MODULES_SOURCE_TEXT_H
#define VEK_TESTS_MODULES_SOURCE_TEXT_H

#include <fstream>
#include <sstream>
#include <string>

namespace vektest {

inline std::string source_file(const std::string &path) {
  std::ifstream in(std::string(VEK_TEST_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string quoted(const std::string &text) {
  std::string block;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    block += (line.empty() ? "" : "    " + line) + "\n";
  return block;
}

}  // namespace vektest

#endif
