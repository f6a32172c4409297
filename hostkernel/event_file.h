/*
 * Event files: JSON Lines, one output event per line, for example
 *
 *   {"event": "table", "vars": {"state": "start", "name": "t1"},
 *    "options": {"background": "#ffffff"}, "style": "table"}
 *
 * "event" (a string) is required; "vars" maps event-variable names, and
 * "options" option names, to values; "style" names a style element.  An
 * integer becomes an integer item, any other number a double, a boolean a
 * boolean and a string a text; null leaves the variable unset.  Lines that
 * hold only white space are skipped.  Anything else is an error that names
 * what is wrong; the reader reports the line it found it on.
 */
#ifndef VEK_HOSTKERNEL_EVENT_FILE_H
#define VEK_HOSTKERNEL_EVENT_FILE_H

#include <cstdint>
#include <fstream>
#include <vector>
#include <string>
#include <string_view>

#include "hostkernel/output_event.h"

namespace hk {

/* Longest line an event file may hold, and longest text in an event. */
constexpr size_t event_line_limit = size_t{1} << 24;
constexpr size_t event_text_limit = 65535;

/* Reads one line into event; false with a message when it is not an event. */
bool parse_event_line(std::string_view line, output_event *event, std::string *error);

/* The two ways parse_event_line reads a line.  The common form -- one
 * object of "event", "vars", "options" and "style", each at most once, with
 * strings free of escapes and only plain values in "vars" and "options" --
 * is read straight into event, reusing its storage; it returns false for
 * anything else, leaving event unspecified.  Every other line, and every
 * bad one, goes through the full JSON reader, which says what is wrong. */
bool parse_simple_event_line(std::string_view line, output_event *event);
bool parse_event_line_fully(std::string_view line, output_event *event, std::string *error);

class event_file_reader {
 public:
  /* False with a message when the file cannot be opened. */
  bool open(const std::string &path, std::string *error);

  enum result { event_read, end_of_file, bad_line };
  /* The next event; for bad_line, error holds the message (without the
   * line number, which line() gives). */
  result next(output_event *event, std::string *error);

  /* The number of the line read last, from 1. */
  int64_t line() const { return line_; }

 private:
  /* Refills the buffer; false at the end of the file or on a read error. */
  bool fill();

  std::ifstream in_;
  std::vector<char> buffer_;   /* bytes read ahead, from next_ to end_ */
  size_t next_ = 0, end_ = 0;
  std::string text_;
  int64_t line_ = 0;
};

}  // namespace hk

#endif
