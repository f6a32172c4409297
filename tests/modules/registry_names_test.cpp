/*
 * The id/name registry names every id that a class of the session installs
 * as a method or answers as an attribute, the module classes' and the
 * stand-in's own alike, and every item id the tagset sends to the output
 * layer: a script reaches them by name through xob.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/names.h"
#include "hostkernel/objects.h"
#include "tests/modules/module_fixture.h"

namespace {

TEST(RegistryNames, EveryInstalledMethodAndAnsweredAttributeHasItsName) {
  hk::session s(vektest::module_session_options());
  std::string error;
  ASSERT_NE(s.load_module("vekrun", &error), nullptr) << error;
  /* The classes vekrun answers are defined when first asked for. */
  const std::pair<const char *, const char *> offered[] = {
      {"qel", "lua"}, {"qel", "luac"}, {"qel", "luatagset"}, {"script", "event"}};
  for (const auto &[family, klass] : offered) {
    hk::host_class *found = nullptr;
    ASSERT_EQ(hk::resolve_class_named(s, family, klass, &found), vek::status_ok) << klass;
  }
  size_t walked = 0;
  for (const auto &c : s.objects().classes()) {
    for (const auto &entry : c->hash_entries) {
      ++walked;
      EXPECT_FALSE(hk::id_name(entry->id).empty())
          << c->full_name() << " installs method " << entry->id << ", which has no name";
      if (!hk::id_name(entry->id).empty()) {
        EXPECT_EQ(hk::name_id(hk::id_name(entry->id)), static_cast<int32_t>(entry->id));
      }
    }
    for (const auto &[id, slot] : c->attributes)
      EXPECT_FALSE(hk::id_name(id).empty())
          << c->full_name() << " answers attribute " << id << ", which has no name";
  }
  EXPECT_GT(walked, 50u);
}

TEST(RegistryNames, TheItemsTheTagsetSendsAreNamed) {
  /* Style pushes, triggers, script calls, new output files and the
   * collections the tagset keeps. */
  const uint32_t sent[] = {
      vek::attr_style,        vek::attr_style_flag,    vek::attr_event_output,
      vek::attr_style_items,  vek::attr_event_options, vek::attr_event_name,
      vek::attr_event_empty,  vek::attr_event_state,   vek::attr_event_source,
      vek::attr_global_value, vek::attr_assoc_value,   vek::attr_result_list,
      vek::attr_release_mode, vek::attr_path,          vek::attr_content_type,
      vek::attr_stream_kind,  132,                     2343,
      784,                    791,                     1993,
      164,
  };
  for (uint32_t id : sent) EXPECT_FALSE(hk::id_name(id).empty()) << "item " << id << " has no name";
}

}  // namespace
