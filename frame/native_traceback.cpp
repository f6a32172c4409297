/*
 * The native traceback.  The two helpers below each leave one frame on the
 * stack that the skip counts include, so neither may be inlined into its
 * caller nor end in a tail call.
 */
#include "frame/native_traceback.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/globals.h"
#include "frame/text_boundaries.h"

namespace vek {

namespace {

/* Keeps the frame of the function it ends: the call before it is no tail
 * call. */
inline void keep_frame() { asm volatile("" ::: "memory"); }

/* A skip count with one more frame (the caller's own) left out: a negative
 * count skips nothing, and the count stops at the largest one. */
int32_t and_one_more(int32_t skip) {
  if (skip < 0) return 1;
  return skip == INT32_MAX ? INT32_MAX : skip + 1;
}

size_t cut_text(const char *text, size_t length, size_t limit) {
  bool multibyte = vek_host_vector != nullptr && session_is_multibyte();
  return multibyte ? utf8_cut(text, length, limit) : std::min(length, limit);
}

}  // namespace

[[gnu::noinline]] void kernel_walk_native_stack(int32_t limit, int32_t skip,
                                                native_frame_fn callback, void *state) {
  if (vek_host_handle == nullptr) return;
  auto handle = static_cast<void **>(vek_host_handle);
  auto services = static_cast<void **>(handle[handle_system_services]);
  if (services == nullptr) return;
  auto table = static_cast<void **>(services[system_services_table_word]);
  auto walk = reinterpret_cast<system_walk_stack_fn>(table[system_walk_native_stack]);
  walk(vek_host_handle, limit, and_one_more(skip), callback, state);
  keep_frame();
}

[[gnu::noinline]] void kernel_native_traceback(int32_t limit, int32_t skip, char *buffer,
                                               int32_t capacity, int32_t *length_out,
                                               const char *separator,
                                               int32_t separator_length) {
  traceback_state state{};
  state.write = buffer;
  state.remaining = buffer != nullptr ? std::max(capacity, 0) : 0;
  if (separator != nullptr && separator_length > 0) {
    state.separator = separator;
    state.separator_length = separator_length;
  }
  const int32_t capacity_given = state.remaining;
  kernel_walk_native_stack(limit, and_one_more(skip), &kernel_traceback_append, &state);
  if (length_out != nullptr) *length_out = capacity_given - state.remaining;
  keep_frame();
}

int32_t kernel_traceback_append(const char *frame_text, void *state_word) {
  auto &state = *static_cast<traceback_state *>(state_word);
  if (frame_text == nullptr || frame_text[0] == '\0' || state.remaining <= 0) return 0;
  if (!state.first_done) {
    state.first_done = true;
  } else if (state.separator != nullptr) {
    auto n = std::min(state.separator_length, state.remaining);
    std::memcpy(state.write, state.separator, static_cast<size_t>(n));
    state.write += n;
    state.remaining -= n;
    if (state.remaining == 0) return 0;
  }
  size_t length = std::strlen(frame_text);
  size_t n = cut_text(frame_text, length, static_cast<size_t>(state.remaining));
  std::memcpy(state.write, frame_text, n);
  state.write += n;
  state.remaining -= static_cast<int32_t>(n);
  ++state.frames;
  return 0;
}

}  // namespace vek
