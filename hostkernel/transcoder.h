/*
 * Transcoders: host interface objects (slot 2 release, slot 4 convert, see
 * vek::transcoder_convert_fn) that convert texts between two host
 * encodings, with glibc's iconv behind them.  A conversion is all or
 * nothing: a text that does not fit its target, or that holds a sequence
 * invalid in its source encoding or not representable in its target, is a
 * failure.
 */
#ifndef VEK_HOSTKERNEL_TRANSCODER_H
#define VEK_HOSTKERNEL_TRANSCODER_H

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace hk {

enum class session_charset;

/* The iconv name of a host encoding id, or null for one the stand-in does
 * not convert. */
const char *iconv_name(int32_t encoding);

/* The host encoding id of a session charset. */
int32_t session_encoding_id(session_charset charset);

struct transcoder {
  void *slots[8];                 /* must stay first */
  iconv_t cd;
  int32_t from;
  int32_t to;

  transcoder(iconv_t cd, int32_t from, int32_t to);
  ~transcoder();
  transcoder(const transcoder &) = delete;
  transcoder &operator=(const transcoder &) = delete;

  /* Converts source into target; *written the bytes written. */
  vek::status_t convert(const void *source, size_t source_length, void *target, size_t capacity,
                        size_t *written);
};

/* A transcoder between two host encodings, or null; its slot 2 releases
 * only what a transcoder_registry holds. */
std::unique_ptr<transcoder> make_transcoder(int32_t from, int32_t to);

/* The transcoders of a session, released through their slot 2. */
class transcoder_registry {
 public:
  /* A transcoder between two host encodings, or null. */
  transcoder *create(int32_t from, int32_t to);
  void release(transcoder *t);
  size_t live() const { return live_.size(); }

 private:
  std::vector<std::unique_ptr<transcoder>> live_;
};

/* Converts a whole text between two host encodings; false when iconv
 * cannot (then *out is left empty). */
bool transcode(int32_t from, int32_t to, std::string_view in, std::string *out);

/* A text of the session encoding as UTF-16; what does not convert becomes
 * U+FFFD. */
std::u16string utf16_from_session(std::string_view text);

}  // namespace hk

#endif
