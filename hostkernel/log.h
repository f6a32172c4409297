/*
 * The host log.  Every line is kept as a structured record (catalogue,
 * number, inserts, text) so that tests read what was logged as data; lines
 * also go to a sink (standard output for vekhost) as they end.
 */
#ifndef VEK_HOSTKERNEL_LOG_H
#define VEK_HOSTKERNEL_LOG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

struct log_record {
  int catalogue = 0;              /* 0 for text that no catalogue gave */
  int number = 0;
  std::vector<std::string> inserts;
  std::string text;               /* the line as written */
  int32_t status = 0;             /* the status a line reports, 0 for none */
  int level = 0;                  /* the level a format's %Nz gave the line */
};

class log {
 public:
  explicit log(std::FILE *sink = nullptr) : sink_(sink) {}

  /* Appends a piece to the open line (opening one when none is open). */
  void put(const std::string &piece);
  /* Ends the open line, if any; an empty open line is written as such. */
  void end_line();
  /* Writes a whole line, ending any open line first. */
  void line(const std::string &text, int catalogue = 0, int number = 0,
            std::vector<std::string> inserts = {});
  void line(log_record record);
  /* Writes each line of text as a line of its own at a level; a last new
   * line only ends the last line. */
  void lines(std::string_view text, int level);
  /* Writes the sink's buffered output. */
  void flush();

  bool line_open() const { return open_; }
  const std::vector<log_record> &records() const { return records_; }
  /* Every line, joined with new lines (with the open line last). */
  std::string text() const;
  void clear();
  void set_sink(std::FILE *sink) { sink_ = sink; }

 private:
  void emit(log_record record);

  std::FILE *sink_;
  std::vector<log_record> records_;
  std::string pending_;
  bool open_ = false;
};

}  // namespace hk

#endif
