/*
 * Journals: the host interface objects (host/journal.h) in which host
 * extensions and services collect their messages, as UTF-16 texts with a
 * kind or as byte texts, until a module routes them to a sink.  Writing to
 * the sink hands over every held message once, in order, and forgets it.
 *
 * Journals and journal contexts belong to the session and are released
 * through their slot 2 (whatever is left goes with the session).
 */
#ifndef VEK_HOSTKERNEL_JOURNAL_H
#define VEK_HOSTKERNEL_JOURNAL_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/journal.h"

namespace hk {

struct journal_context {
  void *slots[4];                  /* slot 2 releases it */
  journal_context();
};

struct journal_message {
  int32_t kind = 0;
  bool bytes = false;              /* a byte text in data, else UTF-16 in text */
  std::u16string text;
  std::string data;
};

struct journal {
  void *slots[vek::journal_slot_count];   /* must stay first */

  std::string name;
  void *context = nullptr;
  std::vector<journal_message> messages;
  vek::journal_sink *sink = nullptr;

  journal(std::string name, void *context);
  journal(const journal &) = delete;
  journal &operator=(const journal &) = delete;

  void add_text(int32_t kind, std::u16string_view text);
  void add_bytes(std::string_view bytes);
  /* Hands every message to the sink and forgets them; a failure without
   * a sink. */
  vek::status_t write_to_sink();
};

/* The journals and journal contexts of a session. */
class journal_registry {
 public:
  journal *create(std::string name, void *context);
  void release(journal *j);
  journal_context *create_context();
  void release_context(journal_context *c);

  size_t live_journals() const { return journals_.size(); }
  size_t live_contexts() const { return contexts_.size(); }
  /* The journal behind an interface object a module holds, or null. */
  journal *find(void *object) const;

 private:
  std::vector<std::unique_ptr<journal>> journals_;
  std::vector<std::unique_ptr<journal_context>> contexts_;
};

/* The UTF-16 text of a status, as the journal records it (the inserts
 * kept for the next failure are used and cleared). */
std::u16string journal_status_text(vek::status_t status);

/* Adds an error line, given in the session encoding, to the journal behind
 * a journal object a module handed over; nothing for null or an unknown
 * object. */
void journal_error_line(void *journal_object, std::string_view line);

/* Host handle slot 5 (vek::handle_create_journal_fn). */
void *handle_create_journal(void *handle, vek::journal_parameters *parameters, void *zero,
                            const char *name);

}  // namespace hk

#endif
