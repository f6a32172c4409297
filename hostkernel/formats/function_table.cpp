/*
 * Implements the host functions and the lookups that find them by name or id. Each row of a
 * constant list gives a function's limits, flags and implementation, and a table of public
 * definitions is built from it, with one entry instantiated per row. A call enters through that
 * entry, which checks the argument block unless the function takes a bare value or text, then runs
 * the implementation on a small call object. Implementations write their answer through that
 * object and return a status; for a bad argument they store a missing or empty result first and
 * then return the warning.
 */
#include "hostkernel/formats/function_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "host/item.h"
#include "hostkernel/formats/decimal_text.h"
#include "hostkernel/formats/format_status.h"
#include "hostkernel/session.h"

namespace hk::formats {

namespace {

using vek::function_argument_block;
using vek::function_argument_entry;
using vek::host_text_descriptor;
using vek::status_t;

double missing() { return std::bit_cast<double>(vek::missing_double_bits); }

/* Argument kind masks: 3 bits per argument, 001 numeric, 010 character. */
constexpr uint32_t repeat_kind(uint32_t kind, int count) {
  // Argument i takes bits 3i to 3i+2: two numeric arguments give binary 001001, or 9. Ten
  // arguments use 30 of the 32 bits.
  uint32_t mask = 0;
  for (int i = 0; i < count; ++i) mask |= kind << (3 * i);
  return mask;
}
constexpr uint32_t num = 1, chr = 2;
constexpr uint32_t all_numeric = repeat_kind(num, 10);
constexpr uint32_t all_character = repeat_kind(chr, 10);

/* What an entry is handed: the argument block, or the first argument's
 * value or text pointer. */
struct call {
  const function_definition &def;
  // Points to the argument block, or for F_VALUE to a double or text descriptor and for F_TEXT to
  // characters; count, number and text may be used only with a block.
  void *arguments;
  void *result;

