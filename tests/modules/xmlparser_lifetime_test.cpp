/*
 * What parsers and streams hold, in a session of the real vekrun: left
 * open by a script, they are released when the script object ends (QEL.LUA
 * and QEL.LUAXML alike), streams closed once, nothing left live; the
 * XML-enabled object releases only the extension it loaded.
 */
#include <string>

#include "host/xml.h"
#include "hostkernel/callbacks.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/journal.h"
#include "hostkernel/services/xml/xml_extension.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

class xmlparser_lifetime_test : public script_test {
 protected:
  size_t live_extensions() { return session().handle_objects().extensions.live(); }
  size_t live_journals() { return session().handle_objects().journals.live_journals(); }

  /* Log lines since mark holding text. */
  int count_lines(size_t mark, const std::string &text) {
    int n = 0;
    for (const hk::log_record &r : log_since(mark))
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

constexpr char left_open[] =
    "local s = xmlparser.newstream({__name = 'kept'}, function() end,\n"
    "  function() print('closed kept') end,\n"
    "  function() return nil end)\n"
    "held = xmlparser.create({elem_start = function() end}, {stream = s})\n"
    "assert(held:parse('<a>', true))\n"
    "local never = xmlparser.newstream({}, function() end, function() print('closed never') end,\n"
    "  function() end)\n"
    "for i = 1, 3 do xmlparser.create({char_data = true}) end\n"
    "collectgarbage()\n";

TEST_F(xmlparser_lifetime_test, WhatAScriptLeavesOpenIsReleasedWhenTheObjectEnds) {
  for (const char *klass : {"lua", "luaxml"}) {
    SCOPED_TRACE(klass);
    write_script("leftopen", left_open);
    assign_script_folder();
    size_t callbacks = hk::live_callbacks();
    size_t journals = live_journals();
    void *object = create(nullptr, "qel", klass);
    ASSERT_NE(object, nullptr);
    size_t mark = log_mark();
    ASSERT_EQ(run(object, "leftopen"), vek::status_ok);
    EXPECT_EQ(live_extensions(), 1u);
    EXPECT_GE(hk::live_xml_instances(), 1u);
    end(object);
    EXPECT_EQ(hk::live_xml_instances(), 0u);
    EXPECT_EQ(live_extensions(), 0u);
    EXPECT_EQ(hk::live_callbacks(), callbacks);
    EXPECT_EQ(live_journals(), journals);
    EXPECT_EQ(count_lines(mark, "closed kept"), 1);
    EXPECT_EQ(count_lines(mark, "closed never"), 1);
    EXPECT_EQ(count_lines(mark, "released twice"), 0);
  }
}

TEST_F(xmlparser_lifetime_test, TheXmlObjectLoadsTheExtensionOnceForItsParsers) {
  write_script("shared", "local a = xmlparser.create({}) local b = xmlparser.create({})\n"
                         "a:close() b:close()\n"
                         "assert(xmlparser.create({}):parse('<x/>'))\n");
  assign_script_folder();
  void *object = create(nullptr, "qel", "luaxml");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(live_extensions(), 1u);
  size_t mark = log_mark();
  ASSERT_EQ(run(object, "shared"), vek::status_ok);
  EXPECT_EQ(live_extensions(), 1u);
  end(object);
  EXPECT_EQ(live_extensions(), 0u);
  EXPECT_EQ(count_lines(mark, "released twice"), 0);
}

TEST_F(xmlparser_lifetime_test, ASecondReleaseOfAnExtensionIsLoggedAndDoesNothing) {
  auto load = reinterpret_cast<vek::handle_load_extension_fn>(
      static_cast<void **>(session().host_handle())[vek::handle_load_extension]);
  void *extension = load(session().host_handle(), u"JVEXML", 6, nullptr);
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(load(session().host_handle(), u"jvexmlx", 7, nullptr), nullptr);
  EXPECT_EQ(live_extensions(), 1u);
  size_t mark = log_mark();
  vek::interface_call<void>(extension, vek::xml_ext_release);
  EXPECT_EQ(live_extensions(), 0u);
  vek::interface_call<void>(extension, vek::xml_ext_release);
  EXPECT_EQ(count_lines(mark, "released twice"), 1);
}

}  // namespace
}  // namespace vektest
