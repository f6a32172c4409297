#include "script/lib/vekxp_format_check.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace vek {

namespace {

struct item {
  bool width_star = false;
  bool precision_star = false;
  std::string_view length;
  char conversion = 0;
};

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* Reads an item after its '%' as the formatter does; p ends on the
 * conversion character, or on the NUL when there is none. */
item read_item(const char *&p) {
  item it;
  while (is_flag(*p)) ++p;
  if (*p == '*') {
    it.width_star = true;
    ++p;
  } else {
    while (is_digit(*p)) ++p;
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      it.precision_star = true;
      ++p;
    } else {
      while (is_digit(*p)) ++p;
    }
  }
  static constexpr std::string_view lengths[] = {"hh", "ll", "h", "l", "j", "t", "L", "q"};
  for (std::string_view l : lengths)
    if (std::strncmp(p, l.data(), l.size()) == 0) {
      it.length = l;
      p += l.size();
      break;
    }
  it.conversion = *p;
  return it;
}

bool is_integer_conversion(char c) { return c != 0 && std::strchr("diuoxXc", c) != nullptr; }
bool is_floating(char c) { return c != 0 && std::strchr("fFeEgGaA", c) != nullptr; }
bool reads_wide(const item &it) {
  return it.conversion != 'c' && (it.length == "l" || it.length == "ll" || it.length == "j" ||
                                  it.length == "t" || it.length == "q" || it.length == "L");
}

class checker {
 public:
  checker(vekxp_value *values, int count, int first_argument)
      : values_(values), count_(count), first_(first_argument) {}

  /* Takes the next value, which must be of the kind given; false (with the
   * refusal set) when there is none or it is of the other kind. */
  vekxp_value *take(bool integer, std::string_view conversion) {
    if (next_ >= count_) {
      refuse(refusal_missing_argument, {std::string(conversion)});
      return nullptr;
    }
    vekxp_value &v = values_[next_];
    if (v.is_integer != integer) {
      refuse(refusal_wrong_kind, {std::string(conversion), integer ? "a number" : "a text",
                                  std::to_string(first_ + next_), v.is_integer ? "a number" : "a text"});
      return nullptr;
    }
    ++next_;
    return &v;
  }

  void refuse(int32_t message, std::initializer_list<std::string> inserts) {
    result_.message = message;
    result_.insert_count = 0;
    for (const std::string &s : inserts) result_.inserts[result_.insert_count++] = s;
  }

  bool failed() const { return result_.message != 0; }
  vekxp_check result() const { return result_; }

 private:
  vekxp_value *values_;
  int count_;
  int first_;
  int next_ = 0;
  vekxp_check result_;
};

/* Checks one conversion item; false when it is refused. */
bool check_item(checker &c, const item &it, std::string_view text) {
  const char conv = it.conversion;
  if (conv == 'n' || conv == 'p' || is_floating(conv)) {
    c.refuse(refusal_unsupported, {std::string(text)});
    return false;
  }
  if (conv == 's') {
    if (it.width_star) {
      vekxp_value *length = c.take(true, text);
      if (length == nullptr) return false;
      if (it.precision_star && c.take(true, text) == nullptr) return false;
      vekxp_value *value = c.take(false, text);
      if (value == nullptr) return false;
      const size_t available = value->text ? value->length : 0;
      if (length->integer > 0 && static_cast<size_t>(length->integer) > available) {
        c.refuse(refusal_length_too_long,
                 {std::to_string(length->integer), std::string(text), std::to_string(available)});
        return false;
      }
      return true;
    }
    if (it.precision_star && c.take(true, text) == nullptr) return false;
    return c.take(false, text) != nullptr;
  }
  if (!is_integer_conversion(conv)) return true; /* no conversion: reads nothing */
  if (it.width_star && c.take(true, text) == nullptr) return false;
  if (it.precision_star && c.take(true, text) == nullptr) return false;
  vekxp_value *value = c.take(true, text);
  if (value == nullptr) return false;
  if (reads_wide(it)) value->wide = true;
  return true;
}

}  // namespace

vekxp_check check_vekxp_format(const char *format, vekxp_value *values, int count,
                               int first_argument) {
  checker c(values, count, first_argument);
  if (format == nullptr) return c.result();
  for (const char *p = format; *p; ++p) {
    if (*p != '%') continue;
    const char *start = p++;
    if (*p == '%') continue;
    item it = read_item(p);
    if (it.conversion == 0) break;
    std::string_view text(start, static_cast<size_t>(p + 1 - start));
    /* A level mark reads nothing; with a '*' it is no conversion at all. */
    if (it.conversion == 'z') continue;
    if (!check_item(c, it, text)) break;
  }
  return c.result();
}

}  // namespace vek
