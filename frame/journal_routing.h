/*
 * Routing a host journal into the session log, and the two helpers that
 * call a journal's message and status operations.
 */
#ifndef VEK_FRAME_JOURNAL_ROUTING_H
#define VEK_FRAME_JOURNAL_ROUTING_H

#include <cstdint>

#include "host/journal.h"
#include "host/status.h"

namespace vek {

/* UTF-16 units of a journal text converted and written at a time. */
constexpr int64_t journal_chunk_units = 8180;
/* Bytes of a byte message written at a time. */
constexpr uint64_t journal_byte_piece = 999;

/*
 * Writes every message the journal holds to the log of target (0: the
 * session's), converted to the session encoding.  flags: sink_flag_*.
 * Returns 0, or status_sink_refused when the journal does not take the
 * sink (the journal is then left as it was).
 */
status_t journal_dump_to_log(void *target, void *journal, uint32_t flags);

/* The sink's writers, called by the journal.  Both return 0. */
status_t journal_sink_write_text(journal_sink *sink, const char16_t *text, int64_t length,
                                 int32_t kind);
status_t journal_sink_write_bytes(journal_sink *sink, const char *bytes, uint64_t length);

/* Journal slot 6: (journal, status, buffer, capacity, length out, ...);
 * the text comes back as UTF-16. */
status_t kernel_journal_message_text(void *journal, status_t status, ...);

/* Journal slot 7: records status with severity (1 or 4), then the further
 * arguments. */
status_t kernel_journal_add_status(void *journal, int32_t severity, status_t status, ...);

}  // namespace vek

#endif
