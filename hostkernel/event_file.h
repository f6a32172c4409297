/*
 * Event files: JSON Lines, one object per line.  Most lines are output
 * events, for example
 *
 *   {"event": "table", "vars": {"state": "start", "name": "t1"},
 *    "options": {"background": "#ffffff"}, "style": "table"}
 *
 * "event" (a string) names the event; "vars" maps event-variable names, and
 * "options" option names, to values; "style" names a style element.  An
 * integer becomes an integer item, any other number a double, a boolean a
 * boolean and a string a text; null leaves the variable unset.
 *
 * The other lines hand the tagset something, each by its one key:
 *   {"merge_options": {"NAME": VALUE, ...}}  options to merge
 *   {"by": {"NAME": VALUE, ...}}             BY variables
 *                                            (values: strings and numbers)
 *   {"push_stream": KIND}, {"detach_stream": KIND}
 *                                            a stream kind by name or number
 *   {"event_object": "NAME", "ask": [...]}   an event object, and
 *                                            attributes to ask it for
 *   {"ask": ["NAME", ...]}                   attributes to ask the tagset for
 * Names and values keep the order they are written in.
 *
 * Lines that hold only white space are skipped.  Anything else is an error
 * that names what is wrong; the reader reports the line it found it on.
 */
#ifndef VEK_HOSTKERNEL_EVENT_FILE_H
#define VEK_HOSTKERNEL_EVENT_FILE_H

#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include "hostkernel/output_event.h"

namespace hk {

/* Longest line an event file may hold, and longest text in an event. */
constexpr size_t event_line_limit = size_t{1} << 24;
constexpr size_t event_text_limit = 65535;
/* Longest attribute name "ask" takes: the tagset reads no more of one. */
constexpr size_t attribute_name_limit = 32;

/* Reads one line into event; false with a message when it is not an event. */
bool parse_event_line(std::string_view line, output_event *event, std::string *error);

/* The two ways parse_event_line reads a line.  The common form -- one
 * event object of "event", "vars", "options" and "style", each at most
 * once, with strings free of escapes and only plain values in "vars" and
 * "options" -- is read straight into event, reusing its storage; it
 * returns false for anything else, leaving event unspecified.  Every other
 * line, and every bad one, goes through the full JSON reader, which says
 * what is wrong.  The two agree on every line the first one reads. */
bool parse_simple_event_line(std::string_view line, output_event *event);
bool parse_event_line_fully(std::string_view line, output_event *event, std::string *error);

/* Whether a line reads as parse_event_line reads it, without keeping what
 * it holds: check_simple_event_line is the common form's reader storing
 * nothing (true exactly when parse_simple_event_line is); for any other
 * line check_event_line reads it fully into scratch. */
bool check_simple_event_line(std::string_view line);
bool check_event_line(std::string_view line, output_event *scratch, std::string *error);

class event_file_reader {
 public:
  event_file_reader() = default;
  ~event_file_reader();
  event_file_reader(const event_file_reader &) = delete;
  event_file_reader &operator=(const event_file_reader &) = delete;

  /* False with a message when the file cannot be opened. */
  bool open(const std::string &path, std::string *error);

  /* A regular file can be read twice: checked, then rewound and read.  A
   * pipe or a device cannot. */
  bool regular() const { return regular_; }
  /* Back to the first line; false with a message when that fails. */
  bool rewind(std::string *error);

  enum result { event_read, end_of_file, bad_line };
  /* The next line; for bad_line, error holds the message (without the
   * line number, which line() gives). */
  result next(output_event *event, std::string *error);
  /* The same, checking the line without keeping what it holds. */
  result check_next(std::string *error);

  /* The number of the line read last, from 1. */
  int64_t line() const { return line_; }

 private:
  /* Refills the buffer; false at the end of the file or on a read error. */
  bool fill();
  /* The next line that holds more than white space into line_text_. */
  result next_text(std::string *error);

  void close();

  int fd_ = -1;
  bool failed_ = false;        /* a read failed */
  std::vector<char> buffer_;   /* bytes read ahead, from next_ to end_ */
  size_t next_ = 0, end_ = 0;
  std::string text_;           /* a line gathered over blocks */
  std::string_view line_text_; /* the line: in buffer_ or in text_ */
  int64_t line_ = 0;
  bool regular_ = false;
  output_event scratch_;       /* what check_next reads lines into */
};

}  // namespace hk

#endif
