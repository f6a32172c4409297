/*
 * The four modules as the host loads them, and vekhost's info and explorer
 * commands as a user runs them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "tests/modules/module_fixture.h"

namespace {

struct module_case {
  const char *name;
  uint32_t kind;
};
const module_case modules[] = {
    {"vekrun", vek::module_kind_classes},
    {"vekpanes", vek::module_kind_classes},
    {"vekplot", vek::module_kind_classes},
    {"vektree", vek::module_kind_command},
};

TEST(Modules, LoadWithTheirRecords) {
  hk::session session(vektest::module_session_options());
  for (const module_case &c : modules) {
    std::string error;
    hk::loaded_module *m = session.load_module(c.name, &error);
    ASSERT_NE(m, nullptr) << error;
    const vek::module_descriptor &d = *m->descriptor;
    EXPECT_EQ(m->descriptor_name(), c.name);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.all_ones, 0xFFFF);
    EXPECT_EQ(d.word_400a, 0x400u);
    EXPECT_EQ(d.word_9683, 9683u);
    EXPECT_EQ(d.word_15, 15u);
    EXPECT_NE(d.handler.any, nullptr);
    EXPECT_STREQ(m->version_record().qel, "qel");
    /* mcn_main gives the same block every time. */
    EXPECT_EQ(m->main(session.host_vector(), &m->handle), m->image);
  }
}

TEST(Modules, TheBuildDateIsTheDayOfTheBuildTimeTheyAllShare) {
  hk::session session(vektest::module_session_options());
  uint64_t first_time = 0;
  for (const module_case &c : modules) {
    SCOPED_TRACE(c.name);
    hk::loaded_module *m = session.load_module(c.name, nullptr);
    ASSERT_NE(m, nullptr);
    uint64_t build_time = m->version_record().build_time;
    if (first_time == 0) first_time = build_time;
    EXPECT_EQ(build_time, first_time);
    auto seconds = static_cast<time_t>(build_time);
    std::tm day{};
    ASSERT_NE(gmtime_r(&seconds, &day), nullptr);
    char expected[16];
    std::strftime(expected, sizeof expected, "%b %e %Y", &day);
    EXPECT_STREQ(m->image->build_date, expected);
  }
}

TEST(Modules, Jvvercn1WritesExactly208Bytes) {
  hk::session session(vektest::module_session_options());
  for (const module_case &c : modules) {
    hk::loaded_module *m = session.load_module(c.name, nullptr);
    ASSERT_NE(m, nullptr);
    std::vector<unsigned char> out(300, 0x5A);
    m->version(out.data());
    EXPECT_EQ(std::memcmp(out.data(), m->version_words.data(), 208), 0) << c.name;
    for (size_t i = 208; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A) << c.name << " byte " << i;
  }
}

TEST(Modules, ClassModulesAnswerUnknownClassesWithTheirInserts) {
  hk::session session(vektest::module_session_options());
  struct Case {
    const char *module, *family, *klass, *code;
  };
  const std::vector<Case> cases = {
      {"vekpanes", "nosuch", "thing", "VEKQEL  "},
      {"vekplot", "nosuch", "thing", "VEKPLOT "},
      {"vekrun", "nosuch", "thing", "VEKRUN  "},
  };
  for (const Case &c : cases) {
    hk::loaded_module *m = session.load_module(c.module, nullptr);
    ASSERT_NE(m, nullptr);
    vek::class_request request{};
    request.family_name = c.family;
    request.family_name_length = static_cast<int32_t>(std::strlen(c.family));
    request.class_name = c.klass;
    request.class_name_length = static_cast<int32_t>(std::strlen(c.klass));
    void *cell = &request;
    session.inserts().clear();
    EXPECT_EQ(m->request_handler()(1, &cell), vek::status_unknown_class) << c.module;
    EXPECT_EQ(session.inserts().peek(), (std::vector<std::string>{c.klass, c.code})) << c.module;
  }
}

TEST(Vekhost, InfoShowsEveryModule) {
  auto r = vektest::run_vekhost({"info", "vekrun", "vekpanes", "vekplot", "vektree"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  for (const module_case &c : modules) EXPECT_NE(r.out.find(std::string(c.name) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("command entry"), std::string::npos);
  EXPECT_NE(r.out.find("VERCON_IMAGE_DESCRIPTION="), std::string::npos);
}

TEST(Vekhost, InfoOfAModuleThatCannotBeLoadedIsAUsageError) {
  for (const char *bad : {"nosuch", "../vekrun", "VEKRUN"}) {
    auto r = vektest::run_vekhost({"info", bad});
    EXPECT_EQ(r.exit_status, 2) << bad;
    EXPECT_NE(r.err.find("vekhost info:"), std::string::npos) << bad;
  }
}

TEST(Vekhost, ExplorerPrintsTheWordsItReceived) {
  struct Case {
    std::string command, out;
  };
  const std::vector<Case> cases = {
      {"open 'My Report' x", "[open]\n[My Report]\n[x]\n"},
      {"a   b   c", "[a]\n[b]\n[c]\n[   ]\n"},
      {"lonely", "[lonely]\n"},
  };
  for (const Case &c : cases) {
    auto r = vektest::run_vekhost({"explorer", c.command});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.command;
  }
}

TEST(Vekhost, ExplorerRefusesMoreWordsThanItsListHolds) {
  std::string fits = "w", too_many = "w";
  for (int i = 1; i < 43; ++i) fits += " w";
  too_many = fits + " w";
  auto ok = vektest::run_vekhost({"explorer", fits});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
  auto refused = vektest::run_vekhost({"explorer", too_many});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.out.find("[w]"), std::string::npos);
  EXPECT_NE(refused.out.find("ERROR:"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("44"), std::string::npos) << refused.out;
}

TEST(Vekhost, EveryCommandHasHelp) {
  auto overview = vektest::run_vekhost({"--help"});
  EXPECT_EQ(overview.exit_status, 0);
  /* Every command the overview lists, "  NAME   what it does", describes
   * itself. */
  std::istringstream lines(overview.out);
  std::vector<std::string> commands;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
    commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(commands,
            (std::vector<std::string>{"info", "run", "tagset", "luac", "explorer", "layout", "graph"}));
  for (const std::string &command : commands) {
    auto r = vektest::run_vekhost({command, "--help"});
    EXPECT_EQ(r.exit_status, 0) << command;
    EXPECT_EQ(r.out.rfind("usage: vekhost " + command + " ", 0), 0u) << command;
  }
  auto unknown = vektest::run_vekhost({"frobnicate"});
  EXPECT_EQ(unknown.exit_status, 2);
}

}  // namespace

namespace {

TEST(ClassManager, AClassNoModuleDefinesIsNamedInTheFailure) {
  hk::session session(vektest::module_session_options());
  ASSERT_NE(session.load_module("vekrun", nullptr), nullptr);
  ASSERT_NE(session.load_module("vekpanes", nullptr), nullptr);
  vek::host_arg_item items[3] = {vek::item_text(vek::attr_family, "qel"),
                                 vek::item_text(vek::attr_class, "nosuch"),
                                 vek::item_object(vek::attr_out, nullptr)};
  EXPECT_EQ(vek::kernel_call_method(session.class_manager(), nullptr, vek::method_create_object, 3,
                                    items),
            vek::status_unknown_class);
  /* The last module asked says why. */
  EXPECT_EQ(session.inserts().peek(), (std::vector<std::string>{"nosuch", "VEKQEL  "}));
  EXPECT_EQ(items[2].value.ptr, nullptr);
}

}  // namespace
