/*
 * A strict JSON reader for one value: RFC 8259 and nothing more (no
 * comments, no trailing commas, no leading zeros, no NaN).  Strings must be
 * valid UTF-8; escapes, surrogate pairs included, are decoded to UTF-8.  An
 * object may not name a key twice.  Nesting is limited, so no input can
 * exhaust the stack; errors say what was wrong and at which byte.
 */
#ifndef VEK_HOSTKERNEL_JSON_H
#define VEK_HOSTKERNEL_JSON_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hk::json {

enum class kind { null, boolean, integer, number, string, array, object };

struct value {
  /* Declared here and defined with the reader: a member's pair holds a
   * value, so these can only be made once value is complete. */
  value();
  value(const value &);
  value(value &&) noexcept;
  value &operator=(const value &);
  value &operator=(value &&) noexcept;
  ~value();

  json::kind kind = json::kind::null;
  bool boolean = false;
  int64_t integer = 0;               /* kind integer: a number without fraction or exponent */
  double number = 0;                 /* kind number */
  std::string text;                  /* kind string */
  std::vector<value> items;          /* kind array */
  std::vector<std::pair<std::string, value>> members;  /* kind object, in order */

  /* The member of an object, or null. */
  const value *find(std::string_view key) const;
};

/* The kind's name for messages: "null", "a boolean", "an integer", ... */
std::string_view kind_name(json::kind k);

struct parse_error {
  size_t offset = 0;                 /* byte offset of the fault, from 0 */
  std::string message;
};

constexpr int default_max_depth = 32;

/* Parses text as exactly one value (white space around it allowed). */
bool parse(std::string_view text, value *out, parse_error *error,
           int max_depth = default_max_depth);

}  // namespace hk::json

#endif
