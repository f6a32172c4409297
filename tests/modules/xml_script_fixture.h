/*
 * Helpers of the xmlparser tests: scripts run by vekhost under run and
 * run --xml (both must print the same), byte strings as Lua literals, and
 * the output of the peers' tools.
 */
#ifndef VEK_TESTS_MODULES_XML_SCRIPT_FIXTURE_H
#define VEK_TESTS_MODULES_XML_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"

namespace vektest {

/* Output of a shell command (the peers' tools). */
inline std::string shell(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

/* A Lua string literal of any bytes. */
inline std::string lua_bytes(const std::string &bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) out += "\\" + std::to_string(c);
  return out + "\"";
}

/* Runs a script under run and run --xml; both must print the same. */
inline std::string run_both(const temp_folder &dir, const std::string &code,
                     const std::vector<std::string> &options = {}) {
  std::string path = dir.write("case.lua", code).string();
  std::vector<std::string> plain{"run", path}, xml{"run", "--xml", path};
  plain.insert(plain.end(), options.begin(), options.end());
  xml.insert(xml.end(), options.begin(), options.end());
  vektest::run_result a = run_vekhost(plain), b = run_vekhost(xml);
  EXPECT_EQ(a.out, b.out) << code;
  EXPECT_EQ(a.exit_status, b.exit_status);
  return a.out;
}

}  // namespace vektest

#endif
