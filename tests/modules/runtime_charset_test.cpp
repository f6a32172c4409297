// The session's character set reaches scripts run by the built vekrun
// module: case mapping, pattern classes and the letters of names.
#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/item.h"
#include "tests/modules/module_fixture.h"

namespace {

// Runs tests/scripts/runtime/<name>.lua in a new QEL.LUA object of a
// session with the given character set; returns the log.
std::string run_script(hk::session_charset charset, const std::string &name) {
  hk::session_options options = vektest::module_session_options();
  options.charset = charset;
  hk::session session(options);
  EXPECT_FALSE(vek::status_failed(session.assign_fileref(
      "VEKRUN", std::string(VEK_TEST_SOURCE_DIR) + "/tests/scripts/runtime")));
  std::string error;
  EXPECT_NE(session.load_module("vekrun", &error), nullptr) << error;
  vek::host_arg_item create[4] = {
      vek::item_text(vek::attr_family, "qel"),
      vek::item_text(vek::attr_class, "lua"),
      vek::item_object(vek::attr_out, nullptr),
      vek::item_pointer(vek::attr_environment, &session.default_environment()),
  };
  EXPECT_FALSE(vek::status_failed(
      vek::kernel_call_method(session.class_manager(), nullptr, vek::method_create_object, 4,
                              create)));
  void *object = create[2].value.ptr;
  if (object == nullptr) return "no object";
  vek::host_arg_item run[1] = {
      vek::item_text(0, name.c_str(), static_cast<uint16_t>(name.size()))};
  const vek::status_t status =
      vek::kernel_call_method(object, nullptr, vek::method_run_script, 1, run);
  EXPECT_FALSE(vek::status_failed(status)) << session.log().text();
  vek::object_term(object);
  return session.log().text();
}

struct Case {
  hk::session_charset charset;
  std::string log;
};

TEST(RuntimeCharset, ScriptsSeeTheSessionsLetters) {
  const Case cases[] = {
      {hk::session_charset::latin1,
       "AB\xC9 ab\xE9\n"
       "x\xE9y \xC9 nil\n"
       "5\n"},
      // The default session's high bytes are no letters.
      {hk::session_charset::utf8,
       "AB\xE9 ab\xC9\n"
       "x nil \xE9\n"
       "names:1: '<name>' expected near '\xE9'\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(run_script(c.charset, "charset"), c.log);
}

}  // namespace
