/*
 * vekxc's member names, "lib.name.type".  The name lies in a block of
 * exactly its bytes, so that a read past either end is caught.  A name is
 * refused exactly when a plain splitter written here from the rules of
 * script/lib/vekxc_names.h refuses it; the parts of an accepted name are
 * that splitter's, lie inside the name, and joined back with their dots
 * give the name again: the library holds no dot, nor does a member that
 * has a type after it.  The member and type, cut and cased as the stream's
 * block holds them, then make the stand-in's file name: refused when
 * either is empty (the type may be), holds "/", "\\", ".." or NUL, and
 * else the member with a point and the type in lower case.
 */
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/services/files/file_facts.h"
#include "script/lib/vekxc_names.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view name) {
  vekfuzz::fault("vekxc name", what, "name", name);
}

struct plain_parts {
  bool valid = true;
  bool has_library = false, has_type = false;
  std::string_view library, member, type;
};

plain_parts plain_split(std::string_view name) {
  plain_parts p;
  p.member = name;
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return p;
  p.has_library = true;
  p.library = name.substr(0, dot);
  const std::string_view rest = name.substr(dot + 1);
  p.member = rest;
  const size_t second = rest.find('.');
  if (second == std::string_view::npos || second == 0) return p;
  p.member = rest.substr(0, second);
  const std::string_view type = rest.substr(second + 1);
  if (type.size() > 1 && type.find('.', 1) != std::string_view::npos) {
    p.valid = false;
    return p;
  }
  p.has_type = true;
  p.type = type;
  return p;
}

bool safe(std::string_view part) {
  return !part.empty() && part != "." && part.find('\0') == std::string_view::npos && part.find('/') == std::string_view::npos &&
         part.find('\\') == std::string_view::npos && part.find("..") == std::string_view::npos;
}

/* The member's file name from the parts as the block holds them. */
void check_file_name(std::string_view name, std::string_view member, const char *type, size_t type_length) {
  char field[8];
  std::memset(field, ' ', sizeof field);
  if (type) std::memcpy(field, type, std::min(type_length, sizeof field));
  for (char &c : field) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  member = member.substr(0, 32);
  while (!member.empty() && member.back() == ' ') member.remove_suffix(1);
  std::string_view held(field, strnlen(field, sizeof field));
  while (!held.empty() && held.back() == ' ') held.remove_suffix(1);
  std::string file = "left over";
  const bool made = hk::member_file_name(member, field, &file) == vek::status_ok;
  const bool good = safe(member) && (held.empty() || safe(held));
  if (made != good) fault(made ? "a member name that is not safe makes a file name" : "a safe member name is refused", name);
  if (!made) return;
  std::string expected(member);
  if (!held.empty()) {
    expected += '.';
    for (char c : held) expected += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (file != expected) fault("the file name is not the member, a point and the type in lower case", name);
  if (file.find('/') != std::string::npos || file.find('\0') != std::string::npos)
    fault("the file name leaves the folder", name);
}

bool inside(const char *part, size_t length, const char *begin, size_t size) {
  return part >= begin && part <= begin + size && length <= static_cast<size_t>(begin + size - part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view name(reinterpret_cast<const char *>(data), size);
  std::unique_ptr<char[]> block(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  vek::member_name_parts parts;
  const bool valid = vek::split_member_name(block.get(), size, &parts);
  const plain_parts plain = plain_split(name);
  if (valid != plain.valid) fault(valid ? "a bad name is accepted" : "a good name is refused", name);
  if (!valid) return 0;
  if ((parts.library != nullptr) != plain.has_library) fault("the library is not the plain splitter's", name);
  if ((parts.type != nullptr) != plain.has_type) fault("the type is not the plain splitter's", name);
  if (parts.member == nullptr) fault("no member", name);
  const char *begin = block.get();
  if (!inside(parts.member, parts.member_length, begin, size) ||
      (parts.library && !inside(parts.library, parts.library_length, begin, size)) ||
      (parts.type && !inside(parts.type, parts.type_length, begin, size)))
    fault("a part lies outside the name", name);
  const std::string_view library = parts.library ? std::string_view(parts.library, parts.library_length) : "";
  const std::string_view member(parts.member, parts.member_length);
  const std::string_view type = parts.type ? std::string_view(parts.type, parts.type_length) : "";
  if (library != plain.library || member != plain.member || type != plain.type)
    fault("the parts are not the plain splitter's", name);
  if (library.find('.') != std::string_view::npos) fault("the library holds a dot", name);
  if (parts.type && member.find('.') != std::string_view::npos) fault("a member before a type holds a dot", name);
  std::string joined;
  if (parts.library) joined.append(library).push_back('.');
  joined.append(member);
  if (parts.type) joined.append(".").append(type);
  if (joined != name) fault("the parts joined back are not the name", name);
  check_file_name(name, member, parts.type, parts.type_length);
  return 0;
}
