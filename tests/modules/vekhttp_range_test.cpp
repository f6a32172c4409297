/*
 * The range texts of a get and the header texts of a request, as the
 * library reads them before anything is sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/lib/http_header_check.h"
#include "script/lib/http_range.h"

namespace {

using vek::range_parse_result;

// Calls the library's range and header checks directly, without a server or a script. parsed
// copies the linked records of a range text into plain values that the range tests compare with
// their tables. The header test hands over pointer and length, and reads a null result as accepted
// and a text as the reason for refusal.
struct range {
  // As the tables show, 0 is a range with both ends (0-99), 1 runs from first to the end (500-),
  // and 2 asks for the last second bytes (-200).
  uint32_t kind;
  // The bound that a kind does not use is 0: 500- gives first 500 and second 0.
  uint64_t first, second;
  bool operator==(const range &o) const { return kind == o.kind && first == o.first && second == o.second; }
};

// result must not be null. A refused text returns an empty list, so callers have to look at result
// to learn why.
std::vector<range> parsed(const std::string &text, range_parse_result *result) {
  // The links point into this local array, so the values are copied out before it goes out of
  // scope.
  vek::http_byte_range records[vek::http_max_ranges];
  // If the parser never set the count, -1 would turn into a huge size_t and the final comparison
  // would fail.
  int count = -1;
  *result = vek::parse_range_list(text.data(), text.size(), records, &count);
  std::vector<range> out;
  if (*result != range_parse_result::ok) return out;
  /* Walk the links, as the extension does. */
  for (const vek::http_byte_range *r = records; r != nullptr; r = r->next) {
    out.push_back({r->kind, r->first, r->second});
    EXPECT_LE(out.size(), static_cast<size_t>(count));
  }
  // The check in the loop catches a chain longer than the count; this one also catches a shorter
  // chain.
  EXPECT_EQ(out.size(), static_cast<size_t>(count));
  return out;
}

TEST(HttpRanges, ItemsGiveTheirRecordsInOrder) {
  struct row {
    std::string text;
    std::vector<range> expected;
  };
  const std::string ten = "0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19";
  std::vector<range> ten_records;
  // Builds the same pairs as the text above: i = 3 gives 6-7, and i = 9 gives 18-19.
  for (uint64_t i = 0; i < 10; ++i) ten_records.push_back({0, 2 * i, 2 * i + 1});
  // Empty items are skipped and do not count, so ten items followed by two commas are still ten. A
  // text without any item gives a single record of zeros instead of an empty list. Blanks around
  // an item are dropped, leading zeros stay decimal (007 is 7), and 18446744073709551615 is the
  // largest value 64 bits hold.
  const row rows[] = {
      {"0-99", {{0, 0, 99}}},
      {"500-", {{1, 500, 0}}},
      {"990-", {{1, 990, 0}}},
      {"-200", {{2, 0, 200}}},
      {"  0-9  ,  20-29  ", {{0, 0, 9}, {0, 20, 29}}},
      {"0-9,,20-29", {{0, 0, 9}, {0, 20, 29}}},
      {",0-9,", {{0, 0, 9}}},
      {"", {{0, 0, 0}}},
      {",,,", {{0, 0, 0}}},
      {ten, ten_records},
      {ten + ",,", ten_records},
      {"5000000000-5000000099", {{0, 5000000000ull, 5000000099ull}}},
      {"007-0099", {{0, 7, 99}}},
      {"-18446744073709551615", {{2, 0, 18446744073709551615ull}}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    range_parse_result result;
    std::vector<range> got = parsed(r.text, &result);
    EXPECT_EQ(result, range_parse_result::ok);
    EXPECT_EQ(got, r.expected);
  }
}

TEST(HttpRanges, MalformedItemsAndAnEleventhAreRefused) {
  struct row {
    std::string text;
    range_parse_result expected;
  };
  const std::string ten = "0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19";
  // A blank between commas is malformed although nothing at all is skipped, and blanks inside an
  // item or a tab before it are refused. With "bad," in front there are eleven items too, but the
  // first is read before the limit is reached, so the result is malformed and not too_many.
  const row rows[] = {
      {"100", range_parse_result::malformed},
      {"-", range_parse_result::malformed},
      {" ", range_parse_result::malformed},
      {"0-9, ,20-29", range_parse_result::malformed},
      {"--5", range_parse_result::malformed},
      {"5--", range_parse_result::malformed},
      {"1-2-3", range_parse_result::malformed},
      {"5 -9", range_parse_result::malformed},
      {"5- 9", range_parse_result::malformed},
      {"+5-9", range_parse_result::malformed},
      {"0x10-20", range_parse_result::malformed},
      {"\t5-9", range_parse_result::malformed},
      {"18446744073709551616-", range_parse_result::malformed},
      {ten + ",20-21", range_parse_result::too_many},
      /* The count is checked before the item is read. */
      {ten + ",bad", range_parse_result::too_many},
      {"bad," + ten, range_parse_result::malformed},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    range_parse_result result;
    parsed(r.text, &result);
    EXPECT_EQ(result, r.expected);
  }
}

TEST(HttpHeaders, OnlyNameValueLinesMayBeSent) {
  struct row {
    std::string line;
    bool sent;
  };
  // One carriage return at the very end is accepted, but a second one or one inside the value is
  // not. The line with a zero byte gives its length, 11, because a string built from the bare
  // literal would stop at that byte.
  const row rows[] = {
      {"X-Test: one two", true},
      {"X-Test:", true},
      {"X-Test: value\r", true},
      {"", true},
      {"\r", true},
      {"X-Test: a\rb", false},
      {"X-Test: a\r\r", false},
      {std::string("X-Test: a\0b", 11), false},
      {"X-Test: a\nInjected: b", false},
      {"no colon here", false},
      {": no name", false},
      {"Bad Name: value", false},
      {" X-Test: leading blank", false},
      {"X-Té: value", false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.line);
    const char *why = vek::header_line_refusal(r.line.data(), r.line.size());
    EXPECT_EQ(why == nullptr, r.sent) << (why ? why : "");
  }
  // A header text is refused as soon as one of its lines is, here "B 2" for its missing colon,
  // while a blank line between headers passes. A content type must be a single line without a zero
  // byte; the length 5 keeps that byte in the last text.
  const std::string texts[] = {"A: 1\nB: 2\n\nC: 3\r\n", "A: 1\nB 2\n", "text/plain; charset=utf-8",
                               "text/plain\r\nX: y", std::string("text\0", 5)};
  EXPECT_EQ(vek::header_text_refusal(texts[0].data(), texts[0].size()), nullptr);
  EXPECT_NE(vek::header_text_refusal(texts[1].data(), texts[1].size()), nullptr);
  EXPECT_EQ(vek::content_type_refusal(texts[2].data(), texts[2].size()), nullptr);
  EXPECT_NE(vek::content_type_refusal(texts[3].data(), texts[3].size()), nullptr);
  EXPECT_NE(vek::content_type_refusal(texts[4].data(), texts[4].size()), nullptr);
}

}  // namespace
