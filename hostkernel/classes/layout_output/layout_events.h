/*
 * Event files for layouts: the JSON Lines of vekhost tagset, read as a
 * document and its pages.
 *
 *   {"event": "system_title", "vars": {"value": TEXT, "index": N}}
 *   {"event": "system_footer", "vars": {"value": TEXT, "index": N}}
 *       set _titleN_ or _footnoteN_ (N 1 to 10; without an index the one
 *       after the last set since the page began, from 1); they stay set
 *       for later pages until set again
 *   {"event": "byline", "vars": {"value": TEXT}}   sets _byline_
 *   {"event": "output", "vars": {"state": "start", "path": PATH, "label": L}}
 *   {"event": "output", "vars": {"state": "end"}}
 *       open and close a recorded entry of the document: the events
 *       between are the entry's (any events; they are read back when the
 *       entry is replayed)
 *   {"event": "page"}   ends a page; the end of the file ends the last
 *
 * PATH is elements of letters, digits, "_" and blanks separated by "." or
 * "\".  Any other event outside an entry, and the lines of the other kinds
 * (options to merge, BY variables, stream pushes, event objects, asks),
 * are errors that name their line.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_LAYOUT_EVENTS_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_LAYOUT_EVENTS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostkernel/classes/document_store.h"

namespace hk {

constexpr int32_t layout_title_count = 10;

struct layout_page {
  std::array<std::optional<std::string>, layout_title_count> titles, footnotes;
  std::optional<std::string> byline;
};

struct layout_event_file {
  std::vector<layout_page> pages;
  std::vector<document_entry> entries;
};

/* Reads path; false with the line number (0 when the file cannot be read)
 * and what is wrong. */
bool read_layout_events(const std::string &path, layout_event_file *out, int64_t *line,
                        std::string *error);

}  // namespace hk

#endif
