/*
 * Keeps joined texts in pool buffers: setting a text adds up the piece lengths, reserves a larger
 * buffer if needed and copies the pieces in order.
 */
#include "script/script_text.h"

#include <cstring>

#include "script/host_pool.h"

namespace vek {

bool stored_text_reserve(void *pool, stored_text &text, int64_t capacity) {
  if (capacity <= text.capacity && text.text != nullptr) return true;
  // Capacity is a 16-bit field; refusing here leaves the old text untouched.
  if (capacity > UINT16_MAX) return false;
  // The old text is not carried over, so pieces must not point into this buffer.
  if (text.capacity > 0 && text.text != nullptr) stored_text_free(pool, text);
  auto buffer = static_cast<char *>(pool_allocate(pool, capacity, pool_text_block));
  if (buffer == nullptr) {
    text.capacity = 0;
    text.length = 0;
    text.text = nullptr;
    return false;
  }
  text.text = buffer;
  text.capacity = static_cast<uint16_t>(capacity);
  text.length = 0;
  return true;
}

bool stored_text_set(void *pool, stored_text &text, int64_t extra, const char *const *pieces,
                     const int32_t *lengths, int count) {
  int64_t length = 0;
  for (int i = 0; i < count; ++i) length += lengths[i];
  // The 1 is the NUL, so extra must be at least 1: length 5 with extra 1 reserves 6 bytes.
  if (length + 1 > text.capacity || text.text == nullptr) {
    if (!stored_text_reserve(pool, text, length + extra)) return false;
  }
  char *out = text.text;
  for (int i = 0; i < count; ++i) {
    if (lengths[i] > 0) std::memcpy(out, pieces[i], static_cast<size_t>(lengths[i]));
    out += lengths[i];
  }
  *out = '\0';
  text.length = static_cast<uint16_t>(length);
  return true;
}

void stored_text_free(void *pool, stored_text &text) {
  if (text.text != nullptr) pool_free(pool, text.text, -1, pool_size_unknown);
  text.text = nullptr;
  text.capacity = 0;
  text.length = 0;
}

}  // namespace vek
