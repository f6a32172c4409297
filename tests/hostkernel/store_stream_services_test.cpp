/*
 * Store-stream services: every storable type written to a store stream
 * object and read back through a store stream record over its bytes, the
 * exact bytes of a text value, what is refused on either side, stored
 * expressions and dimension texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/services.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/session.h"
#include "hostkernel/store_values.h"
#include "hostkernel/where_expression.h"
#include "tests/support/module_session.h"

namespace {

using vek::host_arg_item;

// Checks that values survive the way into a store stream and back, and that neither side accepts
// what it cannot represent. The fixture makes a fresh stream object for each test. Tests write
// items through the host services, copy the bytes out and read them through a store_stream record
// laid over that copy. The record reads in place and keeps its own offset, so the copy has to
// outlive it. Damaged input is built by hand from 32-bit integers, and the dimension texts are
// tested apart from any stream.
class StoreStreamServices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(hk::make_store_stream(s, &stream), vek::status_ok); }
  void TearDown() override { vek::object_term(stream); }

  const std::string &bytes() { return *hk::store_stream_bytes(stream); }

  // The order of these members matters: s refers into ms, and pool is taken from s, so the session
  // has to be built first.
  vektest::module_session ms;
  hk::session &s = ms.session();
  void *pool = &s.default_pool();
  void *stream = nullptr;
};

// The length comes from the item, so this also works for texts without a terminator.
std::string text_of(const host_arg_item &item) {
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

// Values of many types go into one stream in a row, so a wrong size for one of them would also
// spoil the ones after it.
TEST_F(StoreStreamServices, EveryStorableTypeComesBackAsItWasWritten) {
  const char *cstring = "plain";
  std::string dimension_text = "2.5in";
  // The record carries both the parsed number and its text. Only the text returns from the stream,
  // so this item is expected back as a text item.
  vek::dimension_record dimension{2.5, vek::dimension_inches, 5, dimension_text.data()};
  host_arg_item boolean = vek::item_boolean(11, true);
  host_arg_item character = vek::item_of(12, vek::item_type_char);
  character.value.c = -5;
  host_arg_item shorts = vek::item_of(13, vek::item_type_short);
  shorts.value.s = -300;
  host_arg_item uint = vek::item_of(14, vek::item_type_uint);
  uint.value.u = 0xFFFFFFF0u;
  host_arg_item ushort = vek::item_of(15, vek::item_type_ushort);
  ushort.value.us = 65000;
  host_arg_item number = vek::item_of(16, vek::item_type_uint_number);
  number.value.u = 4000000000u;
  host_arg_item missing = vek::item_of(17, vek::item_type_double);
  // The missing value is set as bits and later compared as bits, so the check does not depend on
  // how doubles compare.
  missing.value.u64 = vek::missing_double_bits;
  host_arg_item c_text = vek::item_of(18, vek::item_type_cstring);
  c_text.value.cstr = cstring;
  host_arg_item h_text = vek::item_of(19, vek::item_type_host_string);
  h_text.value.ptr = hk::intern_host_string("host text");
  const host_arg_item written[] = {
      vek::item_int(10, -123456), boolean, character, shorts, uint, ushort, number,
      vek::item_double(20, 3.25), missing, vek::item_text(21, "abcde"), vek::item_text(22, ""),
      c_text, h_text, vek::item_u64_ref(278, &dimension),
  };
  for (const host_arg_item &item : written)
    ASSERT_EQ(host_stream_write_value(stream, &item, nullptr), vek::status_ok) << item.type;

  std::string stored = bytes();
  // Texts are padded, so the stream stays a multiple of four bytes long whatever the text lengths
  // are.
  EXPECT_EQ(stored.size() % 4, 0u);
  vek::store_stream reader = hk::store_stream_over(stored);
  for (const host_arg_item &item : written) {
    SCOPED_TRACE(item.id);
    host_arg_item got{};
    ASSERT_EQ(host_stream_read_value(&reader, &got, pool, nullptr, 0, 0, 0), vek::status_ok);
    EXPECT_EQ(got.id, item.id);
    // Pointer types are compared by content, because reading produces its own copy of the text at
    // another address.
    switch (item.type) {
      case vek::item_type_text: EXPECT_EQ(text_of(got), text_of(item)); break;
      case vek::item_type_cstring: EXPECT_STREQ(got.value.cstr, cstring); break;
      case vek::item_type_host_string: {
        auto h = static_cast<const hk::host_string *>(got.value.ptr);
        EXPECT_EQ(std::string(h->text, h->length), "host text");
        break;
      }
      case vek::item_type_u64_ref:
        EXPECT_EQ(got.type, vek::item_type_text);
        EXPECT_EQ(text_of(got), "2.5in");
        break;
      default:
        EXPECT_EQ(got.type, item.type);
        // This compares all 64 bits, so for a char or a short the bytes beside the value have to
        // agree too.
        EXPECT_EQ(got.value.u64, item.value.u64);
    }
  }
  // Nothing may be left over: the reader must have used exactly what the writer produced.
  EXPECT_EQ(reader.offset, reader.length);
}

TEST_F(StoreStreamServices, ATextIsItsLengthItsBytesAndZeroPadding) {
  host_arg_item item = vek::item_text(278, "100%x");
  ASSERT_EQ(host_stream_write_value(stream, &item, nullptr), vek::status_ok);
  // Little-endian words: 22 + 1 * 256 = 278 is the id, 20 the type and 5 the length. The five
  // characters then take three zero bytes to fill 8, which makes 20 bytes in all.
  const unsigned char expected[] = {22, 1, 0, 0, 20, 0, 0, 0, 5, 0, 0, 0,
                                    '1', '0', '0', '%', 'x', 0, 0, 0};
  EXPECT_EQ(bytes(), std::string(reinterpret_cast<const char *>(expected), sizeof expected));
}

TEST_F(StoreStreamServices, AStyleObjectIsReadBackAsANewStyleWithItsEntries) {
  void *style = nullptr;
  ASSERT_EQ(hk::make_style(s, nullptr, nullptr, {{"color", "red"}, {"font_size", "12pt"}}, &style),
            vek::status_ok);
  host_arg_item item = vek::item_object(1830, style);
  ASSERT_EQ(host_stream_write_value(stream, &item, nullptr), vek::status_ok);
  std::string stored = bytes();
  vek::store_stream reader = hk::store_stream_over(stored);
  host_arg_item got{};
  ASSERT_EQ(host_stream_read_value(&reader, &got, pool, nullptr, 0, 0, 0), vek::status_ok);
  EXPECT_EQ(got.type, vek::item_type_object);
  // The stream holds the entries and not the address, so reading has to make another object. The
  // test therefore ends both styles itself.
  EXPECT_NE(got.value.ptr, style);
  const hk::style_entries *entries = hk::style_entries_of(got.value.ptr);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(*entries, (hk::style_entries{{"color", "red"}, {"font_size", "12pt"}}));
  vek::object_term(got.value.ptr);
  vek::object_term(style);
}

TEST_F(StoreStreamServices, WhatCannotBeStoredIsRefusedAndLeavesTheStreamAsItWas) {
  // One character more than the longest text that can be stored, 65535.
  std::string long_text(65536, 'x');
  host_arg_item list = vek::item_list(1, nullptr, 0);
  host_arg_item too_long = vek::item_of(2, vek::item_type_cstring);
  too_long.value.cstr = long_text.c_str();
  // The stream is a valid object, but not a style, so being an object is not enough to be stored.
  host_arg_item not_a_style = vek::item_object(3, stream);
  host_arg_item no_dimension = vek::item_u64_ref(4, nullptr);
  struct Case {
    host_arg_item item;
    vek::status_t status;
  } cases[] = {
      {vek::item_pointer(5, &list), hk::status_value_not_storable},
      {list, hk::status_value_not_storable},
      {too_long, hk::status_stored_text_too_long},
      {not_a_style, hk::status_value_not_storable},
      {no_dimension, hk::status_value_not_storable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item.id);
    EXPECT_EQ(host_stream_write_value(stream, &c.item, nullptr), c.status);
    // The cases share one stream, so an id or type written before the refusal would show up here.
    EXPECT_TRUE(bytes().empty());
  }
}

/* Stored forms built by hand: each i32 little-endian. */
std::string ints(std::initializer_list<int32_t> values) {
  std::string out;
  for (int32_t v : values) hk::put_stored_int(out, v);
  return out;
}

