#include "hostkernel/formatter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace hk {

namespace {

/* Flags of one item: at most this many are kept (repeats add nothing). */
constexpr size_t max_flags = 8;

struct item_flags {
  char text[max_flags + 1] = {};
  size_t size = 0;

  void push_back(char c) {
    if (size < max_flags) text[size++] = c;
  }
  bool has(char c) const { return std::memchr(text, c, size) != nullptr; }
};

/* One conversion item as read from the format. */
struct conversion_item {
  item_flags flags;
  int width = -1;
  bool width_star = false;
  int precision = -1;
  bool precision_star = false;
  std::string_view length;   /* a literal: the item outlives its format */
  char conversion = 0;
};

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int read_number(const char *&p) {
  long n = 0;
  while (is_digit(*p)) {
    if (n <= format_limit) n = n * 10 + (*p - '0');
    ++p;
  }
  return static_cast<int>(std::min<long>(n, format_limit));
}

/* Reads flags, width, precision, length and conversion after a '%'; p ends
 * on the conversion character (or the NUL when there is none). */
conversion_item read_conversion(const char *&p) {
  conversion_item s;
  while (is_flag(*p)) s.flags.push_back(*p++);
  if (*p == '*') {
    s.width_star = true;
    ++p;
  } else if (is_digit(*p)) {
    s.width = read_number(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      s.precision_star = true;
      ++p;
    } else {
      s.precision = read_number(p);
    }
  }
  switch (*p) {
    case 'h':
      s.length = p[1] == 'h' ? "hh" : "h";
      p += s.length.size();
      break;
    case 'l':
      s.length = p[1] == 'l' ? "ll" : "l";
      p += s.length.size();
      break;
    case 'j':
    case 't':
    case 'L':
    case 'q': {
      static constexpr std::string_view single[] = {"j", "t", "L", "q"};
      s.length = single[std::string_view("jtLq").find(*p++)];
      break;
    }
    default:
      break;
  }
  s.conversion = *p;
  return s;
}

/* Numbers d i u o x X f F e E g G a A; the others c s p. */
bool is_numeric(char c) {
  switch (c) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      return true;
    default:
      return false;
  }
}
bool is_conversion(char c) { return is_numeric(c) || c == 'c' || c == 's' || c == 'p'; }
bool is_signed(char c) { return c == 'd' || c == 'i'; }
bool is_unsigned(char c) { return c == 'u' || c == 'o' || c == 'x' || c == 'X'; }
bool wide_integer(std::string_view l) {
  return l == "l" || l == "ll" || l == "j" || l == "t" || l == "q" || l == "L";
}

/* The C format of one item: '%', flags, width, precision, length, conversion. */
struct c_format {
  char text[48];
};

/* Formats one value; most fit the stack buffer, so one snprintf does. */
template <typename T>
void append_printf(std::string &out, const c_format &form, T value) {
  char small[256];
  int n = std::snprintf(small, sizeof small, form.text, value);
  if (n <= 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
    return;
  }
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, form.text, value);
  out.resize(at + static_cast<size_t>(n));
}

void append_padded(std::string &out, std::string_view text, const conversion_item &s) {
  size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
  size_t pad = width > text.size() ? width - text.size() : 0;
  bool left = s.flags.has('-');
  if (!left) out.append(pad, ' ');
  out.append(text);
  if (left) out.append(pad, ' ');
}

/* Writes a number of at most format_limit in decimal; returns the end. */
char *put_decimal(char *p, int n) {
  char digits[8];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && k < 8);
  while (k > 0) *p++ = digits[--k];
  return p;
}

/* The C format of one numeric item, with the width and precision settled
 * (both at most format_limit, so the text always fits). */
