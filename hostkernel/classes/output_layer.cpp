/*
 * Maps stream kinds to their names and default files, and names back to kinds, from one constant
 * table indexed by the kind number. A number out of range gives an empty text and an unknown name
 * gives 0.
 */
#include "hostkernel/classes/output_layer.h"

#include <array>
#include <cctype>

namespace hk {

namespace {

struct kind_entry {
  std::string_view name;
  std::string_view file;
};

// Slot 0 is a filler, so that a kind is its own index. Names must be in lower case here, as
// stream_kind_of folds only the caller's letters: "BODY " gives 1.
constexpr std::array<kind_entry, stream_kind_last + 1> kinds = {{
    {"", ""},
    {"body", "body.out"},
    {"contents", "contents.out"},
    {"pages", "pages.out"},
    {"frame", "frame.out"},
    {"stylesheet", "stylesheet.out"},
    {"code", "code.out"},
    {"data", "data.out"},
    {"default", "default.out"},
    {"fundamental", "fundamental.out"},
}};

}  // namespace

std::string_view stream_kind_name(int32_t kind) {
  if (kind < stream_kind_first || kind > stream_kind_last) return {};
  return kinds[kind].name;
}

std::string_view stream_default_file(int32_t kind) {
  if (kind < stream_kind_first || kind > stream_kind_last) return {};
  return kinds[kind].file;
}

int32_t stream_kind_of(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (int32_t k = stream_kind_first; k <= stream_kind_last; ++k) {
    std::string_view candidate = kinds[k].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == candidate[i];
    if (same) return k;
  }
  return 0;
}

}  // namespace hk
