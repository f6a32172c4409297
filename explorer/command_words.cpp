/*
 * Cuts a command into words that point into the caller's own buffer, so they stay valid only as
 * long as that text does. Blank runs are collapsed first, then one pass hands the words to a sink
 * that counts all of them but stores only those that fit.
 */
#include "explorer/command_words.h"

#include "frame/kernel_text.h"

namespace vek {

namespace {

struct word_sink {
  command_word *words;
  int32_t capacity;
  int32_t count = 0;

  void add(const char *text, int32_t length) {
    if (count < capacity) words[count] = {text, length};
    ++count;
  }
};

}  // namespace

int32_t split_command_words(char *text, int32_t length, command_word *words, int32_t capacity) {
  word_sink sink{words, capacity};
  int32_t n = collapse_char_runs(text, length, ' ');
  int32_t blank = kernel_scan_byte(text, n, ' ');
  if (blank < 0) {
    // Empty text still yields one word, of length 0.
    sink.add(text, n > 0 ? n : 0);
    return sink.count;
  }
  sink.add(text, blank);

  int32_t pos = blank + 1;
  while (pos < n) {
    char *rest = text + pos;
    int32_t rest_length = n - pos;
    if (rest[0] == '\'') {
      int32_t close = kernel_scan_byte(rest + 1, rest_length - 1, '\'');
      if (close < 0) {
        sink.add(rest + 1, rest_length - 1);
        break;
      }
      sink.add(rest + 1, close);
      // For 'ab' cd, close is 2 and pos moves 5, onto the c.
      pos += close + 3; /* opening quote, the word, closing quote, one byte */
      continue;
    }
    int32_t next_blank = kernel_scan_byte(rest, rest_length, ' ');
    if (next_blank <= 0) {
      sink.add(rest, rest_length);
      break;
    }
    sink.add(rest, next_blank);
    pos += next_blank + 1;
  }
  return sink.count;
}

}  // namespace vek
