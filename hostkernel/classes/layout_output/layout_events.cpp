/*
 * Turns an event file into a list of pages and a list of recorded entries. The reading loop hands
 * each parsed line to a reader that is either inside an entry or outside all of them, and that
 * state decides which events are accepted. Page settings gather in one running page, which is
 * copied out whenever a page ends. Entries keep only byte offsets and a first line number, not
 * their events. The caller's result is filled in only after the closing check has passed.
 */
#include "hostkernel/classes/layout_output/layout_events.h"

#include "hostkernel/classes/file_lines.h"
#include "hostkernel/event_file.h"
#include "hostkernel/event_names.h"

namespace hk {

namespace {

// The pointer leads into event.vars, so it is good only until the event is parsed into again. With
// duplicates the first setting wins.
const event_value *variable(const output_event &event, const char *name) {
  int32_t slot = event_variable_index(name);
  for (const event_setting &v : event.vars)
    if (v.slot == slot) return &v.value;
  return nullptr;
}

// An absent optional variable counts as success and leaves *out as it was, which is how an entry
// without a label keeps an empty one.
bool text_variable(const output_event &event, const char *name, std::string *out,
                   std::string *error, bool required) {
  const event_value *v = variable(event, name);
  if (v == nullptr) {
    if (required) *error = "\"" + event.name + "\" needs the variable \"" + name + "\"";
    return !required;
  }
  if (!std::holds_alternative<std::string>(*v)) {
    *error = "the variable \"" + std::string(name) + "\" of \"" + event.name + "\" must be a text";
    return false;
  }
  *out = std::get<std::string>(*v);
  return true;
}

// length counts the characters of the current element: "A.B" runs 1, 0, 1 and passes, "A..B" fails
// at the second separator, and "A." fails after the loop.
bool entry_path(std::string_view path, std::string *error) {
  if (path.empty()) {
    *error = "an entry's path is empty";
    return false;
  }
  size_t length = 0;
  for (char c : path) {
    bool separator = c == '.' || c == '\\';
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == ' ';
    if (!separator && !plain) {
      *error = std::string("an entry's path holds '") + c +
               "': letters, digits, '_' and blanks, separated by '.' or '\\'";
      return false;
    }
    if (separator && length == 0) {
      *error = "an entry's path has an empty element";
      return false;
    }
    length = separator ? 0 : length + 1;
  }
  if (length == 0) {
    *error = "an entry's path ends in a separator";
    return false;
  }
  return true;
}

class layout_reader {
 public:
  explicit layout_reader(layout_event_file *out) : out_(out) {}

  // offset and after bound the line: an entry's bytes run from the after of its start line to the
  // offset of its end line.
  bool line(const output_event &e, uint64_t offset, uint64_t after, int64_t number,
            std::string *error) {
    last_was_page_ = false;
    if (e.kind != line_kind::event) {
      *error = std::string("a \"") + line_kind_key(e.kind) + "\" line has no place in a layout's event file";
      return false;
    }
    // Inside an entry only "output" matters; other events are passed over unchecked, though the
    // line kind was still tested above.
    if (open_) {
      if (e.name == "output") return output(e, offset, after, number, error);
      return true;
    }
    if (e.name == "system_title") return title(e, page_.titles, next_title_, error);
    if (e.name == "system_footer") return title(e, page_.footnotes, next_footnote_, error);
    if (e.name == "byline") {
      std::string value;
      if (!text_variable(e, "value", &value, error, true)) return false;
      page_.byline = value;
      return true;
    }
    if (e.name == "output") return output(e, offset, after, number, error);
    if (e.name == "page") {
      end_page();
      last_was_page_ = true;
      return true;
    }
    *error = "the event \"" + e.name + "\" is outside every entry (\"output\" with state start)";
    return false;
  }

  bool finish(std::string *error) {
    if (open_) {
      *error = "the entry " + entry_.path + " opened on line " +
               std::to_string(entry_.first_line - 1) + " is not closed";
      return false;
    }
    // A final "page" event has already ended the last page, so no extra one is added; a file
    // without events still yields one page.
    if (!last_was_page_ || out_->pages.empty()) end_page();
    return true;
  }

 private:
  bool title(const output_event &e, std::array<std::optional<std::string>, layout_title_count> &slots,
             int32_t &next, std::string *error) {
    std::string value;
    if (!text_variable(e, "value", &value, error, true)) return false;
    // Without an index the slot after the last one set is used: after index 3 comes 4, and after
    // 10 comes 11, which the range check refuses.
    int32_t index = next + 1;
    if (const event_value *i = variable(e, "index")) {
      if (!std::holds_alternative<int32_t>(*i)) {
        *error = "the index of \"" + e.name + "\" must be an integer";
        return false;
      }
      index = std::get<int32_t>(*i);
    }
    if (index < 1 || index > layout_title_count) {
      *error = "\"" + e.name + "\" takes the index 1 to 10, not " + std::to_string(index);
      return false;
    }
    slots[static_cast<size_t>(index - 1)] = value;
    next = index;
    return true;
  }

  bool output(const output_event &e, uint64_t offset, uint64_t after, int64_t number,
              std::string *error) {
    std::string state;
    if (!text_variable(e, "state", &state, error, true)) return false;
    if (state == "start") {
      if (open_) {
        *error = "an entry opens inside the entry " + entry_.path;
        return false;
      }
      entry_ = document_entry{};
      if (!text_variable(e, "path", &entry_.path, error, true) ||
          !text_variable(e, "label", &entry_.label, error, false) ||
          !entry_path(entry_.path, error))
        return false;
      // first_line is the line after the opening one, hence the 1 subtracted in the unclosed entry
      // message.
      entry_.offset = after;
      entry_.first_line = number + 1;
      open_ = true;
      return true;
    }
    if (state == "end") {
      if (!open_) {
        *error = "\"output\" with state end closes no entry";
        return false;
      }
      entry_.end = offset;
      out_->entries.push_back(std::move(entry_));
      open_ = false;
      return true;
    }
    *error = "\"output\" takes the state start or end, not \"" + state + "\"";
    return false;
  }

  void end_page() {
    // A copy is stored and page_ is kept, so titles, footnotes and byline carry over; only the
    // implied numbering starts again.
    out_->pages.push_back(page_);
    next_title_ = next_footnote_ = 0;
  }

  layout_event_file *out_;
  layout_page page_;
  int32_t next_title_ = 0, next_footnote_ = 0;
  bool open_ = false;
  bool last_was_page_ = false;
  document_entry entry_;
};

}  // namespace

bool read_layout_events(const std::string &path, layout_event_file *out, int64_t *line,
                        std::string *error) {
  *line = 0;
  file_lines lines;
  if (!lines.open(path, error)) return false;
  layout_event_file file;
  layout_reader reader(&file);
  std::string_view text;
  uint64_t offset = 0, after = 0;
  output_event event;
  int64_t number = 0;
  while (lines.next(&text, &offset, &after)) {
    *line = ++number;
    // Blank lines are skipped after being counted, so reported numbers match the file.
    if (blank_line(text)) continue;
    if (!parse_event_line(text, &event, error)) return false;
    if (!reader.line(event, offset, after, number, error)) return false;
  }
  // The loop ends alike at the end of the file and on a read error; the error belongs to the line
  // after the last one delivered.
  if (lines.failed()) {
    *line = number + 1;
    *error = lines.error();
    return false;
  }
  *line = number;
  if (!reader.finish(error)) return false;
  *out = std::move(file);
  return true;
}

}  // namespace hk
