#include "frame/kernel_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/globals.h"
#include "host/host_vector.h"

namespace {

using namespace vek;

int32_t len(std::string_view s) { return static_cast<int32_t>(s.size()); }

std::array<uint8_t, 256> ascii_upper_table() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}

/* ---- name equality ---------------------------------------------------- */

TEST(KernelNameEqual, ComparesThroughTheUpperCaseTable) {
  const auto upper = ascii_upper_table();
  struct Case {
    std::string_view a, b;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"template", "TEMPLATE", 1},
      {"layout", "layouts", 0},
      {"", "", 1},
      {"Tagset", "tagsex", 0},
      {"ab\xE9", "AB\xE9", 1},   /* bytes the table leaves alone compare as they are */
      {"ab\xE9", "AB\xC9", 0},   /* an ASCII table does not fold Latin-1 */
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kernel_name_equal_with(upper.data(), c.a.data(), len(c.a), c.b.data(), len(c.b)),
              c.expected)
        << c.a << " / " << c.b;
  }
}

TEST(KernelNameEqual, UsesTheTableItIsGiven) {
  /* A table that maps every letter to the same byte makes any two letters equal. */
  std::array<uint8_t, 256> all_letters_same = ascii_upper_table();
  for (int c = 'A'; c <= 'Z'; ++c) all_letters_same[c] = 'X';
  for (int c = 'a'; c <= 'z'; ++c) all_letters_same[c] = 'X';
  EXPECT_EQ(kernel_name_equal_with(all_letters_same.data(), "abc", 3, "xyz", 3), 1);
  EXPECT_EQ(kernel_name_equal_with(all_letters_same.data(), "ab1", 3, "xyz", 3), 0);
}

/* The service table slot of the multi-byte comparison, as the stubs see it. */
struct service_slot {
  size_t table, slot;
};
constexpr service_slot mbcs_equal_slot() {
  service_slot found{0, 0};
#define VEK_SERVICE(t, s, name) \
  if (std::string_view(#name) == "host_mbcs_equal_nocase") found = {t, s};
#include "host/services.def"
#undef VEK_SERVICE
  return found;
}

struct mbcs_call {
  int count = 0;
  std::string a, b;
};
mbcs_call last_mbcs_call;

int32_t fake_mbcs_equal_nocase(const char *a, int32_t a_length, const char *b, int32_t b_length) {
  ++last_mbcs_call.count;
  last_mbcs_call.a.assign(a, static_cast<size_t>(a_length));
  last_mbcs_call.b.assign(b, static_cast<size_t>(b_length));
  return 7; /* a value the byte comparison never gives */
}

/* A small host vector of the test's own: the upper-case table, an encoding
 * object with its multi-byte flag, and service tables for the stubs. */
class KernelNameEqualSession : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = vek_host_vector;
    upper_ = ascii_upper_table();
    encoding_info_.fill(0);
    encoding_[encoding_info_word] = encoding_info_.data();
    const service_slot s = mbcs_equal_slot();
    tables_.assign(s.table + 1, nullptr);
    slots_.assign(s.slot + 1, nullptr);
    slots_[s.slot] = reinterpret_cast<void *>(&fake_mbcs_equal_nocase);
    tables_[s.table] = slots_.data();
    flags_.assign(s.table + 1, 0);
    vector_.fill(nullptr);
    vector_[hv_service_tables] = tables_.data();
    vector_[hv_flag_bytes] = flags_.data();
    vector_[hv_upper_table] = upper_.data();
    vector_[hv_encoding] = encoding_.data();
    vek_host_vector = vector_.data();
    last_mbcs_call = {};
  }
  void TearDown() override { vek_host_vector = saved_; }

  void set_multibyte(bool on) { encoding_info_[encoding_multibyte_byte] = on ? 1 : 0; }

  void **saved_ = nullptr;
  std::array<void *, hv_word_count> vector_{};
  std::array<uint8_t, 256> upper_{};
  std::array<void *, encoding_info_word + 1> encoding_{};
  std::array<uint8_t, encoding_multibyte_byte + 1> encoding_info_{};
  std::vector<void *> tables_, slots_;
  std::vector<uint8_t> flags_;
};