c_format c_conversion(const conversion_item &s, std::string_view length) {
  c_format f;
  char *p = f.text;
  *p++ = '%';
  std::memcpy(p, s.flags.text, s.flags.size);
  p += s.flags.size;
  if (s.width >= 0) p = put_decimal(p, s.width);
  if (s.precision >= 0) {
    *p++ = '.';
    p = put_decimal(p, s.precision);
  }
  std::memcpy(p, length.data(), length.size());
  p += length.size();
  *p++ = s.conversion;
  *p = '\0';
  return f;
}

/* The C format with which format_number writes the item. */
c_format number_form(const conversion_item &s) {
  if (is_signed(s.conversion) || is_unsigned(s.conversion)) return c_conversion(s, "ll");
  return c_conversion(s, s.length == "L" ? "L" : "");
}

/* A numeric item's value, read as its conversion and length say, written
 * by its C format (number_form) to out: by append with a string, in place
 * with a buffer (false when the text and its NUL do not fit). */
template <typename Write>
auto write_number(const conversion_item &s, va_list *args, Write &&write) {
  char c = s.conversion;
  if (is_signed(c)) {
    long long v;
    if (wide_integer(s.length)) v = va_arg(*args, long long);
    else if (s.length == "h") v = static_cast<short>(va_arg(*args, int));
    else if (s.length == "hh") v = static_cast<signed char>(va_arg(*args, int));
    else v = va_arg(*args, int);
    return write(v);
  }
  if (is_unsigned(c)) {
    unsigned long long v;
    if (wide_integer(s.length)) v = va_arg(*args, unsigned long long);
    else if (s.length == "h") v = static_cast<unsigned short>(va_arg(*args, unsigned));
    else if (s.length == "hh") v = static_cast<unsigned char>(va_arg(*args, unsigned));
    else v = va_arg(*args, unsigned);
    return write(v);
  }
  if (s.length == "L") return write(va_arg(*args, long double));
  return write(va_arg(*args, double));
}

void format_number(std::string &out, const conversion_item &s, const c_format &form, va_list *args) {
  write_number(s, args, [&](auto value) { append_printf(out, form, value); });
}

/*
 * Formats that are one item and nothing else -- each conversion of
 * string.format, and "%.14g", with which every number a script turns into
 * text is formatted -- kept read and settled while they repeat: the last
 * eight of them, so that a loop that uses no more than eight always finds
 * its own.
 */
struct lone_item {
  char format[24] = {};
  size_t length = 0;        /* 0: the slot is free */
  conversion_item item;
  c_format form{};          /* numeric items: their C format */
};
constexpr size_t lone_item_slots = 8;
thread_local lone_item lone_items[lone_item_slots];
thread_local size_t next_lone_slot = 0;

/* The kept lone item of this format, or null. */
const lone_item *find_lone(const char *format) {
  if (format[0] != '%') return nullptr;
  size_t n = strnlen(format, sizeof lone_item::format);
  if (n < 2 || n >= sizeof lone_item::format) return nullptr;
  for (const lone_item &slot : lone_items)
    if (slot.length == n && slot.format[n - 1] == format[n - 1] &&
        std::memcmp(slot.format, format, n) == 0)
      return &slot;
  return nullptr;
}

/* Keeps an item that is the whole format and takes no '*' argument, in
 * place of the one kept longest. */
void remember_lone(const char *format, const conversion_item &s) {
  if (s.width_star || s.precision_star) return;
  size_t n = std::strlen(format);
  if (n < 2 || n >= sizeof lone_item::format) return;
  lone_item &slot = lone_items[next_lone_slot];
  next_lone_slot = (next_lone_slot + 1) % lone_item_slots;
  std::memcpy(slot.format, format, n + 1);
  slot.length = n;
  slot.item = s;
  if (is_numeric(s.conversion)) slot.form = number_form(s);
}

