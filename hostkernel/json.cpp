#include "hostkernel/json.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

namespace hk::json {

value::value() = default;
value::value(const value &) = default;
value::value(value &&) noexcept = default;
value &value::operator=(const value &) = default;
value &value::operator=(value &&) noexcept = default;
value::~value() = default;

namespace {

/* Room made for an object's members on its first. */
constexpr size_t members_reserved = 8;

class parser {
 public:
  parser(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

  bool parse_document(value *out, parse_error *error) {
    skip_space();
    bool ok = parse_value(out, 0);
    if (ok) {
      skip_space();
      if (pos_ != text_.size()) ok = fail("unexpected text after the value");
    }
    if (!ok && error) *error = error_;
    return ok;
  }

 private:
  bool fail(std::string message) {
    error_.offset = pos_;
    error_.message = std::move(message);
    return false;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    while (!at_end()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unexpected character");
    pos_ += word.size();
    return true;
  }

  bool parse_value(value *out, int depth) {
    if (at_end()) return fail("a value is missing");
    switch (peek()) {
      case '{': return parse_object(out, depth + 1);
      case '[': return parse_array(out, depth + 1);
      case '"':
        out->kind = kind::string;
        return parse_string(&out->text);
      case 't':
        out->kind = kind::boolean;
        out->boolean = true;
        return literal("true");
      case 'f':
        out->kind = kind::boolean;
        out->boolean = false;
        return literal("false");
      case 'n':
        out->kind = kind::null;
        return literal("null");
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(out);
        return fail(std::string("unexpected character '") + printable(peek()) + "'");
    }
  }

  static std::string printable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string(1, c);
    static const char hex[] = "0123456789abcdef";
    return std::string("\\x") + hex[u >> 4] + hex[u & 15];
  }

  bool parse_object(value *out, int depth) {
    if (depth > max_depth_) return fail("nesting is deeper than " + std::to_string(max_depth_));
    out->kind = kind::object;
    std::unordered_set<std::string> keys; /* used once the object is large */
    ++pos_;
    skip_space();
    if (peek() == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_space();
      if (peek() != '"') return fail("an object key must be a string");
      size_t key_at = pos_;
      std::string key;
      if (!parse_string(&key)) return false;
      if (is_duplicate(out, &keys, key)) {
        pos_ = key_at;
        return fail("the key \"" + key + "\" appears twice");
      }
      skip_space();
      if (peek() != ':') return fail("':' expected after an object key");
      ++pos_;
      skip_space();
      if (out->members.empty()) out->members.reserve(members_reserved);
      out->members.emplace_back(std::move(key), value{});
      if (!parse_value(&out->members.back().second, depth)) return false;
      skip_space();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return true;
      }
      return fail(at_end() ? "the object is not closed" : "',' or '}' expected in an object");
    }
  }

  /* Small objects are searched; large ones keep a set of their keys. */
  static bool is_duplicate(const value *object, std::unordered_set<std::string> *keys,
                           const std::string &key) {
    constexpr size_t small = 8;
    if (object->members.size() < small) return object->find(key) != nullptr;
    if (keys->empty())
      for (const auto &member : object->members) keys->insert(member.first);
    return !keys->insert(key).second;
  }

  bool parse_array(value *out, int depth) {
    if (depth > max_depth_) return fail("nesting is deeper than " + std::to_string(max_depth_));
    out->kind = kind::array;
    ++pos_;
    skip_space();
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_space();
      out->items.emplace_back();
      if (!parse_value(&out->items.back(), depth)) return false;
      skip_space();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return true;
      }
      return fail(at_end() ? "the array is not closed" : "',' or ']' expected in an array");
    }
  }