TEST_F(KernelNameEqualSession, SingleByteSessionUsesTheSessionTable) {
  set_multibyte(false);
  EXPECT_EQ(kernel_name_equal("template", 8, "TEMPLATE", 8), 1);
  EXPECT_EQ(kernel_name_equal("template", 8, "TEMPLATF", 8), 0);
  /* Changing the session's table changes the answer. */
  upper_['1'] = 'T';
  EXPECT_EQ(kernel_name_equal("1", 1, "t", 1), 1);
  EXPECT_EQ(last_mbcs_call.count, 0);
}

TEST_F(KernelNameEqualSession, MultiByteSessionAsksTheHost) {
  set_multibyte(true);
  EXPECT_EQ(kernel_name_equal("l\xC3\xA9go", 5, "L\xC3\x89GO", 5), 7);
  EXPECT_EQ(last_mbcs_call.count, 1);
  EXPECT_EQ(last_mbcs_call.a, "l\xC3\xA9go");
  EXPECT_EQ(last_mbcs_call.b, "L\xC3\x89GO");
  EXPECT_EQ(flags_[mbcs_equal_slot().table], 1);
}

TEST_F(KernelNameEqualSession, DifferentLengthsAreUnequalWithoutAskingTheHost) {
  set_multibyte(true);
  EXPECT_EQ(kernel_name_equal("layout", 6, "layouts", 7), 0);
  EXPECT_EQ(last_mbcs_call.count, 0);
}

/* ---- search and scan --------------------------------------------------- */

TEST(KernelFindCounted, Table) {
  struct Case {
    const char *haystack;
    int32_t haystack_length;
    const char *needle;
    int32_t needle_length;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"tagsets.x", 9, ".", 1, 7},
      {"tagsets.x", 9, "tagsets.x!", 10, -1}, /* needle longer than the haystack */
      {"tagsets.x", 9, "zzz", 0, 0},          /* empty needle */
      {"", 0, "a", 1, -1},                    /* empty haystack */
      {"tagsets.x", 9, "sets", -1, 3},        /* NUL-terminated needle */
      {"tagsets.x", 9, nullptr, -1, 0},       /* null NUL-terminated needle */
      {"tagsets.x", 9, "", -1, 0},            /* NUL-terminated empty needle */
      {"tagsets.x", 9, "x", 1, 8},            /* match at the last position */
      {"tagsets.x", 9, "tagsets.x", 9, 0},    /* whole haystack */
      {"aaab", 4, "aab", 3, 1},               /* first byte matches early, full match later */
      {"tagsets.x", 9, "Sets", 4, -1},        /* case-sensitive */
      {"tagsets.x", 8, "x", 1, -1},           /* only the counted part is searched */
      {"a\0b", 3, "b", 1, 2},                 /* NUL is an ordinary byte in a counted text */
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kernel_find_counted(c.haystack, c.haystack_length, c.needle, c.needle_length),
              c.expected)
        << c.haystack << " / " << (c.needle ? c.needle : "(null)") << " " << c.needle_length;
  }
}

TEST(KernelScan, ScanAndSpanTable) {
  struct Case {
    const char *buffer;
    int32_t length;
    char byte;
    int32_t scan, span;
  };
  const std::vector<Case> cases = {
      {"open x", 6, ' ', 4, 0},
      {"   ab", 5, ' ', 0, 3},
      {"abc", 3, ' ', -1, 0},
      {"    ", 4, ' ', 0, -1},
      {"ab c", 2, ' ', -1, 0}, /* the blank lies beyond the length */
      {"abc", 0, 'a', -1, -1},
      {"abc", -3, 'a', -1, -1},
      {"\xFF\xFFz", 3, '\xFF', 0, 2}, /* bytes above 0x7F */
      {nullptr, 5, 'a', -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kernel_scan_byte(c.buffer, c.length, c.byte), c.scan) << c.length;
    EXPECT_EQ(kernel_span_byte(c.buffer, c.length, c.byte), c.span) << c.length;
    if (c.buffer != nullptr) {
      EXPECT_EQ(kernel_scan_byte_nn(c.buffer, c.length, c.byte), c.scan) << c.length;
    }
  }
}

