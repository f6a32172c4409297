/*
 * Keeps a session's recorded documents and replay sinks in one table, and plays a document's
 * entries back into a sink. replay_document picks entries with entry_path_matches, reads their
 * lines from the event file through file_lines, parses them and hands the events on. When reading
 * or parsing fails, the file and the reason go into the session's inserts; a status the sink fails
 * with is passed back as it is.
 */
#include "hostkernel/classes/document_store.h"

#include <strings.h>

#include <map>
#include <memory>

#include "hostkernel/classes/file_lines.h"
#include "hostkernel/event_file.h"
#include "hostkernel/session.h"
#include "hostkernel/session_tables.h"

namespace hk {

namespace {

struct store_table {
  std::vector<stored_document> documents;
  std::map<void *, replay_sink *> sinks;
};
// The address of this constant, not its value, is the key that finds the table in the session.
const char table_key = 0;

store_table &table(session &s) { return session_table<store_table>(s, &table_key); }

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void store_document(session &s, stored_document document) {
  for (stored_document &d : table(s).documents)
    if (same_nocase(d.name, document.name)) {
      d = std::move(document);
      return;
    }
  table(s).documents.push_back(std::move(document));
}

const stored_document *find_document(session &s, std::string_view name) {
  for (const stored_document &d : table(s).documents)
    if (same_nocase(d.name, name)) return &d;
  return nullptr;
}

bool entry_path_matches(const replay_request &request, std::string_view path) {
  if (request.elements.empty()) return true;
  size_t at = 0;
  for (size_t i = 0; i < request.elements.size(); ++i) {
    size_t stop = path.find_first_of(".\\", at);
    std::string_view element =
        path.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
    if (!same_nocase(element, request.elements[i])) return false;
    bool last = i + 1 == request.elements.size();
    // Path and request must end together. The request {"a", "b"} takes "A.b", but "a.b.c" fails
    // here at "b", where another separator follows, and "a" fails at its first element, where none
    // does.
    if (last != (stop == std::string_view::npos)) return false;
    at = stop + 1;
  }
  return true;
}

void set_replay_sink(session &s, void *output_object, replay_sink *sink) {
  if (sink == nullptr)
    table(s).sinks.erase(output_object);
  else
    table(s).sinks[output_object] = sink;
}

replay_sink *replay_sink_of(session &s, void *output_object) {
  auto &sinks = table(s).sinks;
  auto it = sinks.find(output_object);
  return it == sinks.end() ? nullptr : it->second;
}

vek::status_t replay_document(session &s, const stored_document &document,
                              const replay_request &request, replay_sink &sink) {
  int64_t matched = 0;
  output_event event;
  for (const document_entry &entry : document.entries) {
    if (!entry_path_matches(request, entry.path)) continue;
    // Counts matching entries, not entries of the document: number 2 replays just the second
    // match, and number 0 replays every match.
    if (request.number != 0 && ++matched != request.number) continue;
    file_lines lines;
    std::string error;
    if (!lines.open(document.file, &error, entry.offset, entry.end)) {
      s.inserts().set({document.file, error});
      return status_replay_read_failed;
    }
    std::string_view line;
    int64_t number = entry.first_line;
    for (; lines.next(&line); ++number) {
      // A skipped blank line still advances the number, so that a message names the line as the
      // file has it.
      if (blank_line(line)) continue;
      if (!parse_event_line(line, &event, &error)) {
        s.inserts().set({document.file + ":" + std::to_string(number), error});
        return status_replay_read_failed;
      }
      vek::status_t status = sink.replayed(entry, event);
      if (vek::status_failed(status)) return status;
    }
    if (lines.failed()) {
      s.inserts().set({document.file, lines.error()});
      return status_replay_read_failed;
    }
  }
  return vek::status_ok;
}

}  // namespace hk
