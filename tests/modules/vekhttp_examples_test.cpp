/*
 * The HTTP examples run against the test server print what the README
 * quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/modules/readme_quote.h"
#include "tests/modules/vekhttp_fixture.h"

namespace vektest {
namespace {

TEST(VekhttpExamples, PrintWhatTheReadmeQuotes) {
  http_server server;
  for (const char *name : {"get", "upload"}) {
    SCOPED_TRACE(name);
    const std::string script = std::string(VEK_TEST_SOURCE_DIR) + "/examples/http/" + name + ".lua";
    run_result r = run_vekhost({"run", script, "url=" + server.url("")});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(readme_quotes("build/bin/vekhost run examples/http/" + std::string(name) +
                                  ".lua url=http://127.0.0.1:PORT",
                              "prints:", r.out));
  }
}

}  // namespace
}  // namespace vektest