/* ---- move -------------------------------------------------------------- */

TEST(KernelMove, CopiesCountBytesSourceFirst) {
  char destination[8] = "xxxxxxx";
  kernel_move("abc", destination, 3);
  EXPECT_STREQ(destination, "abcxxxx");
  kernel_move("zzz", destination, 0);
  kernel_move("zzz", destination, -1);
  EXPECT_STREQ(destination, "abcxxxx");
}

TEST(KernelMove, OverlappingRangesKeepTheSourceBytes) {
  char down[] = "0123456789";
  kernel_move(down + 2, down, 6);
  EXPECT_STREQ(down, "2345676789");
  char up[] = "0123456789";
  kernel_move(up, up + 1, 7);
  EXPECT_STREQ(up, "0012345689");
}

/* ---- padded comparisons ------------------------------------------------ */

TEST(KernelComparePadded, Table) {
  struct Case {
    const char *a;
    int32_t a_length;
    const char *b;
    int32_t b_length;
    char pad;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"ab", 2, "ab  ", 4, ' ', 0},
      {"ab  ", 4, "ab", 2, ' ', 0},
      {"ab", 2, "abc", 3, ' ', -3},  /* b's tail: pad below 'c' */
      {"abd", 3, "abc", 3, ' ', 3},
      {"abc", 3, "abd", 3, ' ', -3},
      {"abc", 3, "ab", 2, ' ', 3},   /* a's tail: 'c' above pad */
      {"ab\x01", 3, "ab", 2, ' ', -3}, /* a's tail: below the pad */
      {"ab", 2, "ab\x01", 3, ' ', 3},  /* b's tail: pad above the byte */
      {"ab   x", 6, "ab", 2, ' ', 6},  /* first differing tail byte, after pad bytes */
      {"ab", 2, "ab***", 5, '*', 0},   /* another pad byte */
      {"ab", 2, "ab   ", 5, '*', 3},   /* b's tail: pad above the blank */
      {"\xE9", 1, "a", 1, ' ', 1},     /* bytes compare unsigned */
      {"a", 1, "\xE9", 1, ' ', -1},
      {"", 0, "", 0, ' ', 0},
      {"  ", 2, nullptr, 5, ' ', 0},   /* null b counts as empty */
      {"x ", 2, nullptr, 5, ' ', 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kernel_compare_padded(c.a, c.a_length, c.b, c.b_length, c.pad), c.expected)
        << c.a << " / " << (c.b ? c.b : "(null)");
  }
}

TEST(KernelCompareBlank, Table) {
  const std::string long_a = std::string(20, 'k') + "a" + std::string(11, ' ');
  const std::string long_b = std::string(20, 'k') + "b";
  const std::string tail = "name" + std::string(17, ' ') + "!";
  struct Case {
    const char *a;
    int64_t a_length;
    const char *b;
    int64_t b_length;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"body", 4, "body    ", 8, 0},
      {"body    ", 8, "body", 4, 0},
      {"body", 4, "bodx", 4, 4},
      {"abcdefghij", 10, "abcdefghiJ", 10, 10},          /* difference after a full block */
      {"abcdefghij", 10, "abcdefghXj", 10, 9},           /* first byte after a full block */
      {"abcdefgh", 8, "abcdXfgh", 8, 5},                 /* difference inside the first block */
      {long_a.data(), 32, long_b.data(), 21, -21},
      {tail.data(), 22, "name", 4, 22},                  /* tail difference after blank blocks */
      {"name", 4, tail.data(), 22, -22},
      {"name", 4, "name\x01", 5, 5},
      {nullptr, 3, "   ", 3, 0},                         /* null counts as empty */
      {"   ", 3, nullptr, 0, 0},
      {nullptr, 0, "a", 1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kernel_compare_blank(c.a, c.a_length, c.b, c.b_length), c.expected)
        << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
  }
}

