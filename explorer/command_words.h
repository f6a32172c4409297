/*
 * Splitting an explorer command into words.
 *
 * Runs of blanks are collapsed in place first.  The first word runs to the
 * first blank, quotes included.  Each further word either opens with a
 * single quote and runs to the next one (taken without its quotes; the next
 * word starts one byte after the closing quote), or runs to the next blank.
 * When no blank follows, or one follows at once, the rest of the text is the
 * last word.
 */
#ifndef VEK_EXPLORER_COMMAND_WORDS_H
#define VEK_EXPLORER_COMMAND_WORDS_H

#include <cstdint>

namespace vek {

struct command_word {
  const char *text;
  int32_t length;
};

/* Words the explorer's item list has room for. */
constexpr int32_t explorer_max_words = 43;

/*
 * Splits text (changed in place) into at most capacity words; returns the
 * number of words the text holds, which may exceed capacity (the words past
 * it are not stored).
 */
int32_t split_command_words(char *text, int32_t length, command_word *words, int32_t capacity);

}  // namespace vek

#endif
