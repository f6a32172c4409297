#include "hostkernel/by_titles.h"

#include <strings.h>

#include <cstdio>
#include <variant>

namespace hk {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/* The 1-based index written as digits, or 0. */
size_t index_of(std::string_view digits, size_t count) {
  if (digits.empty() || digits.size() > 9) return 0;
  size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n >= 1 && n <= count ? n : 0;
}

/* The text of a placeholder's inside (between the braces), or false. */
bool fill(std::string_view inside, const std::vector<named_value> &group, std::string *out) {
  if (inside == "bygroup") {
    for (size_t i = 0; i < group.size(); ++i) {
      if (i) *out += ' ';
      *out += group[i].name + "=" + by_value_text(group[i].value);
    }
    return true;
  }
  if (inside.substr(0, 3) == "by:") {
    for (const named_value &v : group)
      if (same_name(v.name, inside.substr(3))) {
        *out += by_value_text(v.value);
        return true;
      }
    return false;
  }
  if (inside.substr(0, 6) == "byname") {
    if (size_t n = index_of(inside.substr(6), group.size())) {
      *out += group[n - 1].name;
      return true;
    }
    return false;
  }
  if (inside.substr(0, 2) == "by") {
    if (size_t n = index_of(inside.substr(2), group.size())) {
      *out += by_value_text(group[n - 1].value);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string by_value_text(const event_value &value) {
  if (const std::string *s = std::get_if<std::string>(&value)) return *s;
  if (const int32_t *i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const bool *b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.14g", std::get<double>(value));
  return buffer;
}

std::string fill_by_title(std::string_view title, const std::vector<named_value> &group) {
  std::string out;
  out.reserve(title.size());
  size_t at = 0;
  while (at < title.size()) {
    size_t open = title.find('{', at);
    if (open == std::string_view::npos) break;
    size_t close = title.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(title.substr(at, open - at));
    /* A brace inside starts a placeholder of its own. */
    size_t inner = title.find('{', open + 1);
    if (inner != std::string_view::npos && inner < close) {
      out.append(title.substr(open, inner - open));
      at = inner;
      continue;
    }
    if (!fill(title.substr(open + 1, close - open - 1), group, &out))
      out.append(title.substr(open, close + 1 - open));
    at = close + 1;
  }
  out.append(title.substr(at < title.size() ? at : title.size()));
  return out;
}

size_t character_prefix(std::string_view text, size_t limit, bool utf8) {
  if (text.size() <= limit) return text.size();
  if (!utf8) return limit;
  size_t end = limit;
  /* Step back over continuation bytes to the start of the character that
   * the limit cuts; a character has at most three of them, so bytes that
   * are no UTF-8 are cut at the limit. */
  for (int steps = 0; steps < 3 && end > 0; ++steps) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) return end;
    --end;
  }
  return (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 ? end : limit;
}

}  // namespace hk