// Each case is cut short, claims more than is there or names a type that cannot be read. For
// example, ints({1, 20, 9}) + "abcd" announces a text of nine bytes with four left. The type
// 0x10003 would become 3, a plain integer, if it were cut to 16 bits, so the reader must check the
// full word.
TEST_F(StoreStreamServices, AReaderRefusesWhatDoesNotFitAndKeepsItsOffset) {
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"id only", ints({1})},
      {"integer without its value", ints({1, 3})},
      {"double with half its bytes", ints({1, 5, 0})},
      {"text longer than 65535", ints({1, 20, 65536})},
      {"text past the bytes left", ints({1, 20, 9}) + "abcd"},
      {"negative text length", ints({1, 20, -1})},
      {"unknown type", ints({1, 99, 0})},
      {"list type", ints({1, 28, 0})},
      {"style count past the bytes left", ints({1, 12, 1000, 0, 0})},
      {"style entry without its value", ints({1, 12, 1, 1}) + std::string("a\0\0\0", 4)},
      {"type past 16 bits", ints({1, 0x10003, 0})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vek::store_stream reader = hk::store_stream_over(c.bytes);
    // The answer starts as 7, so that a reader which fills it in before finding the damage is
    // caught below.
    host_arg_item got = vek::item_int(7, 7);
    EXPECT_EQ(host_stream_read_value(&reader, &got, pool, nullptr, 0, 0, 0),
              hk::status_stored_value_damaged);
    // A refused read does not move the reader, not even past the id and type it could read.
    EXPECT_EQ(reader.offset, 0);
    EXPECT_EQ(got.value.i, 7);
  }
}

