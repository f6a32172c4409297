/*
 * Splitting explorer commands into words.
 */
#include "explorer/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct split_result {
  std::string text;                /* the text after collapsing */
  std::vector<std::string> words;
  int32_t count;
};

split_result split(std::string text) {
  vek::command_word words[vek::explorer_max_words];
  int32_t n = vek::split_command_words(text.data(), static_cast<int32_t>(text.size()), words,
                                       vek::explorer_max_words);
  split_result r{text, {}, n};
  for (int32_t i = 0; i < n && i < vek::explorer_max_words; ++i)
    r.words.emplace_back(words[i].text, words[i].length);
  return r;
}

TEST(CommandWords, SplitsAsTheExplorerExpects) {
  struct Case {
    std::string text, collapsed;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"open 'My Report' x", "open 'My Report' x", {"open", "My Report", "x"}},
      {"a  b", "a b ", {"a", "b"}},
      {"single", "single", {"single"}},
      {"'quoted' first", "'quoted' first", {"'quoted'", "first"}},
      {"cmd 'never closed", "cmd 'never closed", {"cmd", "never closed"}},
      {"a   b   c", "a b c    ", {"a", "b", "c", "   "}},
      {"x 'a b'", "x 'a b'", {"x", "a b"}},
      /* The byte after a closing quote is skipped, whatever it is. */
      {"x 'a'y z", "x 'a'y z", {"x", "a", " z"}},
      {"", "", {""}},
  };
  for (const Case &c : cases) {
    split_result r = split(c.text);
    EXPECT_EQ(r.text, c.collapsed) << c.text;
    EXPECT_EQ(r.words, c.words) << c.text;
  }
}

TEST(CommandWords, CountsWordsBeyondTheCapacity) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "w ";
  text += "end";
  split_result r = split(text);
  EXPECT_EQ(r.count, 51);
  EXPECT_EQ(r.words.size(), static_cast<size_t>(vek::explorer_max_words));
}

}  // namespace
