/*
 * Validates packed parse tables and then answers the lookups that the parser and the scanner make
 * in them. The check binds pointers into the descriptor's tables, works out the counts from their
 * contents, and finally computes which tokens can start each nonterminal and which nonterminals
 * can be empty. Production and marker numbers are not range-checked by the lookups, so use these
 * only after the check has returned true. The tables are not copied and must outlive the view.
 */
#include "hostkernel/classes/template/grammar_view.h"

#include <algorithm>
#include <cctype>

namespace hk {

namespace {

// Tables are numbered from 1 here and in the messages, while the array starts at 0: number 13 is
// d->tables[12].
const int16_t *table(const vek::parse_table_descriptor *d, int number) {
  return static_cast<const int16_t *>(d->tables[number - 1]);
}

bool fail(std::string *why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

constexpr int32_t symbol_limit = 32767;

}  // namespace

bool grammar_view::check(const vek::parse_table_descriptor *d, std::string *why) {
  d_ = nullptr;
  if (d == nullptr) return fail(why, "no parse tables were given");
  if (d->version != 1) return fail(why, "the parse tables are of version " + std::to_string(d->version));
  for (size_t i = 0; i < vek::parse_table_count; ++i)
    if (d->tables[i] == nullptr) return fail(why, "table " + std::to_string(i + 1) + " is missing");
  tokens_ = d->token_count;
  prediction_length_ = d->prediction_length;
  // Symbols share one number line, which this equality keeps free of gaps: with 100 tokens, 1 to
  // 100 are tokens and 101 is nonterminal 0. Negative symbols are markers.
  if (tokens_ < 1 || d->first_nonterminal != tokens_ + 1)
    return fail(why, "the token count and the first nonterminal disagree");
  if (prediction_length_ < 1) return fail(why, "the prediction table is empty");
  rhs_ = table(d, 1);
  rhs_start_ = table(d, 2);
  lhs_ = table(d, 3);
  prediction_ = table(d, 4);
  base_ = table(d, 5);
  actions_ = table(d, 6);
  value_start_ = table(d, 7);
  values_ = table(d, 8);
  names_ = static_cast<const uint8_t *>(d->tables[8]);
  name_start_ = table(d, 10);
  order_ = table(d, 11);
  owner_ = table(d, 12);
  kinds_ = table(d, 13);
  const int16_t *first_production = table(d, 15);

  /* Nonterminals and productions, from the prediction table. */
  nonterminals_ = 0;
  productions_ = 0;
  for (int32_t i = 0; i < prediction_length_; ++i) {
    // An owner of -1 marks an unused entry of the packed table; its prediction is not looked at.
    // The counts are the highest number found plus one.
    if (owner_[i] < -1) return fail(why, "prediction entry " + std::to_string(i) + " has a bad owner");
    if (owner_[i] < 0) continue;
    nonterminals_ = std::max(nonterminals_, owner_[i] + 1);
    if (prediction_[i] < 0)
      return fail(why, "prediction entry " + std::to_string(i) + " names no production");
    productions_ = std::max(productions_, prediction_[i] + 1);
  }
  if (nonterminals_ < 1) return fail(why, "the prediction table predicts nothing");
  if (tokens_ + nonterminals_ > symbol_limit) return fail(why, "there are too many symbols");
  for (int32_t n = 0; n < nonterminals_; ++n) {
    if (first_production[n] < 0) return fail(why, "nonterminal " + std::to_string(n) + " has no first production");
    // A first production may lie beyond those the prediction table names, so it can raise the
    // count too. This has to happen before the loops below use productions_ as their bound.
    productions_ = std::max(productions_, first_production[n] + 1);
  }
  for (int32_t p = 0; p < productions_; ++p) {
    if (lhs_[p] < 0 || lhs_[p] >= nonterminals_)
      return fail(why, "production " + std::to_string(p) + " has a bad left side");
    // Left sides must not decrease from one production to the next, which puts the productions of
    // a nonterminal in one unbroken run.
    if (p > 0 && lhs_[p] < lhs_[p - 1] )
      return fail(why, "the productions of a nonterminal are not together");
  }
  for (int32_t n = 0; n < nonterminals_; ++n)
    if (lhs_[first_production[n]] != n)
      return fail(why, "nonterminal " + std::to_string(n) + "'s first production is not its own");
  for (int32_t i = 0; i < prediction_length_; ++i)
    if (owner_[i] >= 0 && lhs_[prediction_[i]] != owner_[i])
      return fail(why, "prediction entry " + std::to_string(i) + " names another nonterminal's production");

  /* Right-hand sides and markers. */
  rhs_length_ = 0;
  markers_ = 0;
  for (int32_t p = 0; p < productions_; ++p) {
    int32_t start = rhs_start_[p];
    if (start < 0) return fail(why, "production " + std::to_string(p) + " has a bad start");
    // A right side is stored as its length followed by its symbols: with start 10 and length 3,
    // the symbols are at 11 to 13 and the table is used up to 14 entries.
    int32_t length = rhs_[start];
    if (length < 0) return fail(why, "production " + std::to_string(p) + " has a bad length");
    rhs_length_ = std::max(rhs_length_, start + 1 + length);
    for (int32_t i = 1; i <= length; ++i) {
      int32_t symbol = rhs_[start + i];
      if (symbol == 0 || symbol > tokens_ + nonterminals_)
        return fail(why, "production " + std::to_string(p) + " holds the unknown symbol " + std::to_string(symbol));
      // Marker 7 is stored as -7, so the lowest negative symbol gives the marker count.
      if (symbol < 0) markers_ = std::max(markers_, -symbol);
    }
  }
  values_length_ = 0;
  for (int32_t m = 1; m <= markers_; ++m) {
    int32_t start = value_start_[m - 1];
    if (start < -1) return fail(why, "marker " + std::to_string(m) + " has a bad value list");
    // A start of -1 means that the marker has no value list. Otherwise the list has the same shape
    // as a right side, a count and then the values.
    if (start < 0) continue;
    int32_t count = values_[start];
    if (count < 0) return fail(why, "marker " + std::to_string(m) + " has a bad value count");
    values_length_ = std::max(values_length_, start + 1 + count);
  }

  /* Token names, their order and their kinds. */
  names_length_ = 0;
  std::vector<uint8_t> seen(static_cast<size_t>(tokens_) + 1, 0);
  std::fill(std::begin(punct_), std::end(punct_), 0);
  longest_keyword_ = 0;
  for (int32_t t = 1; t <= tokens_; ++t) {
    if (name_start_[t - 1] < 0) return fail(why, "token " + std::to_string(t) + " has a bad name start");
    // A name is one length byte followed by that many characters.
    names_length_ = std::max(names_length_, name_start_[t - 1] + 1 + names_[name_start_[t - 1]]);
    if (kinds_[t - 1] < token_kind_keyword || kinds_[t - 1] > token_kind_end)
      return fail(why, "token " + std::to_string(t) + " has an unknown kind");
    int32_t ordered = order_[t - 1];
    // With tokens_ entries, all within 1 to tokens_ and none repeated, each token occurs exactly
    // once.
    if (ordered < 1 || ordered > tokens_ || seen[ordered])
      return fail(why, "the token order is not a permutation of the tokens");
    seen[ordered] = 1;
  }
  // token_name returns an empty view while d_ is null, so d_ must be set before the loops below
  // read names.
  d_ = d;
  for (int32_t t = 1; t <= tokens_; ++t) {
    std::string_view name = token_name(t);
    if (name.empty()) return fail(why, "token " + std::to_string(t) + " has no name");
    // Only one-character punctuation can be found by its character; a longer punctuation name gets
    // no entry here.
    if (kinds_[t - 1] == token_kind_punctuation && name.size() == 1)
      punct_[static_cast<unsigned char>(name[0])] = t;
    if (kinds_[t - 1] == token_kind_keyword) longest_keyword_ = std::max(longest_keyword_, name.size());
  }
  for (int32_t i = 1; i < tokens_; ++i)
    if (token_name(order_[i - 1]) >= token_name(order_[i])) {
      d_ = nullptr;
      return fail(why, "the token order is not the order of the names");
    }
  derive_first_sets();
  return true;
}

void grammar_view::derive_first_sets() {
  // One extra column lets token numbers index a row directly, leaving column 0 unused. With 100
  // tokens, nonterminal 2 and token 5 meet at 2 * 101 + 5 = 207.
  stride_ = static_cast<size_t>(tokens_) + 1;
  first_.assign(stride_ * static_cast<size_t>(nonterminals_), 0);
  nullable_.assign(static_cast<size_t>(nonterminals_), 0);
  // A production may depend on a nonterminal whose set is still growing, so the passes repeat
  // until one adds nothing. Flags only go from 0 to 1, so this ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t p = 0; p < productions_; ++p) {
      int32_t n = lhs_[p];
      std::span<const int16_t> symbols = right_side(p);
      bool all_nullable = true;
      // Right sides are stored with the symbol read first at the end, as the parser's stack needs
      // them, so the walk goes backwards. It continues past a nonterminal only if that one can be
      // empty.
      for (auto it = symbols.rbegin(); it != symbols.rend() && all_nullable; ++it) {
        int32_t s = *it;
        if (s < 0) continue;
        if (is_token(s)) {
          uint8_t &bit = first_[static_cast<size_t>(n) * stride_ + static_cast<size_t>(s)];
          if (!bit) bit = 1, changed = true;
          all_nullable = false;
          break;
        }
        int32_t m = s - first_nonterminal();
        for (size_t t = 1; t < stride_; ++t) {
          uint8_t &bit = first_[static_cast<size_t>(n) * stride_ + t];
          if (!bit && first_[static_cast<size_t>(m) * stride_ + t]) bit = 1, changed = true;
        }
        if (!nullable_[m]) all_nullable = false;
      }
      // This is reached with the flag still set when the right side is empty, holds only markers,
      // or consists of nullable nonterminals and markers.
      if (all_nullable && !nullable_[n]) nullable_[n] = 1, changed = true;
    }
  }
}

