/*
 * The explorer's word splitter.  The input is a command, split as the
 * launcher splits it (a counted text in a block of exactly its length) and
 * as a NUL-terminated text.  Every word lies within the collapsed text;
 * splitting the split text again gives the same words (collapsing what is
 * collapsed changes nothing); a smaller room stores a prefix of the same
 * words and counts them all the same.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "explorer/command_words.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view command) {
  vekfuzz::fault("command words", what, "command", command);
}

struct split {
  int32_t count = 0;
  std::vector<std::string> words;
};

/* Splits a copy of command in a block of its own. */
split split_copy(std::string_view command, bool counted, int32_t capacity) {
  const size_t size = command.size() + (counted ? 0 : 1);
  auto text = std::make_unique<char[]>(size ? size : 1);
  if (!command.empty()) std::memcpy(text.get(), command.data(), command.size());
  if (!counted) text[command.size()] = '\0';
  const int32_t length = counted ? static_cast<int32_t>(command.size()) : -1;

  std::vector<vek::command_word> words(static_cast<size_t>(capacity));
  split s;
  s.count = vek::split_command_words(text.get(), length, words.data(), capacity);
  if (s.count < 0) fault("a negative word count", command);
  /* The text as collapsed: counted texts keep their length. */
  const size_t collapsed = counted ? command.size() : std::strlen(text.get());
  for (int32_t i = 0; i < std::min(s.count, capacity); ++i) {
    const vek::command_word &w = words[static_cast<size_t>(i)];
    if (w.length < 0 || w.text < text.get() ||
        w.text + w.length > text.get() + static_cast<ptrdiff_t>(collapsed))
      fault("a word lies outside the text", command);
    s.words.emplace_back(w.text, static_cast<size_t>(w.length));
  }

  /* The same again over the split text. */
  std::vector<vek::command_word> again(static_cast<size_t>(capacity));
  const int32_t count = vek::split_command_words(text.get(), counted ? length : static_cast<int32_t>(-1),
                                                 again.data(), capacity);
  if (count != s.count) fault("splitting the split text again counts other words", command);
  for (int32_t i = 0; i < std::min(count, capacity); ++i)
    if (std::string_view(again[static_cast<size_t>(i)].text, static_cast<size_t>(again[static_cast<size_t>(i)].length)) !=
        s.words[static_cast<size_t>(i)])
      fault("splitting the split text again gives other words", command);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  std::string_view command(reinterpret_cast<const char *>(data), size);
  for (bool counted : {true, false}) {
    std::string_view text = counted ? command : command.substr(0, command.find('\0'));
    const split full = split_copy(text, counted, vek::explorer_max_words);
    const split few = split_copy(text, counted, 2);
    if (few.count != full.count) fault("a smaller room counts other words", text);
    for (size_t i = 0; i < few.words.size(); ++i)
      if (few.words[i] != full.words[i]) fault("a smaller room stores other words", text);
  }
  return 0;
}
