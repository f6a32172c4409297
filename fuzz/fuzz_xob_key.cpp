/*
 * xob's string table keys, "<out>"/"<inout>" in front and "<dbl>"/"<int>"
 * behind.  The key lies in a block of exactly its bytes, so that a read
 * past either end is caught.  The form read must be the one a plain
 * reader written here from the rules of script/lib/xob_key.h gives: the
 * same mode and number kind, and the same name, which lies inside the
 * key with no blank at either end.  The form written back as a key, with
 * blanks around, reads as the same form again.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "script/lib/xob_key.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view key) {
  vekfuzz::fault("xob key", what, "key", key);
}

struct plain_form {
  vek::xob_key_mode mode = vek::xob_key_mode::in;
  bool as_double = false;
  std::string_view name;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

plain_form plain_read(std::string_view key) {
  plain_form form;
  std::string_view rest = trimmed(key);
  if (rest.substr(0, 7) == "<inout>") {
    form.mode = vek::xob_key_mode::in_out;
    rest.remove_prefix(7);
  } else if (rest.substr(0, 5) == "<out>") {
    form.mode = vek::xob_key_mode::out;
    rest.remove_prefix(5);
  }
  if (rest.size() >= 5) {
    const std::string_view end = rest.substr(rest.size() - 5);
    if (end == "<dbl>") form.as_double = true;
    if (end == "<dbl>" || end == "<int>") rest.remove_suffix(5);
  }
  form.name = trimmed(rest);
  return form;
}

/* The form read from a block of exactly the key's bytes. */
vek::xob_key_form read_exact(std::string_view key, std::unique_ptr<char[]> *block) {
  block->reset(new char[key.size() == 0 ? 1 : key.size()]);
  if (!key.empty()) std::memcpy(block->get(), key.data(), key.size());
  return vek::read_xob_key_form(block->get(), static_cast<int32_t>(key.size()));
}

/* The form read, its name copied out of the block. */
struct read_form {
  vek::xob_key_mode mode;
  bool as_double;
  std::string name;
};

read_form check(std::string_view key) {
  std::unique_ptr<char[]> block;
  const vek::xob_key_form form = read_exact(key, &block);
  const char *begin = block.get(), *end = begin + key.size();
  if (form.length < 0) fault("the name's length is negative", key);
  if (form.name < begin || form.name > end || form.length > end - form.name)
    fault("the name lies outside the key", key);
  const std::string_view name(form.name, static_cast<size_t>(form.length));
  if (!name.empty() && (name.front() == ' ' || name.back() == ' '))
    fault("the name keeps a blank at an end", key);
  const plain_form plain = plain_read(key);
  if (form.mode != plain.mode) fault("the mode is not the plain reader's", key);
  if (form.as_double != plain.as_double) fault("the number kind is not the plain reader's", key);
  if (name != plain.name) fault("the name is not the plain reader's", key);
  if (!name.empty() && form.name - begin != plain.name.data() - key.data())
    fault("the name lies elsewhere in the key than the plain reader's", key);
  return {form.mode, form.as_double, std::string(name)};
}

std::string written_back(const read_form &form) {
  std::string key = "  ";
  if (form.mode == vek::xob_key_mode::in_out) key += "<inout>";
  if (form.mode == vek::xob_key_mode::out) key += "<out>";
  key += " ";
  key += form.name;
  key += form.as_double ? " <dbl>" : " <int>";
  return key + " ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view key(reinterpret_cast<const char *>(data), size);
  const read_form form = check(key);
  const std::string again = written_back(form);
  const read_form second = check(again);
  if (second.mode != form.mode || second.as_double != form.as_double || second.name != form.name)
    fault("the key written back reads as another form", again);
  return 0;
}
