/*
 * The entry selection text of entry lists built node by node, WHERE
 * expressions included; the replay code a document path gives; texts cut
 * between characters.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/services.h"
#include "hostkernel/session.h"
#include "layout/describe.h"
#include "layout/entry_selection.h"
#include "layout/node_append.h"
#include "layout/render_replay.h"
#include "layout/translate_chars.h"
#include "tests/support/module_session.h"

namespace vek {
namespace {

class selection_test : public ::testing::Test {
 protected:
  /* A pool's environment: its word 5 is the pool itself. */
  void *environment() { return &env_; }

  layout_node *append(layout_node **cell, int32_t kind) {
    layout_node *parent = *cell;
    EXPECT_EQ(node_append(cell, kind, environment()), status_ok);
    return parent ? last_child(parent) : *cell;
  }
  void add_path(layout_node *path, const std::string &text) {
    texts_.push_back(text);
    path->items[path->item_count++] =
        item_text(138, texts_.back().data(), static_cast<uint16_t>(texts_.back().size()));
  }

  vektest::module_session ms;
  void *env_[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, &ms.session().default_pool()};
  std::deque<std::string> texts_;
};

struct path_spec {
  std::string text;
  bool where = false;
  bool where_has_text = true;
};
struct entry_spec {
  std::vector<path_spec> paths;
  bool where = false;
};

int where_with_text, where_without_text;

bool has_text(void *expression, void *) { return expression == &where_with_text; }

TEST_F(selection_test, EntriesAndPathsAreBracketedOnceEach) {
  struct Case {
    std::vector<entry_spec> entries;
    std::string text;
  } cases[] = {
      {{{{{"Sales\\Tbl"}, {"Totals\\Summary"}}}, {{{"Sales.Tbl#2"}}}},
       "((( _path_ ? 'Sales.Tbl' ) | ( _path_ ? 'Totals.Summary' )) | ( _path_ ? 'Sales.Tbl#2' ))"},
      {{{{{"A\\B#2"}}}}, "(( _path_ ? 'A.B#2' ))"},
      {{{{{"a"}}, true}}, "((( _path_ ? 'a' )))"},
      {{{{{"a", true}}}}, "((( _path_ ? 'a' )))"},
      {{{{{"a", true, false}, {"b"}}}}, "(( _path_ ? 'b' ))"},
      {{{{{"a", true, false}}}, {{{"b"}}}}, "(( _path_ ? 'b' ))"},
      {{{{{"a", true}, {"b"}}, true}, {{{"c"}}}},
       "(((( _path_ ? 'a' )) | ( _path_ ? 'b' )) | ( _path_ ? 'c' ))"},
      {{{{{"o'k"}}}}, "(( _path_ ? 'o''k' ))"},
      {{{{{"a", true, false}}}}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    layout_node *list = nullptr;
    append(&list, node_entry_list);
    for (const entry_spec &e : c.entries) {
      layout_node *selection = append(&list, node_selection);
      if (e.where) {
        selection->where = &where_with_text;
        selection->flags |= node_flag_where;
      }
      for (const path_spec &p : e.paths) {
        layout_node *path = append(&selection, node_path);
        add_path(path, p.text);
        if (p.where) {
          path->where = p.where_has_text ? &where_with_text : &where_without_text;
          path->flags |= node_flag_where;
        }
      }
    }
    std::string text;
    ASSERT_TRUE(entry_selection_text(list, has_text, nullptr, &text));
    EXPECT_EQ(text, c.text);
    if (!text.empty()) {
      void *compiled = nullptr;
      EXPECT_EQ(host_path_expr_compile(text.data(), static_cast<int32_t>(text.size()), &compiled),
                status_ok);
    }
  }
}

TEST_F(selection_test, ASelectionThatDoesNotFitIsRefused) {
  layout_node *list = nullptr;
  append(&list, node_entry_list);
  for (int i = 0; i < 200; ++i) add_path(append(&list, node_selection), "");
  layout_node *selection = list->first_child;
  for (int i = 0; i < 200; ++i) {
    add_path(append(&selection, node_path), std::string(250, 'p'));
    selection = selection->next;
  }
  std::string text;
  EXPECT_FALSE(entry_selection_text(list, has_text, nullptr, &text));
}

TEST(LayoutReplayCode, IsBuiltOnlyForANameAndAPathTheManagerTakes) {
  struct Case {
    std::string name, path;
    bool built;
  } cases[] = {
      {"reports.doc", "Sales\\Tbl", true}, {"work", "", true}, {"d", "'My ''x'''.T#3", true},
      {"a;b", "x", false},                 {"a.b.c", "x", false}, {"", "x", false},
      {"d", "a;b'c", false},               {"d", "a#1.b", false}, {"d", "'open", false},
      {"d", "a.", false},                  {"d", "a b", false},   {std::string(240, 'n'), "x", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name + " " + c.path);
    std::string code, reason;
    EXPECT_EQ(build_replay_code(c.name, c.path, &code, &reason), c.built) << reason;
    if (c.built) {
      EXPECT_EQ(code, "PROC DOCUMENT name=" + c.name + "; REPLAY \\" + c.path + ";run;quit;");
    }
  }
}

TEST(DescribeTexts, AreCutBetweenCharacters) {
  struct Case {
    std::string text;
    size_t limit;
    std::string cut;
  } cases[] = {
      {"abc", 5, "abc"},     {"abcdef", 4, "abcd"},   {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"}, {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
  };
  for (const Case &c : cases) EXPECT_EQ(cut_at_character(c.text, c.limit), c.cut) << c.text;
  char text[] = "a\\b\\c";
  translate_chars(text, 5, ".", "\\", 1);
  EXPECT_STREQ(text, "a.b.c");
}

}  // namespace
}  // namespace vek