/* ---- trimming ---------------------------------------------------------- */

TEST(KernelTrimmedLength, Table) {
  const std::string sixteen(16, ' ');
  const std::string word_then_blanks = "x" + std::string(23, ' ');
  const std::string blank_then_word = std::string(23, ' ') + "x";
  struct Case {
    const char *text;
    uint64_t length;
    uint64_t expected;
  };
  const std::vector<Case> cases = {
      {sixteen.data(), 16, 0},
      {"VEKRUN  ", 8, 6},
      {"VEKRUN", 6, 6},
      {word_then_blanks.data(), 24, 1},
      {blank_then_word.data(), 24, 24},
      {"a b     ", 8, 3},            /* inner blanks stay */
      {"abc\t\0", 5, 5},            /* only 0x20 is a blank */
      {"  ", 0, 0},
      {nullptr, 10, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(kernel_trimmed_length(c.text, c.length), c.expected) << c.length;
}

/* ---- join -------------------------------------------------------------- */

TEST(KernelJoin, NegativeSizeCutsToCapacityAndWritesNul) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(kernel_join(buffer, -5, -1, 1, "abcdef", 6), 4);
  EXPECT_EQ(std::string(buffer, 6), std::string("abcd\0#", 6));
}

TEST(KernelJoin, PositiveSizeFillsTheRestWithBlanks) {
  char buffer[22];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(kernel_join(buffer, 20, '.', 2, "tagsets", 7, "x", 1), 9);
  EXPECT_EQ(std::string(buffer, 22), "tagsets.x" + std::string(11, ' ') + "##");
}

TEST(KernelJoin, SeparatorsAndCapacityTable) {
  struct Case {
    int32_t size;
    int32_t separator;
    int32_t expected;
    std::string buffer; /* the first |size| bytes (and the NUL byte for a negative size) */
  };
  /* Pieces: "ab", "", "cde". */
  const std::vector<Case> cases = {
      {-1, '.', 0, std::string("\0", 1)},          /* capacity 0 */
      {0, '.', 0, ""},
      {3, '.', 3, "ab."},                          /* separator takes the last byte */
      {2, '.', 2, "ab"},                           /* no separator when no capacity remains */
      {10, -1, 5, "abcde     "},                   /* negative separator: none */
      {10, ',', 7, "ab,,cde   "},                  /* separator around an empty piece */
      {10, 0x13A, 7, "ab::cde   "},        /* only the low byte of the separator */
      {6, '/', 6, "ab//cd"},                       /* last piece cut to fit */
      {-8, '/', 7, std::string("ab//cde\0", 8)},
  };
  for (const Case &c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(kernel_join(buffer, c.size, c.separator, 3, "ab", 2, "", 0, "cde", 3), c.expected)
        << c.size << " " << c.separator;
    EXPECT_EQ(std::string(buffer, c.buffer.size()), c.buffer) << c.size << " " << c.separator;
    EXPECT_EQ(buffer[c.buffer.size()], '#') << "wrote past the field";
  }
}

TEST(KernelJoin, NoPiecesLeavesABlankField) {
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(kernel_join(buffer, 3, '.', 0), 0);
  EXPECT_EQ(std::string(buffer, 4), "   #");
}

/* ---- justify ----------------------------------------------------------- */

TEST(KernelJustify, ModesTable) {
  struct Case {
    std::string field;
    char mode;
    std::string expected;
    int32_t length_out, offset_out;
  };
  const std::vector<Case> cases = {
      {"  ab  ", 'R', "    ab", 2, 4},
      {"  ab  ", 'r', "    ab", 2, 4},
      {"  ab  ", 'C', "  ab  ", 2, 2},
      {"  ab  ", 'L', "ab    ", 2, 0},
      {"  ab  ", 'l', "ab    ", 2, 0},
      {"  ab  ", 'n', "  ab  ", 2, 2},
      {"ab     ", 'c', "  ab   ", 2, 2},    /* floor((7 - 2) / 2) blanks precede */
      {"     ab", 'C', "  ab   ", 2, 2},
      {" a b   ", 'R', "    a b", 3, 4},    /* inner blanks are part of the text */
      {"a b    ", 'c', "  a b  ", 3, 2},
      {"abc", 'R', "abc", 3, 0},
      {"    ", 'R', "    ", 0, 0},          /* blanks only */
      {"", 'C', "", 0, 0},
      {"  x ", 'Z', "  x ", 1, 2},
  };
  for (const Case &c : cases) {
    std::string field = c.field;
    int32_t length_out = -9, offset_out = -9;
    kernel_justify(field.data(), len(field), c.mode, &length_out, &offset_out);
    EXPECT_EQ(field, c.expected) << "'" << c.field << "' " << c.mode;
    EXPECT_EQ(length_out, c.length_out) << "'" << c.field << "' " << c.mode;
    EXPECT_EQ(offset_out, c.offset_out) << "'" << c.field << "' " << c.mode;
  }
}

TEST(KernelJustify, OutputsAreOptional) {
  char field[] = "ab    ";
  kernel_justify(field, 6, 'R', nullptr, nullptr);
  EXPECT_STREQ(field, "    ab");
  int32_t offset_out = -1;
  kernel_justify(field, 6, 'L', nullptr, &offset_out);
  EXPECT_STREQ(field, "ab    ");
  EXPECT_EQ(offset_out, 0);
}

/* ---- strlen ------------------------------------------------------------ */

TEST(KernelStrlen, MeasuresAndAcceptsNull) {
  EXPECT_EQ(kernel_strlen("vekrun"), 6);
  EXPECT_EQ(kernel_strlen(""), 0);
  EXPECT_EQ(kernel_strlen(nullptr), 0);
}

/* ---- collapse runs ----------------------------------------------------- */

TEST(CollapseCharRuns, Table) {
  struct Case {
    std::string text; /* for a negative length, a NUL follows */
    int32_t length;
    char ch;
    int32_t expected;
    std::string result; /* the field (positive length) or the text up to its NUL */
  };
  const std::vector<Case> cases = {
      {"a  b", 4, ' ', 4, "a b "},
      {"a   b   c", 9, ' ', 9, "a b c    "},
      {"a   b   c", 5, ' ', 5, "a b  "},       /* only the counted part is touched */
      {"  lead", 6, ' ', 6, " lead "},
      {"tail   ", 7, ' ', 7, "tail   "},       /* the run at the end becomes the blank fill */
      {"a--b---c", 8, '-', 8, "a-b-c   "},     /* another character; the fill is blanks */
      {"abc", 3, ' ', 3, "abc"},
      {"abc", 0, ' ', 0, "abc"},
      {"a  b", -1, ' ', 3, "a b"},
      {"a   b   c", -1, ' ', 5, "a b c"},
      {"", -1, ' ', 0, ""},
  };
  for (const Case &c : cases) {
    std::string buffer = c.text;
    buffer.push_back('\0');
    buffer.push_back('#');
    EXPECT_EQ(collapse_char_runs(buffer.data(), c.length, c.ch), c.expected)
        << "'" << c.text << "' " << c.length;
    if (c.length < 0) {
      EXPECT_EQ(std::string(buffer.c_str()), c.result) << "'" << c.text << "'";
    } else {
      EXPECT_EQ(buffer.substr(0, c.result.size()), c.result) << "'" << c.text << "'";
      EXPECT_EQ(buffer.substr(c.result.size()), c.text.substr(c.result.size()) + '\0' + '#')
          << "touched bytes beyond the field";
    }
  }
}

}  // namespace