TEST_F(StoreStreamServices, AnExpressionIsStoredAsItsTextAndCompiledAgainOnRead) {
  hk::where_expression *e = hk::compile_where_expression(s.default_pool(), "name = 'Class'");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(host_stream_write_expr(e, nullptr, stream, nullptr, 1), vek::status_ok);
  // A value written behind the expression shows whether the expression's reader stops exactly at
  // its end.
  host_arg_item after = vek::item_int(9, 1);
  ASSERT_EQ(host_stream_write_value(stream, &after, nullptr), vek::status_ok);
  std::string stored = bytes();
  vek::store_stream reader = hk::store_stream_over(stored);
  void *read = nullptr;
  ASSERT_EQ(host_stream_read_expr(&read, pool, &reader, nullptr, 1), vek::status_ok);
  ASSERT_NE(read, nullptr);
  // Only the text is stored, so the expression read is a new one, compiled into the pool passed
  // in.
  EXPECT_NE(read, e);
  EXPECT_EQ(hk::expression_text(*static_cast<hk::where_expression *>(read)), "name = 'Class'");
  host_arg_item got{};
  ASSERT_EQ(host_stream_read_value(&reader, &got, pool, nullptr, 0, 0, 0), vek::status_ok);
  EXPECT_EQ(got.value.i, 1);

  /* The reader reads the bytes in place: they outlive it. */
  const std::string short_bytes = ints({20}) + "abc";
  // The length says 20 bytes and only three follow.
  vek::store_stream short_reader = hk::store_stream_over(short_bytes);
  EXPECT_EQ(host_stream_read_expr(&read, pool, &short_reader, nullptr, 1),
            hk::status_stored_value_damaged);
  EXPECT_EQ(host_stream_write_expr(nullptr, nullptr, stream, nullptr, 1), vek::status_bad_request);
}

// A number without a unit means pixels, unit names ignore case, and blanks may stand around the
// text or between number and unit, as in "12 PT". A blank inside the unit, as in "12 p t", is
// refused. So is an exponent: "1e3pt" is no dimension, although host_text_to_double would read
// 1e3.
TEST(DimensionTexts, ANumberAndAUnitOrNone) {
  struct Case {
    const char *text;
    bool valid;
    double value;
    vek::dimension_unit unit;
  } cases[] = {
      {"100%", true, 100, vek::dimension_percent},   {"2.5in", true, 2.5, vek::dimension_inches},
      {"12 PT", true, 12, vek::dimension_points},    {"3cm", true, 3, vek::dimension_centimeters},
      {"7mm", true, 7, vek::dimension_millimeters},  {"640", true, 640, vek::dimension_pixels},
      {"640px", true, 640, vek::dimension_pixels},   {"50pct", true, 50, vek::dimension_percent},
      {"4SPX$", true, 4, vek::dimension_scaled_pixels}, {" .5In ", true, 0.5, vek::dimension_inches},
      {"-1pt", true, -1, vek::dimension_points},      {"", false, 0, {}},
      {"in", false, 0, {}},  {"12ft", false, 0, {}},  {"1e3pt", false, 0, {}},
      {"12 p t", false, 0, {}},  {"nan", false, 0, {}},
  };
  vektest::module_session ms;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    vek::dimension_record record{};
    vek::status_t status = host_parse_dimension(c.text, static_cast<int32_t>(std::strlen(c.text)),
                                                &record, 0);
    if (!c.valid) {
      EXPECT_EQ(status, hk::status_not_a_dimension);
      continue;
    }
    ASSERT_EQ(status, vek::status_ok);
    EXPECT_DOUBLE_EQ(record.value, c.value);
    EXPECT_EQ(record.unit, c.unit);
    // This compares addresses: the record points at the caller's text and does not own a copy, so
    // the text must live as long as the record is used.
    EXPECT_EQ(record.text, c.text);
    // The length is that of the whole text, blanks included: 6 for " .5In ".
    EXPECT_EQ(record.text_length, static_cast<int32_t>(std::strlen(c.text)));
  }
}

}  // namespace
