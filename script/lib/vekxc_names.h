/*
 * The parts of a vekxc member name, "lib.name.type": the library before
 * the first dot (none when the name has no dot or starts with one), the
 * member up to the second dot (which must not start the member), and the
 * type after it.  A type of more than one byte with a dot after its first
 * is refused.  The parts are views of the name's bytes, uncut and in
 * their case; the stream's block cuts them to its fields and upper-cases
 * the type.
 */
#ifndef VEK_SCRIPT_LIB_VEKXC_NAMES_H
#define VEK_SCRIPT_LIB_VEKXC_NAMES_H

#include <cstddef>
#include <cstring>

namespace vek {

struct member_name_parts {
  const char *library = nullptr; /* null: none */
  size_t library_length = 0;
  const char *member = nullptr;
  size_t member_length = 0;
  const char *type = nullptr; /* null: none */
  size_t type_length = 0;
};

/* The parts of the LENGTH bytes of NAME; false for an invalid name. */
inline bool split_member_name(const char *name, size_t length, member_name_parts *parts) {
  *parts = member_name_parts{};
  parts->member = name;
  parts->member_length = length;
  const char *dot = static_cast<const char *>(std::memchr(name, '.', length));
  if (dot == nullptr || dot == name) return true;
  parts->library = name;
  parts->library_length = static_cast<size_t>(dot - name);
  const char *rest = dot + 1;
  size_t rest_length = length - static_cast<size_t>(rest - name);
  const char *second = static_cast<const char *>(std::memchr(rest, '.', rest_length));
  parts->member = rest;
  parts->member_length = rest_length;
  if (second == nullptr || second == rest) return true;
  parts->member_length = static_cast<size_t>(second - rest);
  const char *type = second + 1;
  size_t type_length = rest_length - parts->member_length - 1;
  if (type_length > 1 && std::memchr(type + 1, '.', type_length - 1) != nullptr) return false;
  parts->type = type;
  parts->type_length = type_length;
  return true;
}

}  // namespace vek

#endif
