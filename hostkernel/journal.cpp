#include "hostkernel/journal.h"

#include <algorithm>
#include <cstring>

#include "frame/text_boundaries.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

using vek::status_t;

/* The journal has no sink to write to. */
constexpr status_t status_no_sink = vek::status_code(0x80008038u);

journal_registry &registry() { return session::current().handle_objects().journals; }

void op_release(journal *j) { registry().release(j); }

status_t op_write(journal *j) { return j->write_to_sink(); }

/* The text for a status into buffer: as much as fits before a NUL, cut
 * between characters; status_buffer_too_small when it was cut.  The
 * capacity is read as the 32-bit value a caller passes. */
status_t op_message_text(journal *, int64_t status, char16_t *buffer, int64_t capacity,
                         int32_t *length, va_list) {
  auto room = static_cast<int32_t>(capacity);
  if (buffer == nullptr || room < 1) {
    if (length != nullptr) *length = 0;
    return vek::status_buffer_too_small;
  }
  std::u16string text = journal_status_text(static_cast<status_t>(status));
  size_t n = vek::utf16_cut(text.data(), text.size(), static_cast<size_t>(room - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = u'\0';
  if (length != nullptr) *length = static_cast<int32_t>(n);
  return n == text.size() ? vek::status_ok : vek::status_buffer_too_small;
}

status_t op_add_status(journal *j, int64_t severity, int64_t status, va_list) {
  auto kind = static_cast<int32_t>(std::clamp<int64_t>(severity, 0, vek::journal_kind_error));
  j->add_text(kind, journal_status_text(static_cast<status_t>(status)));
  return vek::status_ok;
}

uint8_t op_holds(journal *j) { return j->messages.empty() ? 0 : 1; }

status_t op_control(journal *j, int64_t code, int64_t, void *sink, int64_t, int64_t, int64_t,
                    int64_t, int64_t) {
  if (code != vek::journal_control_sink) return vek::status_bad_request;
  if (sink == nullptr) {
    j->sink = nullptr;
    return vek::status_ok;
  }
  auto s = static_cast<vek::journal_sink *>(sink);
  if (std::memcmp(s->tag, vek::journal_sink_tag, sizeof s->tag) != 0 || s->write_text == nullptr ||
      s->write_bytes == nullptr)
    return vek::status_bad_request;
  j->sink = s;
  return vek::status_ok;
}

void op_release_context(journal_context *c) { registry().release_context(c); }

}  // namespace

journal_context::journal_context() {
  fill_with_traps(slots, std::size(slots), trapped_object::journal_context);
  slots[vek::interface_release_slot] = reinterpret_cast<void *>(&op_release_context);
}

journal::journal(std::string n, void *c) : name(std::move(n)), context(c) {
  fill_with_traps(slots, vek::journal_slot_count, trapped_object::journal);
  slots[vek::journal_release] = reinterpret_cast<void *>(&op_release);
  slots[vek::journal_write_to_sink] = reinterpret_cast<void *>(&op_write);
  slots[vek::journal_message_text] = reinterpret_cast<void *>(&op_message_text);
  slots[vek::journal_add_status] = reinterpret_cast<void *>(&op_add_status);
  slots[vek::journal_holds_messages] = reinterpret_cast<void *>(&op_holds);
  slots[vek::journal_control] = reinterpret_cast<void *>(&op_control);
}

void journal::add_text(int32_t kind, std::u16string_view text) {
  journal_message m;
  m.kind = kind;
  m.text = std::u16string(text);
  messages.push_back(std::move(m));
}

void journal::add_bytes(std::string_view bytes) {
  journal_message m;
  m.bytes = true;
  m.data = std::string(bytes);
  messages.push_back(std::move(m));
}

status_t journal::write_to_sink() {
  if (sink == nullptr) return status_no_sink;
  /* A writer may add to the journal; what it adds waits for the next write. */
  std::vector<journal_message> held = std::exchange(messages, {});
  for (const journal_message &m : held) {
    if (m.bytes)
      sink->write_bytes(sink, m.data.data(), m.data.size());
    else
      sink->write_text(sink, m.text.data(), static_cast<int64_t>(m.text.size()), m.kind);
  }
  return vek::status_ok;
}

journal *journal_registry::create(std::string name, void *context) {
  journals_.push_back(std::make_unique<journal>(std::move(name), context));
  return journals_.back().get();
}

void journal_registry::release(journal *j) {
  std::erase_if(journals_, [j](const std::unique_ptr<journal> &p) { return p.get() == j; });
}

journal_context *journal_registry::create_context() {
  contexts_.push_back(std::make_unique<journal_context>());
  return contexts_.back().get();
}

void journal_registry::release_context(journal_context *c) {
  std::erase_if(contexts_, [c](const std::unique_ptr<journal_context> &p) { return p.get() == c; });
}

journal *journal_registry::find(void *object) const {
  for (const auto &j : journals_)
    if (j.get() == object) return j.get();
  return nullptr;
}

std::u16string journal_status_text(status_t status) {
  return utf16_from_session(status_text(status, session::current().inserts().take_for(status)));
}

void journal_error_line(void *journal_object, std::string_view line) {
  if (journal *j = registry().find(journal_object))
    j->add_text(vek::journal_kind_error, utf16_from_session(line));
}

void *handle_create_journal(void *, vek::journal_parameters *parameters, void *,
                            const char *name) {
  void *context = parameters != nullptr ? parameters->context : nullptr;
  return registry().create(name != nullptr ? name : "", context);
}

}  // namespace hk
