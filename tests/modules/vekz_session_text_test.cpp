/*
 * vekz.session_to_utf8 through the session's own national-language record
 * and services, in a UTF-8 and in a Latin-1 session, as the built vekrun
 * module sees them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/item.h"
#include "tests/modules/module_fixture.h"

namespace {

namespace fs = std::filesystem;

/* Runs code as the script "t" of a new QEL.LUA object in a session with the
 * given character set; returns the log. */
std::string run_in_session(hk::session_charset charset, const std::string &code) {
  char pattern[] = "/tmp/vekz-text-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "no folder";
  const std::string folder = pattern;
  std::ofstream(folder + "/t.lua", std::ios::binary) << code;
  std::string log;
  {
    hk::session_options options = vektest::module_session_options();
    options.charset = charset;
    hk::session session(options);
    EXPECT_FALSE(vek::status_failed(session.assign_fileref("VEKRUN", folder)));
    std::string error;
    EXPECT_NE(session.load_module("vekrun", &error), nullptr) << error;
    vek::host_arg_item create[4] = {
        vek::item_text(vek::attr_family, "qel"),
        vek::item_text(vek::attr_class, "lua"),
        vek::item_object(vek::attr_out, nullptr),
        vek::item_pointer(vek::attr_environment, &session.default_environment()),
    };
    EXPECT_FALSE(vek::status_failed(vek::kernel_call_method(
        session.class_manager(), nullptr, vek::method_create_object, 4, create)));
    if (void *object = create[2].value.ptr) {
      vek::host_arg_item run[1] = {vek::item_text(0, "t", 1)};
      EXPECT_FALSE(vek::status_failed(
          vek::kernel_call_method(object, nullptr, vek::method_run_script, 1, run)))
          << session.log().text();
      vek::object_term(object);
    }
    log = session.log().text();
  }
  fs::remove_all(folder);
  return log;
}

TEST(VekzSessionText, AUtf8SessionNeedsNoConversionAndRefusesBadText) {
  const std::string log =
      run_in_session(hk::session_charset::utf8,
                     "print(vekz.session_to_utf8('caf\\195\\169', true))\n"
                     "print(vekz.session_to_utf8('caf\\195\\169') == 'caf\\195\\169')\n"
                     "print(vekz.session_to_utf8('bad \\255 byte') == nil)\n");
  /* The refusal is logged through a journal before the last line. */
  const std::string head = "nil\ntrue\n", tail = "\ntrue\n";
  ASSERT_GT(log.size(), head.size() + tail.size()) << log;
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

TEST(VekzSessionText, ALatin1SessionConvertsEvenWhenAskedToCheck) {
  EXPECT_EQ(run_in_session(hk::session_charset::latin1,
                           "print(vekz.session_to_utf8('caf\\233', true) == 'caf\\195\\169')\n"
                           "print(vekz.session_to_utf8('\\255\\255\\255') == "
                           "('\\195\\191'):rep(3))\n"),
            "true\ntrue\n");
}

}  // namespace