  function_argument_block &block() const { return *static_cast<function_argument_block *>(arguments); }
  int count() const { return static_cast<int>(block().count); }
  // Reads without a check of its own; check_block has already refused a wrong kind or a null
  // value.
  double number(int i) const {
    return *static_cast<const double *>(block().arguments[i].value);
  }
  std::string_view text(int i) const {
    auto *t = static_cast<const host_text_descriptor *>(block().arguments[i].value);
    return t->text ? std::string_view(t->text, t->length) : std::string_view();
  }
  status_t give(double v) const {
    *static_cast<double *>(result) = v;
    return vek::status_ok;
  }
  // A text longer than the result's capacity is cut without a warning. The copy is skipped for an
  // empty text, which may have no address.
  status_t give(std::string_view s) const {
    auto *r = static_cast<host_text_descriptor *>(result);
    size_t n = std::min<size_t>(s.size(), r->capacity);
    if (n > 0) std::memcpy(r->text, s.data(), n);
    r->length = static_cast<uint16_t>(n);
    return vek::status_ok;
  }
  // Leaves the result untouched, so callers give a value before returning this.
  status_t invalid() const { return fail_with(status_invalid_argument, {def.name}); }
};

using implementation = status_t (*)(const call &c);

// Follows the session's own case table when there is one and folds just a to z otherwise.
char upper(char c) {
  if (session::has_current())
    return static_cast<char>(session::current().upper_table()[static_cast<uint8_t>(c)]);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  if (session::has_current())
    return static_cast<char>(session::current().lower_table()[static_cast<uint8_t>(c)]);
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

status_t f_abs(const call &c) {
  double x = c.number(0);
  // A missing argument is handed back as it came, so its NaN is not replaced by the standard one.
  return c.give(std::isnan(x) ? x : std::fabs(x));
}

status_t f_sqrt(const call &c) {
  auto *x = static_cast<const double *>(c.arguments);
  // The entry runs no block check for F_VALUE functions, so the null test has to be here.
  if (x == nullptr) return fail_with(status_wrong_argument_count, {c.def.name, "0"});
  if (std::isnan(*x)) return c.give(*x);
  if (*x < 0) {
    c.give(missing());
    return c.invalid();
  }
  return c.give(std::sqrt(*x));
}

status_t f_mod(const call &c) {
  double a = c.number(0), b = c.number(1);
  if (std::isnan(a) || std::isnan(b)) return c.give(missing());
  if (b == 0) {
    c.give(missing());
    return c.invalid();
  }
  // The remainder takes the sign of the first argument: MOD(-7, 3) is -1.
  return c.give(std::fmod(a, b));
}

status_t f_round(const call &c) {
  double x = c.number(0), unit = c.count() > 1 ? c.number(1) : 1.0;
  if (std::isnan(x)) return c.give(x);
  if (std::isnan(unit) || unit <= 0) {
    c.give(missing());
    return c.invalid();
  }
  /* Half away from zero on the decimal quotient, as the formats round; the
   * multiple is then the nearest double to its decimal (2.68, not
   * 2.6800000000000002) while its digits fit a double's 15. */
  const double whole = round_half_away(x / unit);
  double r = whole * unit;
  // From 1e15 on, the multiple count has more than 15 digits and the trip through text would
  // damage it, so the product stays as it is.
  if (std::fabs(whole) < 1e15 && std::isfinite(r)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", r);
    r = std::strtod(text, nullptr);
  }
  return c.give(r);
}

template <typename Pick>
status_t extreme(const call &c, Pick better) {
  // The first number present is taken without comparing, since a comparison with the NaN held here
  // would be false. With no number present, that NaN is the result.
  double best = missing();
  bool any = false;
  for (int i = 0; i < c.count(); ++i) {
    double x = c.number(i);
    if (std::isnan(x)) continue;
    if (!any || better(x, best)) best = x;
    any = true;
  }
  return c.give(best);
}
status_t f_max(const call &c) { return extreme(c, [](double x, double b) { return x > b; }); }
status_t f_min(const call &c) { return extreme(c, [](double x, double b) { return x < b; }); }

status_t f_sum(const call &c) {
  double sum = 0;
  bool any = false;
  for (int i = 0; i < c.count(); ++i)
    if (!std::isnan(c.number(i))) {
      sum += c.number(i);
      any = true;
    }
  // A sum without any value present is missing, not 0.
  return c.give(any ? sum : missing());
}

status_t f_sumprod(const call &c) {
  double sum = 0;
  bool any = false;
  // The bound needs both halves of a pair, so a last argument without a partner is not read. A
  // pair with either half missing adds nothing: (2, 3, missing, 5) gives 6.
  for (int i = 0; i + 1 < c.count(); i += 2) {
    double x = c.number(i), y = c.number(i + 1);
    if (std::isnan(x) || std::isnan(y)) continue;
    sum += x * y;
    any = true;
  }
  return c.give(any ? sum : missing());
}

status_t f_length(const call &c) {
  auto *t = static_cast<const host_text_descriptor *>(c.arguments);
  if (t == nullptr) return fail_with(status_wrong_argument_count, {c.def.name, "0"});
  // A descriptor without text counts as empty, and a text of blanks alone also gives 0.
  size_t n = t->text ? t->length : 0;
  while (n > 0 && t->text[n - 1] == ' ') --n;
  return c.give(static_cast<double>(n));
}

status_t f_firstdigit(const call &c) {
  // The text must end in a NUL, as no length comes with it. Positions count from 1, so "ab7" gives
  // 3 and 0 is left to mean none.
  auto *text = static_cast<const char *>(c.arguments);
  if (text == nullptr) return c.give(0.0);
  for (size_t i = 0; text[i] != '\0'; ++i)
    if (text[i] >= '0' && text[i] <= '9') return c.give(static_cast<double>(i + 1));
  return c.give(0.0);
}

template <char (*Map)(char)>
status_t mapped(const call &c) {
  std::string s(c.text(0));
  for (char &ch : s) ch = Map(ch);
  return c.give(s);
}

status_t f_substr(const call &c) {
  std::string_view s = c.text(0);
  double position = c.number(1);
  // Without a length the rest of the text is taken: position 2 of five characters gives 5 - 2 + 1
  // = 4.
  double length = c.count() > 2 ? c.number(2) : static_cast<double>(s.size()) - position + 1;
  // These tests must precede the casts, because converting a NaN or negative value to size_t is
  // undefined. A position just behind the end is allowed and gives an empty text.
  if (std::isnan(position) || std::isnan(length) || position < 1 ||
      position > static_cast<double>(s.size()) + 1 || length < 0) {
    c.give(std::string_view());
    return c.invalid();
  }
  auto from = static_cast<size_t>(position) - 1;
  // The minimum is taken as doubles so that a huge length is cut to what remains before the cast;
  // fractions are dropped.
  auto n = static_cast<size_t>(std::min(length, static_cast<double>(s.size() - from)));
  return c.give(s.substr(from, n));
}

status_t f_concat(const call &c) {
  std::string s;
  for (int i = 0; i < c.count(); ++i) s += c.text(i);
  return c.give(s);
}

status_t f_join(const call &c) {
  std::string s;
  for (int i = 1; i < c.count(); ++i) {
    // The separator goes between texts only, also around empty ones: "a", "" and "b" joined by "-"
    // give "a--b".
    if (i > 1) s += c.text(0);
    s += c.text(i);
  }
  return c.give(s);
}

status_t f_translate(const call &c) {
  std::string s(c.text(0));
  // Pairs apply in turn to the text already changed, so mapping a to b and then b to c turns "a"
  // into "c".
  for (int i = 1; i + 1 < c.count(); i += 2) {
    std::string_view to = c.text(i), from = c.text(i + 1);
    for (char &ch : s) {
      size_t k = from.find(ch);
      // The first match in from decides, and a character with no partner in a shorter to becomes a
      // blank.
      if (k != std::string_view::npos) ch = k < to.size() ? to[k] : ' ';
    }
  }
  return c.give(s);
}

// Answers 0 at once, without waiting or reading the argument.
status_t f_sleep(const call &c) { return c.give(0.0); }

constexpr uint32_t F_CHAR = vek::function_flag_char_result;
constexpr uint32_t F_EVEN = vek::function_flag_even_count;
constexpr uint32_t F_ODD = vek::function_flag_odd_count;
constexpr uint32_t F_NIL = vek::function_flag_nil_as_empty;
constexpr uint32_t F_VALUE = vek::function_flag_pass_value;
constexpr uint32_t F_TEXT = vek::function_flag_pass_text;
constexpr uint32_t F_BIT4 = vek::function_flag_kind_bit4;
constexpr uint32_t F_REFUSED = vek::function_flag_refused;

struct row {
  const char *name;
  // A max of 0 means no limit of the function's own; check_block then allows 32767.
  int16_t min, max;
  uint32_t flags, mask;
  implementation run;
};

// Order matters: a function's id is its position plus one, from ABS at 1 to SLEEP at 17. New rows
// belong at the end if existing ids are to stay the same.
const row rows[] = {
    {"ABS", 1, 1, 0, num, f_abs},
    {"SQRT", 1, 1, F_VALUE, num, f_sqrt},
    {"MOD", 2, 2, 0, repeat_kind(num, 2), f_mod},
    {"ROUND", 1, 2, 0, repeat_kind(num, 2), f_round},
    {"MAX", 1, 0, 0, all_numeric, f_max},
    {"MIN", 1, 0, 0, all_numeric, f_min},
    {"SUM", 1, 0, 0, all_numeric, f_sum},
    {"SUMPROD", 2, 0, F_EVEN, all_numeric, f_sumprod},
    {"LENGTH", 1, 1, F_VALUE, chr, f_length},
    {"FIRSTDIGIT", 1, 1, F_TEXT | F_NIL, chr, f_firstdigit},
    {"UPCASE", 1, 1, F_CHAR, chr, mapped<upper>},
    {"LOWCASE", 1, 1, F_CHAR, chr, mapped<lower>},
    {"SUBSTR", 2, 3, F_CHAR, chr | num << 3 | num << 6, f_substr},
    {"CONCAT", 1, 0, F_CHAR | F_NIL, all_character, f_concat},
    {"JOIN", 2, 0, F_CHAR | F_BIT4, all_character, f_join},
    {"TRANSLATE", 3, 0, F_CHAR | F_ODD, all_character, f_translate},
    {"SLEEP", 1, 1, F_REFUSED, num, f_sleep},
};
constexpr size_t row_count = std::size(rows);

/* Checks a block against the descriptor: the count, and each kind. */
status_t check_block(const function_definition &def, const function_argument_block *block) {
  if (block == nullptr) return fail_with(status_wrong_argument_count, {def.name, "0"});
  const vek::function_descriptor &d = def.descriptor;
  int n = static_cast<int>(block->count);
  int max = d.max_arguments > 0 ? d.max_arguments : 32767;
  if (n < d.min_arguments || n > max)
    return fail_with(status_wrong_argument_count, {def.name, std::to_string(n)});
  for (int i = 0; i < n; ++i) {
    const function_argument_entry &a = block->arguments[i];
    // Arguments are numbered from 1 here and in the inserts, while the array counts from 0.
    uint8_t expected = vek::function_argument_numeric(d.type_mask, i + 1)
                           ? vek::function_kind_numeric
                           : vek::function_kind_character;
    // With this flag the bit is required, not just accepted, since the kinds are compared for
    // equality.
    if (d.flags & F_BIT4) expected |= vek::function_kind_bit4;
    if (a.kind != expected || a.value == nullptr)
      return fail_with(status_wrong_argument_kind, {def.name, std::to_string(i + 1)});
  }
  return vek::status_ok;
}

template <size_t Index>
int32_t entry(void *arguments, void *result);

template <size_t... I>
constexpr auto make_table(std::index_sequence<I...>) {
  // A host function receives just its arguments and result, so the row index is built into each
  // entry as a template parameter. This is also why entry is declared above and defined below: the
  // table needs its address, and its body reads the table.
  return std::array<function_definition, sizeof...(I)>{function_definition{
      rows[I].name,
      vek::function_descriptor{0, rows[I].min, rows[I].max, 0, rows[I].flags, rows[I].mask},
      &entry<I>}...};
}

const auto table = make_table(std::make_index_sequence<row_count>{});

template <size_t Index>
int32_t entry(void *arguments, void *result) {
  const function_definition &def = table[Index];
  // Tested before anything runs, because implementations write through the result without checking
  // it.
  if (result == nullptr) return fail_with(status_wrong_argument_kind, {def.name, "0"});
  uint32_t flags = def.descriptor.flags;
  if (!(flags & (F_VALUE | F_TEXT))) {
    status_t s = check_block(def, static_cast<const function_argument_block *>(arguments));
    if (s != vek::status_ok) return s;
  }
  return rows[Index].run(call{def, arguments, result});
}

}  // namespace

// Folds a to z only, independent of the session's tables, so a name resolves alike in every
// session. Equal lengths are required first, which keeps the character loop inside both names.
const function_definition *find_function(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const function_definition &f : table) {
    size_t n = std::strlen(f.name);
    if (n != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      char ch = name[i];
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      same = ch == f.name[i];
    }
    if (same) return &f;
  }
  return nullptr;
}

// The pointer must come from this table. Ids start at 1, so 0 is free and function_of_id answers
// it with null.
uint32_t function_id(const function_definition *f) {
  return static_cast<uint32_t>(f - table.data()) + 1;
}

const function_definition *function_of_id(uint32_t id) {
  return id >= 1 && id <= table.size() ? &table[id - 1] : nullptr;
}

}  // namespace hk::formats
