/*
 * The document store: documents of recorded entries, each entry a path,
 * a label and the lines of an event file that hold its events.  The
 * events stay in the file; replaying an entry reads them back by offset,
 * so a document costs the same memory however many events it holds.
 *
 * The document manager replays into the replay sink of the output object
 * of the current output-delivery context, when that object has one.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_DOCUMENT_STORE_H
#define VEK_HOSTKERNEL_CLASSES_DOCUMENT_STORE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "hostkernel/classes/replay_code.h"
#include "hostkernel/output_event.h"

namespace hk {

class session;

constexpr vek::status_t status_replay_code_refused = vek::status_code(0x800010A6u);
constexpr vek::status_t status_no_such_document = vek::status_code(0x800010A7u);
constexpr vek::status_t status_replay_read_failed = vek::status_code(0x800010A8u);

struct document_entry {
  std::string path;                  /* as recorded */
  std::string label;
  uint64_t offset = 0;               /* the first event line's byte offset */
  uint64_t end = 0;                  /* just past the last event line */
  int64_t first_line = 0;            /* that line's number, from 1 */
};

struct stored_document {
  std::string name;
  std::string file;                  /* the event file the entries' lines are in */
  std::vector<document_entry> entries;
};

/* Adds a document, replacing one of the same name (names compare without
 * regard to case). */
void store_document(session &s, stored_document document);
const stored_document *find_document(session &s, std::string_view name);

/* Whether an entry's recorded path is the requested one: element by
 * element, "." and "\" alike, without regard to case; no elements select
 * every entry. */
bool entry_path_matches(const replay_request &request, std::string_view path);

/* What receives a replay: the call itself, then each event of each entry. */
class replay_sink {
 public:
  virtual ~replay_sink() = default;
  virtual void replay_call(uint32_t method, int32_t count, const vek::host_arg_item *items) = 0;
  virtual vek::status_t replayed(const document_entry &entry, const output_event &event) = 0;
};

void set_replay_sink(session &s, void *output_object, replay_sink *sink);
replay_sink *replay_sink_of(session &s, void *output_object);

/* Replays the entries the request selects, in order, into the sink; a
 * line that cannot be read back or a failing event stops it. */
vek::status_t replay_document(session &s, const stored_document &document,
                              const replay_request &request, replay_sink &sink);

}  // namespace hk

#endif
