/*
 * Scripts that try to take the host down: a replaced global that the
 * profiler and require follow, and the refusals that name their cause.
 */
#include <string>
#include <vector>

#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

/* Light userdata a script can put in place of its object. */
const std::vector<std::string> replacements = {
    "debug.getregistry()['vek.lua.xob.clsman']",  /* a host object of another class */
    "debug.getregistry()['vek.lua.mcoh']",        /* a class record, no object */
    "debug.getregistry()['vek.lua.reb']",         /* the environment */
    "debug.getregistry()['vek.lua.xob.qel.server']",  /* null */
};

class script_guard_test : public script_test {
 protected:
  /* Every line written to the log since mark, joined. */
  std::string log_text_since(size_t mark) const {
    std::string text;
    for (const hk::log_record &r : log_since(mark)) text += r.text + "\n";
    return text;
  }
};

TEST_F(script_guard_test, TheProfilerStopsWhenTheGlobalNoLongerLeadsToTheObject) {
  for (const std::string &replacement : replacements) {
    SCOPED_TRACE(replacement);
    write_script("replaced", "function f() return 1 end\n"
                             "function replace() _G['vek.lua.obj'] = " + replacement + " end\n");
    assign_script_folder();
    void *object = create();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(run(object, "replaced", {vek::item_boolean(vek::attr_profile, true)}),
              vek::status_ok);
    ASSERT_EQ(call(object, "f"), vek::status_ok);
    size_t mark = log_mark();
    ASSERT_EQ(call(object, "replace"), vek::status_ok);
    EXPECT_EQ(call(object, "f"), vek::status_ok);
    EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"922:"});
    /* The hook is gone: later calls write nothing more. */
    mark = log_mark();
    EXPECT_EQ(call(object, "f"), vek::status_ok);
    EXPECT_TRUE(log_since(mark).empty());
    end(object);
  }
}

TEST_F(script_guard_test, RequireRaisesWhenTheGlobalNoLongerLeadsToTheObject) {
  write_script("module", "return 'loaded'\n");
  for (const std::string &replacement : replacements) {
    SCOPED_TRACE(replacement);
    write_script("asker", "print(require('module'))\n"
                          "package.loaded.module = nil\n"
                          "_G['vek.lua.obj'] = " + replacement + "\n"
                          "print(pcall(require, 'module'))\n");
    assign_script_folder();
    void *object = create();
    ASSERT_NE(object, nullptr);
    size_t mark = log_mark();
    EXPECT_EQ(run(object, "asker"), vek::status_ok);
    EXPECT_EQ(log_text_since(mark),
              "loaded\n"
              "false the global 'vek.lua.obj' does not hold the script object\n");
    end(object);
  }
}

}  // namespace
}  // namespace vektest