  bool parse_number(value *out) {
    size_t start = pos_;
    bool integral = true;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
      if (peek() >= '0' && peek() <= '9') return fail("a number may not have a leading zero");
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return fail("a digit is expected in a number");
    }
    if (peek() == '.') {
      integral = false;
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("a digit is expected after '.'");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("a digit is expected in the exponent");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    const char *first = text_.data() + start;
    const char *last = text_.data() + pos_;
    if (integral) {
      out->kind = kind::integer;
      auto [end, ec] = std::from_chars(first, last, out->integer);
      if (ec != std::errc() || end != last) {
        pos_ = start;
        return fail("the integer is out of range");
      }
      return true;
    }
    out->kind = kind::number;
    auto [end, ec] = std::from_chars(first, last, out->number);
    if (ec != std::errc() || end != last || !std::isfinite(out->number)) {
      pos_ = start;
      return fail("the number is out of range");
    }
    return true;
  }

  static void append_utf8(std::string *out, uint32_t cp) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool hex4(uint32_t *out) {
    if (text_.size() - pos_ < 4) return fail("\\u needs four hexadecimal digits");
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text_[pos_ + k];
      uint32_t d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return fail("\\u needs four hexadecimal digits");
      v = v * 16 + d;
    }
    pos_ += 4;
    *out = v;
    return true;
  }

  bool parse_escape(std::string *out) {
    ++pos_; /* the backslash */
    if (at_end()) return fail("the string is not closed");
    char c = text_[pos_++];
    switch (c) {
      case '"': out->push_back('"'); return true;
      case '\\': out->push_back('\\'); return true;
      case '/': out->push_back('/'); return true;
      case 'b': out->push_back('\b'); return true;
      case 'f': out->push_back('\f'); return true;
      case 'n': out->push_back('\n'); return true;
      case 'r': out->push_back('\r'); return true;
      case 't': out->push_back('\t'); return true;
      case 'u': break;
      default:
        --pos_;
        return fail(std::string("unknown escape '\\") + printable(c) + "'");
    }
    uint32_t cp;
    if (!hex4(&cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("a low surrogate without a high one");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") return fail("a high surrogate without a low one");
      pos_ += 2;
      uint32_t low;
      if (!hex4(&low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without a low one");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  /* One UTF-8 sequence starting at pos_, copied to out. */
  bool copy_utf8(std::string *out) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text_[pos_ + k]); };
    unsigned char b0 = byte(0);
    size_t n;
    uint32_t cp, min;
    if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; cp = b0 & 0x1F; min = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; cp = b0 & 0x0F; min = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; cp = b0 & 0x07; min = 0x10000; }
    else return fail("the string is not valid UTF-8");
    if (text_.size() - pos_ < n) return fail("the string is not valid UTF-8");
    for (size_t k = 1; k < n; ++k) {
      if ((byte(k) & 0xC0) != 0x80) return fail("the string is not valid UTF-8");
      cp = (cp << 6) | (byte(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return fail("the string is not valid UTF-8");
    out->append(text_.data() + pos_, n);
    pos_ += n;
    return true;
  }

  bool parse_string(std::string *out) {
    ++pos_; /* the opening quote */
    for (;;) {
      if (at_end()) return fail("the string is not closed");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!parse_escape(out)) return false;
      } else if (c < 0x20) {
        return fail("a control character must be escaped in a string");
      } else if (c < 0x80) {
        /* A run of plain characters is copied at once. */
        size_t end = pos_ + 1;
        while (end < text_.size()) {
          unsigned char d = static_cast<unsigned char>(text_[end]);
          if (d == '"' || d == '\\' || d < 0x20 || d >= 0x80) break;
          ++end;
        }
        out->append(text_.data() + pos_, end - pos_);
        pos_ = end;
      } else if (!copy_utf8(out)) {
        return false;
      }
    }
  }

  std::string_view text_;
  int max_depth_;
  size_t pos_ = 0;
  parse_error error_;
};

}  // namespace

const value *value::find(std::string_view key) const {
  for (const auto &[k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

std::string_view kind_name(json::kind k) {
  switch (k) {
    case kind::null: return "null";
    case kind::boolean: return "a boolean";
    case kind::integer: return "an integer";
    case kind::number: return "a number";
    case kind::string: return "a string";
    case kind::array: return "an array";
    case kind::object: return "an object";
  }
  return "a value";
}

bool parse(std::string_view text, value *out, parse_error *error, int max_depth) {
  *out = value{};
  parser p(text, max_depth);
  return p.parse_document(out, error);
}

}  // namespace hk::json
