/*
 * What the tests read back: the bytes of a file, and what a shell command
 * prints on its standard output.
 */
#ifndef VEK_TESTS_SUPPORT_FILE_TEXT_H
#define VEK_TESTS_SUPPORT_FILE_TEXT_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vektest {

/* The file's bytes; empty when it cannot be read. */
inline std::string read_file(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string shell_output(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

}  // namespace vektest

#endif