int32_t grammar_view::predict(int32_t n, int32_t t) const {
  // Rows of different nonterminals overlap in one array. With base 40, token 3 looks at entry 42,
  // which counts only if n owns it; the base itself is not checked earlier, hence the range test.
  int32_t i = base_[n] + t - 1;
  if (i < 0 || i >= prediction_length_ || owner_[i] != n) return -1;
  return prediction_[i];
}

std::span<const int16_t> grammar_view::right_side(int32_t production) const {
  int32_t start = rhs_start_[production];
  return std::span<const int16_t>(rhs_ + start + 1, static_cast<size_t>(rhs_[start]));
}

std::span<const int16_t> grammar_view::marker_values(int32_t m) const {
  int32_t start = value_start_[m - 1];
  if (start < 0) return {};
  return std::span<const int16_t>(values_ + start + 1, static_cast<size_t>(values_[start]));
}

std::string_view grammar_view::token_name(int32_t t) const {
  if (d_ == nullptr || !is_token(t)) return {};
  const uint8_t *at = names_ + name_start_[t - 1];
  return std::string_view(reinterpret_cast<const char *>(at + 1), at[0]);
}

int32_t grammar_view::keyword(std::string_view word) const {
  if (word.empty() || word.size() > longest_keyword_) return 0;
  char upper[64];
  // A name's length byte allows up to 255 characters, so the longest keyword does not by itself
  // keep the word within this buffer.
  if (word.size() > sizeof upper) return 0;
  for (size_t i = 0; i < word.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
  std::string_view key(upper, word.size());
  int32_t low = 0, high = tokens_ - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    std::string_view name = token_name(order_[mid]);
    // Names are unique, so a match of another kind means that no keyword has this name.
    if (name == key) return kinds_[order_[mid] - 1] == token_kind_keyword ? order_[mid] : 0;
    if (name < key) low = mid + 1; else high = mid - 1;
  }
  return 0;
}

int32_t grammar_view::named_token(std::string_view name) const {
  for (int32_t t = 1; t <= tokens_; ++t)
    if (kinds_[t - 1] >= token_kind_class && token_name(t) == name) return t;
  return 0;
}

}  // namespace hk