void format_text(std::string &out, conversion_item &s, va_list *args) {
  if (s.width_star) {
    /* The host's counted text: the length stands where a width would. */
    int length = va_arg(*args, int);
    if (s.precision_star) va_arg(*args, int);
    const char *text = va_arg(*args, const char *);
    if (text != nullptr && length > 0) out.append(text, static_cast<size_t>(length));
    return;
  }
  if (s.precision_star) {
    int p = va_arg(*args, int);
    s.precision = p < 0 ? -1 : std::min(p, format_limit);
  }
  const char *text = va_arg(*args, const char *);
  if (text == nullptr) text = "(null)";
  size_t n = s.precision >= 0 ? strnlen(text, static_cast<size_t>(s.precision)) : std::strlen(text);
  append_padded(out, std::string_view(text, n), s);
}

/* Takes the '*' width and precision of a non-text item from the arguments. */
void settle_stars(conversion_item &s, va_list *args) {
  if (s.width_star) {
    int w = va_arg(*args, int);
    if (w < 0) {
      s.flags.push_back('-');
      w = w == INT32_MIN ? format_limit : -w;
    }
    s.width = std::min(w, format_limit);
  }
  if (s.precision_star) {
    int p = va_arg(*args, int);
    s.precision = p < 0 ? -1 : std::min(p, format_limit);
  }
}

/* Writes one conversion item whose conversion is read and whose '*' arguments
 * are taken ('s' takes its own). */
void format_settled(std::string &out, conversion_item &s, va_list *args) {
  if (s.conversion == 'c') {
    char ch = static_cast<char>(va_arg(*args, int));
    append_padded(out, std::string_view(&ch, 1), s);
  } else if (s.conversion == 'p') {
    conversion_item pointer;
    if (s.flags.has('-')) pointer.flags.push_back('-');
    pointer.width = s.width;
    pointer.conversion = 'p';
    append_printf(out, c_conversion(pointer, ""), va_arg(*args, void *));
  } else {
    format_number(out, s, number_form(s), args);
  }
}

void format_lone(std::string &out, const lone_item &kept, va_list *args) {
  conversion_item s = kept.item;
  if (s.conversion == 's') format_text(out, s, args);
  else if (is_numeric(s.conversion)) format_number(out, s, kept.form, args);
  else format_settled(out, s, args);
}

}  // namespace

formatted format_host(const char *format, va_list *args) {
  formatted result;
  if (format == nullptr) return result;
  std::string &out = result.text;
  if (const lone_item *kept = find_lone(format)) {
    format_lone(out, *kept, args);
    return result;
  }
  for (const char *p = format; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    const char *start = p++;
    if (*p == '%') {
      out.push_back('%');
      continue;
    }
    conversion_item s = read_conversion(p);
    if (s.conversion == 'z' && !s.width_star && !s.precision_star) {
      result.level = std::max(s.width, 0);
      continue;
    }
    if (!is_conversion(s.conversion)) {
      /* Not a conversion: its text stands as it is. */
      out.append(start, s.conversion ? p + 1 : p);
      if (!s.conversion) break;
      continue;
    }
    if (start == format && p[1] == '\0') remember_lone(format, s);
    if (s.conversion == 's') {
      format_text(out, s, args);
      continue;
    }
    settle_stars(s, args);
    format_settled(out, s, args);
  }
  return result;
}

int32_t format_to_buffer(char *buffer, int32_t capacity, const char *format, va_list *args) {
  if (buffer == nullptr || capacity <= 0) return 0;
  const lone_item *kept = format ? find_lone(format) : nullptr;
  if (kept != nullptr && is_numeric(kept->item.conversion)) {
    /* Written in place when text and NUL fit; else the general way below. */
    va_list copy;
    va_copy(copy, *args);
    int n = write_number(kept->item, &copy, [&](auto value) {
      return std::snprintf(buffer, static_cast<size_t>(capacity), kept->form.text, value);
    });
    va_end(copy);
    if (n >= 0 && n < capacity) return n;
  }
  return copy_to_buffer(format_host(format, args).text, buffer, capacity);
}

int32_t copy_to_buffer(const std::string &text, char *buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity));
  std::memcpy(buffer, text.data(), n);
  if (n < static_cast<size_t>(capacity)) buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

}  // namespace hk
