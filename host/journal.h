/*
 * Journals: host interface objects that collect messages (UTF-16 texts with
 * a kind, or byte texts) from host extensions and services, and hand them to
 * a sink that the caller installs.  Here are the journal's slots, the
 * signatures behind them, the record that asks the host handle for a
 * journal, and the sink record the journal writes through.
 */
#ifndef VEK_HOST_JOURNAL_H
#define VEK_HOST_JOURNAL_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* Slots of a journal (slot 2 releases it, as for every interface object). */
enum journal_slot : size_t {
  journal_release = 2,
  journal_write_to_sink = 3,     /* (journal) -> status */
  journal_message_text = 6,      /* journal_message_text_fn */
  journal_add_status = 7,        /* journal_add_status_fn */
  journal_holds_messages = 10,   /* (journal) -> byte, nonzero when it holds messages */
  journal_control = 11,          /* journal_control_fn */
  journal_slot_count = 12,
};

/* The text of the journal's message for a status, as UTF-16 into buffer
 * (capacity in units, a NUL after the text when it fits); the length in
 * units comes back in *length.  The list holds the caller's further
 * arguments. */
using journal_message_text_fn = status_t (*)(void *journal, int64_t status, char16_t *buffer,
                                             int64_t capacity, int32_t *length, va_list more);
/* Records a status with a severity (1 a note, 4 an error) as a message. */
using journal_add_status_fn = status_t (*)(void *journal, int64_t severity, int64_t status,
                                           va_list more);
using journal_write_fn = status_t (*)(void *journal);
using journal_holds_fn = uint8_t (*)(void *journal);
/* Control code journal_control_sink installs a sink (argument 3) or, with
 * 0, removes it; a nonzero result is a failure. */
using journal_control_fn = status_t (*)(void *journal, int64_t code, int64_t zero, void *sink,
                                        int64_t, int64_t, int64_t, int64_t, int64_t);
constexpr int64_t journal_control_sink = 0x20000;

/* Message kinds of a journal's texts: 0 and 1 plain, 2 a note, 3 a warning,
 * 4 and above an error. */
enum journal_kind : int32_t {
  journal_kind_plain = 0,
  journal_kind_info = 1,
  journal_kind_note = 2,
  journal_kind_warning = 3,
  journal_kind_error = 4,
};

/* The parameter record of the host handle's create-journal operation:
 * eleven words, the first the journal context (host_journal_context), the
 * rest zero. */
struct journal_parameters {
  void *context;
  uint64_t zero[10];
};
static_assert(sizeof(journal_parameters) == 88);

/* Host handle slot 5: (handle, parameters, 0, name) -> journal or null. */
using handle_create_journal_fn = void *(*)(void *handle, journal_parameters *parameters,
                                           void *zero, const char *name);

/*
 * The sink a journal writes through while it is installed.  The writers are
 * called by the journal with the sink first; the journal reads the tag and
 * the writers, the rest belongs to whoever built the sink.
 */
struct journal_sink;
using sink_write_text_fn = status_t (*)(journal_sink *sink, const char16_t *text, int64_t length,
                                        int32_t kind);
using sink_write_bytes_fn = status_t (*)(journal_sink *sink, const char *bytes, uint64_t length);
using sink_noop_fn = status_t (*)(journal_sink *sink);

struct journal_sink {
  char tag[4];                      /* 0: "nevo" */
  uint8_t zero0[12];
  sink_noop_fn noop1;               /* 16 */
  sink_noop_fn noop2;               /* 24 */
  uint8_t zero1[16];
  sink_write_bytes_fn write_bytes;  /* 48 */
  sink_write_text_fn write_text;    /* 56 */
  uint8_t zero2[40];
  void *target;                     /* 104: 0 or the environment whose log is meant */
  void *transcoder;                 /* 112: UTF-16 to the session encoding, or 0 */
  uint32_t flags;                   /* 120: sink_flag_* */
  uint32_t zero3;
  uint64_t encoding_size;           /* 128: 8 */
  int64_t encoding;                 /* 136: the session encoding id */
};
static_assert(sizeof(journal_sink) == 144);
static_assert(offsetof(journal_sink, noop1) == 16);
static_assert(offsetof(journal_sink, noop2) == 24);
static_assert(offsetof(journal_sink, write_bytes) == 48);
static_assert(offsetof(journal_sink, write_text) == 56);
static_assert(offsetof(journal_sink, target) == 104);
static_assert(offsetof(journal_sink, transcoder) == 112);
static_assert(offsetof(journal_sink, flags) == 120);
static_assert(offsetof(journal_sink, encoding_size) == 128);
static_assert(offsetof(journal_sink, encoding) == 136);

constexpr char journal_sink_tag[4] = {'n', 'e', 'v', 'o'};

enum journal_sink_flag : uint32_t {
  sink_flag_lines = 1,         /* marker handling and whole-line writing */
  sink_flag_alternative = 4,   /* write through the alternative log writer */
  sink_flag_levels = 8,        /* level prefixes for notes, warnings and errors */
};

/* journal_dump_to_log: the journal refused the sink. */
constexpr status_t status_sink_refused = status_code(0x80000805u);

}  // namespace vek

#endif
