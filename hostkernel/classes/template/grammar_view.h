/*
 * A checked view of the parse tables a template class hands the compiler
 * (host/parse_tables.h).  The descriptor gives only the token count and the
 * prediction table's length; the other counts follow from the tables
 * themselves: the nonterminals are those that own prediction entries, the
 * productions those the prediction table names, the markers those the
 * right-hand sides hold.  Every index a table holds is checked against the
 * table it points into before the parser reads it.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_GRAMMAR_VIEW_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_GRAMMAR_VIEW_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/parse_tables.h"

namespace hk {

/* The kinds of table 13. */
enum token_kind : int16_t {
  token_kind_keyword = 0,
  token_kind_punctuation = 1,
  token_kind_class = 2,
  token_kind_end = 3,
};

class grammar_view {
 public:
  /* Checks a descriptor; false with the reason when it does not hold. */
  bool check(const vek::parse_table_descriptor *d, std::string *why);

  int32_t token_count() const { return tokens_; }
  int32_t first_nonterminal() const { return tokens_ + 1; }
  int32_t nonterminal_count() const { return nonterminals_; }
  int32_t production_count() const { return productions_; }
  int32_t marker_count() const { return markers_; }

  bool is_token(int32_t symbol) const { return symbol >= 1 && symbol <= tokens_; }
  bool is_nonterminal(int32_t symbol) const {
    return symbol > tokens_ && symbol <= tokens_ + nonterminals_;
  }

  /* The production that nonterminal n (0-based) expands on token t, or -1. */
  int32_t predict(int32_t n, int32_t t) const;
  /* A production's symbols in the order they are read. */
  std::span<const int16_t> right_side(int32_t production) const;
  int32_t left_side(int32_t production) const { return lhs_[production]; }
  /* Marker m's action (0: unused) and its value list. */
  int16_t marker_action(int32_t m) const { return actions_[m - 1]; }
  std::span<const int16_t> marker_values(int32_t m) const;

  std::string_view token_name(int32_t t) const;
  int16_t kind(int32_t t) const { return kinds_[t - 1]; }
  /* The keyword token of a word, without regard to case; 0 for none. */
  int32_t keyword(std::string_view word) const;
  /* The token of a punctuation character; 0 for none. */
  int32_t punctuation(char c) const { return punct_[static_cast<unsigned char>(c)]; }
  /* The token whose name is a scanner class or end name ("namex", "$$$"). */
  int32_t named_token(std::string_view name) const;

  /* Whether token t can start nonterminal n; whether n can derive nothing. */
  bool first_has(int32_t n, int32_t t) const {
    return first_[static_cast<size_t>(n) * stride_ + static_cast<size_t>(t)] != 0;
  }
  bool nullable(int32_t n) const { return nullable_[n] != 0; }

 private:
  void derive_first_sets();

  const vek::parse_table_descriptor *d_ = nullptr;
  int32_t tokens_ = 0, nonterminals_ = 0, productions_ = 0, markers_ = 0;
  int32_t prediction_length_ = 0, rhs_length_ = 0, values_length_ = 0, names_length_ = 0;
  const int16_t *rhs_ = nullptr, *rhs_start_ = nullptr, *lhs_ = nullptr;
  const int16_t *prediction_ = nullptr, *base_ = nullptr, *actions_ = nullptr;
  const int16_t *value_start_ = nullptr, *values_ = nullptr, *name_start_ = nullptr;
  const int16_t *order_ = nullptr, *owner_ = nullptr, *kinds_ = nullptr;
  const uint8_t *names_ = nullptr;
  int32_t punct_[256] = {};
  size_t longest_keyword_ = 0;
  size_t stride_ = 0;
  std::vector<uint8_t> first_;
  std::vector<uint8_t> nullable_;
};

}  // namespace hk

#endif
