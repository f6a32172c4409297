/*
 * Turns the descriptors given by a module into calls of its routines. Each call looks the routine
 * up afresh through routine_of, casts it to the type its role needs, and gives
 * status_unknown_callback when there is none. The two reading calls also translate the routine's
 * end status into a flag.
 */
#include "hostkernel/services/http/module_routines.h"

#include "hostkernel/callbacks.h"
#include "hostkernel/services/statuses.h"

namespace hk {

namespace {

// The first pointer in the descriptor is the callback handle, so the descriptor must be readable
// for at least that much.
void *routine_of(void *descriptor) {
  if (descriptor == nullptr) return nullptr;
  const callback *c = find_callback(*static_cast<void **>(descriptor));
  return c != nullptr ? c->routine : nullptr;
}

}  // namespace

bool routine_known(void *descriptor) { return routine_of(descriptor) != nullptr; }

// An empty piece is passed as a pointer to "" with length 0, so the routine gets no null pointer.
vek::status_t call_response(void *descriptor, std::string_view bytes, bool last) {
  auto fn = reinterpret_cast<vek::http_response_routine>(routine_of(descriptor));
  if (fn == nullptr) return status_unknown_callback;
  return fn(static_cast<vek::http_callback_descriptor *>(descriptor),
            bytes.empty() ? "" : bytes.data(), static_cast<int64_t>(bytes.size()),
            last ? 1 : 0);
}

vek::status_t call_header_out(void *descriptor, std::u16string_view line, bool first) {
  auto fn = reinterpret_cast<vek::http_header_out_routine>(routine_of(descriptor));
  if (fn == nullptr) return status_unknown_callback;
  /* A length of 0 would ask for a NUL-ended text: an empty line never
   * comes here. */
  return fn(static_cast<vek::http_callback_descriptor *>(descriptor), line.data(),
            static_cast<int64_t>(line.size()), first ? 1 : 0);
}

vek::status_t call_request(void *descriptor, std::string *piece, bool *end) {
  auto fn = reinterpret_cast<vek::http_request_routine>(routine_of(descriptor));
  if (fn == nullptr) return status_unknown_callback;
  const char *data = nullptr;
  int64_t length = 0;
  vek::status_t s = fn(descriptor, &data, &length);
  *end = s == vek::status_stream_end;
  // The caller's old piece is cleared on each path, and data handed over together with the end
  // status is ignored.
  piece->clear();
  if (*end) return vek::status_ok;
  if (s != vek::status_ok) return s;
  // Success without data gives an empty piece, which is not the end.
  if (data != nullptr && length > 0) piece->assign(data, static_cast<size_t>(length));
  return vek::status_ok;
}

vek::status_t call_header_in(void *descriptor, std::u16string *piece, bool *end) {
  auto fn = reinterpret_cast<vek::http_header_in_routine>(routine_of(descriptor));
  if (fn == nullptr) return status_unknown_callback;
  const char16_t *text = nullptr;
  int64_t length = 0;
  vek::status_t s = fn(descriptor, &text, &length);
  *end = s == vek::status_stream_end;
  piece->clear();
  if (*end) return vek::status_ok;
  if (s != vek::status_ok) return s;
  // The length counts bytes: 10 gives 5 units, and an odd last byte is dropped, so a length of 1
  // gives an empty piece.
  if (text != nullptr && length > 1) piece->assign(text, static_cast<size_t>(length) / 2);
  return vek::status_ok;
}

}  // namespace hk
