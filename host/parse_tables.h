/*
 * The template compiler's records: the parse-table descriptor that a
 * template class's provider hands to the compiler, the reduce-action record
 * of method 262, the scanner's token record and the parse context.
 *
 * Tables of the descriptor (signed 16-bit unless stated).  Symbols: tokens
 * are 1 to token_count, nonterminals first_nonterminal onwards, a negative
 * number -m is action marker m.
 *   1  right-hand sides: per production its length, then its symbols from
 *      the last to the first
 *   2  start of each production in table 1
 *   3  left-hand nonterminal of each production (0 = first_nonterminal)
 *   4  prediction: production numbers of the packed LL(1) table (below);
 *      its length is the descriptor's fourth count
 *   5  prediction: row base of each nonterminal in tables 4 and 12
 *   6  reduce action number of marker m at entry m - 1 (0: marker unused)
 *   7  start in table 8 of the value list of marker m at entry m - 1, or -1
 *   8  value lists: a count, then the values
 *   9  token names (bytes): each a length byte and its characters
 *   10 start of each token's name in table 9
 *   11 the token numbers in the byte order of their names
 *   12 prediction: the nonterminal (0-based) that owns each entry of
 *      table 4, -1 for a free entry
 *   13 kind of each token: 0 a keyword, 1 punctuation, 2 a class of the
 *      scanner (names, quoted strings, numbers ...), 3 the end of the input
 *   14 number of tokens that predict a production of each nonterminal
 *   15 first production of each nonterminal
 *
 * The packed prediction table: nonterminal n (0-based) on lookahead token t
 * expands production table4[table5[n] + t - 1] when table12 at that entry
 * is n; otherwise no production of n starts with t (a syntax error).  A
 * production that can derive nothing is entered under every token that may
 * follow its nonterminal anywhere in the grammar.  The right-hand sides of
 * table 1 are stored last symbol first, so a parser pushes them onto its
 * stack in table order.
 */
#ifndef VEK_HOST_PARSE_TABLES_H
#define VEK_HOST_PARSE_TABLES_H

#include <cstddef>
#include <cstdint>

namespace vek {

constexpr size_t parse_table_count = 15;

struct parse_table_descriptor {
  uint16_t version;               /* 0: 1 */
  uint16_t first_nonterminal;     /* 2 */
  uint16_t token_count;           /* 4 */
  uint16_t prediction_length;     /* 6: entries of tables 4 and 12 */
  const void *tables[parse_table_count]; /* 8: tables 1 to 15 */
  uint16_t settings[3];           /* 128: compiler settings, kept as given */
  uint8_t reserved0[58];
  uint64_t setting_192;           /* 192 */
  uint8_t reserved1[128];
};
static_assert(sizeof(parse_table_descriptor) == 328);
static_assert(offsetof(parse_table_descriptor, first_nonterminal) == 2);
static_assert(offsetof(parse_table_descriptor, token_count) == 4);
static_assert(offsetof(parse_table_descriptor, prediction_length) == 6);
static_assert(offsetof(parse_table_descriptor, tables) == 8);
static_assert(offsetof(parse_table_descriptor, tables) + 8 * (parse_table_count - 1) == 120);
static_assert(offsetof(parse_table_descriptor, settings) == 128);
static_assert(offsetof(parse_table_descriptor, setting_192) == 192);

/* The value of item 2 of method 262: an action number and its values. */
struct reduce_action_record {
  int16_t action;
  int16_t count;
  /* count int16_t values follow */
};
static_assert(sizeof(reduce_action_record) == 4);
static_assert(offsetof(reduce_action_record, count) == 2);

/* Value i (0 or 1) of a reduce record; -1 beyond its count. */
inline int16_t reduce_value(const reduce_action_record *record, int i) {
  if (i >= record->count) return -1;
  return reinterpret_cast<const int16_t *>(record + 1)[i];
}

/* The scanner's current token (item 1 of method 262). */
struct scan_token {
  uint8_t reserved0[16];
  int16_t token_class;            /* 16: token_class_quoted for a quoted string */
  uint8_t reserved1[6];
  const char *text;               /* 24: a quoted string's text includes its quotes */
  uint8_t reserved2[10];
  uint16_t length;                /* 42 */
  uint8_t reserved3[4];
  const char *written;            /* 48: the token as written */
};
static_assert(offsetof(scan_token, token_class) == 16);
static_assert(offsetof(scan_token, text) == 24);
static_assert(offsetof(scan_token, length) == 42);
static_assert(offsetof(scan_token, written) == 48);
static_assert(sizeof(scan_token) == 56);

/* Token classes the host's services know by number (the token numbers of
 * the layout language): quoted strings, integers, numbers and "(". */
constexpr int16_t token_class_quoted = 3;
constexpr int16_t token_class_integer = 4;
constexpr int16_t token_class_number = 5;
constexpr int16_t token_class_open_paren = 22;

/* The compiler's parse context (item 0 of method 262). */
struct parse_context {
  uint8_t reserved0[176];
  uint8_t error;                  /* 176: set to 1 when a WHERE expression fails */
  uint8_t reserved1[71];
  void *scanner;                  /* 248: word 31 */
};
static_assert(offsetof(parse_context, error) == 176);
static_assert(offsetof(parse_context, scanner) == 31 * 8);
static_assert(sizeof(parse_context) == 256);

}  // namespace vek

#endif
