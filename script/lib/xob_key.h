/*
 * The form of a string table key of xob: blanks around it dropped, then
 * "<inout>" or "<out>" in front for the item's mode and "<dbl>" or
 * "<int>" behind for its number kind, then blanks around the name
 * dropped again.  The name is what is left, inside the key's bytes.
 */
#ifndef VEK_SCRIPT_LIB_XOB_KEY_H
#define VEK_SCRIPT_LIB_XOB_KEY_H

#include <cstdint>
#include <cstring>

#include "frame/kernel_text.h"

namespace vek {

enum class xob_key_mode : uint8_t { in, out, in_out };

struct xob_key_form {
  xob_key_mode mode = xob_key_mode::in;
  bool as_double = false;
  const char *name = nullptr; /* inside the key, or the key itself when empty */
  int32_t length = 0;         /* of the name */
};

namespace xob_key_detail {

constexpr char inout_prefix[] = "<inout>";
constexpr char out_prefix[] = "<out>";
constexpr char double_suffix[] = "<dbl>";
constexpr char integer_suffix[] = "<int>";
constexpr int32_t inout_length = sizeof inout_prefix - 1;
constexpr int32_t out_length = sizeof out_prefix - 1;
constexpr int32_t suffix_length = sizeof double_suffix - 1;

/* Drops leading and trailing blanks. */
inline void trim_blanks(const char *&text, int32_t &length) {
  int32_t lead = kernel_span_byte(text, length, ' ');
  if (lead < 0) {
    length = 0;
    return;
  }
  text += lead;
  length = static_cast<int32_t>(kernel_trimmed_length(text, static_cast<uint64_t>(length - lead)));
}

inline bool starts_with(const char *text, int32_t length, const char *prefix, int32_t prefix_length) {
  return length >= prefix_length && std::memcmp(text, prefix, prefix_length) == 0;
}

inline bool ends_with(const char *text, int32_t length, const char *suffix) {
  return std::memcmp(text + length - suffix_length, suffix, suffix_length) == 0;
}

}  // namespace xob_key_detail

/* The form of the LENGTH bytes of KEY. */
inline xob_key_form read_xob_key_form(const char *key, int32_t length) {
  using namespace xob_key_detail;
  xob_key_form form;
  const char *name = key;
  trim_blanks(name, length);
  if (starts_with(name, length, inout_prefix, inout_length)) {
    form.mode = xob_key_mode::in_out;
    name += inout_length;
    length -= inout_length;
  } else if (starts_with(name, length, out_prefix, out_length)) {
    form.mode = xob_key_mode::out;
    name += out_length;
    length -= out_length;
  }
  if (length >= suffix_length) {
    if (ends_with(name, length, double_suffix)) {
      form.as_double = true;
      length -= suffix_length;
    } else if (ends_with(name, length, integer_suffix)) {
      length -= suffix_length;
    }
  }
  trim_blanks(name, length);
  form.name = name;
  form.length = length;
  return form;
}

}  // namespace vek

#endif
