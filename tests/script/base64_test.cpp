/*
 * The Base64 codec: known encodings, round trips of random bytes with and
 * without line breaks, white space and bad bytes in the decoder's input,
 * last groups with and without padding, and the buffers' limits.
 */
#include "script/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using vek::base64_decode;
using vek::base64_encode;

// Encodes into a buffer of exactly the capacity the library reports, so every caller also checks
// that this figure is large enough. The buffer is filled with 0x7f beforehand, so the NUL that
// line mode needs at out[length] can't be a leftover of the fill. The NUL is not counted in the
// length and is cut off with the rest of the spare room.
std::string encode(const std::string &bytes, bool line_mode, int32_t *status = nullptr) {
  std::string out(static_cast<size_t>(vek::base64_encoded_capacity(
                      static_cast<int64_t>(bytes.size()), line_mode)),
                  '\x7f');
  uint32_t length = 0;
  int32_t rc = base64_encode(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(),
                             static_cast<int32_t>(out.size()), &length, line_mode ? 1 : 0);
  if (status) *status = rc;
  EXPECT_EQ(rc, 0);
  if (line_mode) {
    EXPECT_EQ(out[length], '\0') << "line mode ends with a NUL after the count";
  }
  out.resize(length);
  return out;
}

struct decoded {
  int32_t status;
  std::string bytes;
};

// Returns the status without checking it, because malformed text can fail and still yield bytes,
// and the callers compare both. The odd starting length shows whether the decoder wrote a count at
// all; it leaves the count alone when it refuses the buffer, which must not happen at the reported
// capacity.
decoded decode(const std::string &text) {
  std::string out(static_cast<size_t>(vek::base64_decoded_capacity(
                      static_cast<int64_t>(text.size()))),
                  '\0');
  uint32_t length = 0xDEADu;
  int32_t rc = base64_decode(text.data(), static_cast<int32_t>(text.size()), out.data(),
                             static_cast<int32_t>(out.size()), &length);
  EXPECT_NE(length, 0xDEADu) << "the decoder always reports what it decoded here";
  out.resize(length);
  return {rc, out};
}

std::string random_bytes(std::mt19937 &rng, size_t n) {
  // The distribution runs over int because the standard does not allow char as its result type.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(n, '\0');
  for (char &c : s) c = static_cast<char>(byte(rng));
  return s;
}

TEST(Base64, KnownEncodingsBothWays) {
  struct known {
    std::string bytes;
    std::string text;
  };
  // "f" is 0x66, or 01100110: the first six bits give 25, 'Z', and the other two, filled up with
  // zeros, give 32, 'g', so the text is "Zg==". The last case holds 48 bytes, which make 64
  // characters and go through the whole alphabet in order. Its s suffix is needed because the
  // first byte is zero and would otherwise end the string at once.
  const known cases[] = {
      {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd\xfc\xfb\xfa", "//79/Pv6"},
      {"\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
       "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
       "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf"s,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
  };
  for (const known &k : cases) {
    EXPECT_EQ(encode(k.bytes, false), k.text) << k.text;
    decoded d = decode(k.text);
    EXPECT_EQ(d.status, 0) << k.text;
    EXPECT_EQ(d.bytes, k.bytes) << k.text;
  }
}

TEST(Base64, RandomBytesRoundTripWithAndWithoutLineBreaks) {
  std::mt19937 rng(20240601);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 200; ++n) sizes.push_back(n);
  // 57 bytes make 19 groups, one full line of 76 characters. So 5700 bytes end exactly at a line's
  // end, and 5701 add a padded group after it.
  for (size_t n : {1023u, 1024u, 1025u, 57u * 100, 57u * 100 + 1, 1u << 20}) sizes.push_back(n);
  for (size_t n : sizes) {
    std::string bytes = random_bytes(rng, n);

    std::string plain = encode(bytes, false);
    // Every started group of three bytes takes four characters: 4 bytes give 4 * (6 / 3) = 8, and
    // 0 bytes give none.
    ASSERT_EQ(plain.size(), 4 * ((n + 2) / 3)) << n;
    EXPECT_EQ(plain.find('\n'), std::string::npos);
    decoded d = decode(plain);
    EXPECT_EQ(d.status, 0) << n;
    EXPECT_TRUE(d.bytes == bytes) << n;

    std::string lined = encode(bytes, true);
    // Line mode gives a line feed even for no bytes, and back() needs a string that is not empty.
    ASSERT_FALSE(lined.empty());
    EXPECT_EQ(lined.back(), '\n');
    std::string joined;
    size_t start = 0;
    // Takes the lines apart and joins them without their line feeds; the result must be the plain
    // encoding. An empty line is allowed, as a full last line is followed by one.
    while (start < lined.size()) {
      size_t stop = lined.find('\n', start);
      ASSERT_NE(stop, std::string::npos);
      EXPECT_LE(stop - start, 76u) << n;
      joined += lined.substr(start, stop - start);
      start = stop + 1;
    }
    EXPECT_EQ(joined, plain) << n;
    d = decode(lined);
    EXPECT_EQ(d.status, 0) << n;
    EXPECT_TRUE(d.bytes == bytes) << n;
  }
}

TEST(Base64, LineModeLengths) {
  std::string bytes(57, 'x');
  std::string text = encode(bytes, true);
  // 76 characters, the line feed that ends the full line, and the closing one that line mode adds
  // at the end of the text.
  ASSERT_EQ(text.size(), 78u);
  EXPECT_EQ(text[76], '\n');
  EXPECT_EQ(text[77], '\n');
  EXPECT_EQ(encode("", true), "\n");
  EXPECT_EQ(encode("", false), "");
  /* The last, padded group does not end a line of its own. */
  text = encode(std::string(58, 'x'), true);
  EXPECT_EQ(text.size(), 76u + 1 + 4 + 1);
  EXPECT_EQ(text.substr(77), "eA==\n");
}

TEST(Base64, WhiteSpaceAnywhereIsSkipped) {
  std::mt19937 rng(7);
  std::string bytes = random_bytes(rng, 300);
  std::string text = encode(bytes, false);
  const char spaces[] = {'\r', '\n', ' ', '\t'};
  // The upper bound is inclusive and taken from the unspaced text. The string only grows, so each
  // position drawn stays valid for insert. 300 bytes make 400 characters without padding.
  std::uniform_int_distribution<size_t> where(0, text.size());
  for (int round = 0; round < 20; ++round) {
    std::string spaced = text;
    for (int k = 0; k < 40; ++k) spaced.insert(where(rng), 1, spaces[k % 4]);
    spaced = " \t\r\n" + spaced + "\r\n ";
    decoded d = decode(spaced);
    EXPECT_EQ(d.status, 0);
    EXPECT_TRUE(d.bytes == bytes);
  }
}

TEST(Base64, BadBytesAreSkippedButFail) {
  struct bad_case {
    std::string text;
    std::string bytes;   /* what is still decoded */
  };
  // A byte outside the alphabet makes the status -1, but the characters around it still join into
  // groups. The literal with \x80 is split because the 9 would otherwise be read as part of the
  // hex escape, and the s suffix keeps the text after the embedded NUL.
  const bad_case cases[] = {
      {"Zm9v*YmFy", "foobar"},
      {"Zm9vYmFy-", "foobar"},
      {"Zm\x80" "9vYmFy", "foobar"},
      {"Z\0m9v"s, "foo"},
      {"%%Zg==", "f"},
  };
  for (const bad_case &c : cases) {
    decoded d = decode(c.text);
    EXPECT_EQ(d.status, -1) << c.text;
    EXPECT_EQ(d.bytes, c.bytes) << c.text;
  }
}

TEST(Base64, LastGroupIsDecodedOrRefusedNeverDropped) {
  struct tail_case {
    const char *text;
    int32_t status;
    const char *bytes;
  };
  // Two characters carry 12 bits and so one byte, three carry 18 bits and so two; a single one has
  // 6 bits and can only be refused. Groups completed before a refused one are still delivered.
  // Padding at a group boundary ends the text, so "Zm9v=Zg" gives "foo" with status 0 and the "Zg"
  // is not read.
  const tail_case cases[] = {
      {"Zm9vYg", 0, "foob"},       /* two characters, no padding */
      {"Zm9vYmE", 0, "fooba"},     /* three characters, no padding */
      {"Zm9vYg=", 0, "foob"},      /* padding cut short */
      {"Zm9vYg\r\n", 0, "foob"},
      {"Zm9vY", -1, "foo"},        /* one character holds no byte */
      {"Zm9vY===", -1, "foo"},
      {"Zm9vYg=v", -1, "foo"},     /* data after a padding character */
      {"Zm9vY=mE", -1, "foo"},
      {"Zg==", 0, "f"},
      {"Zg==$$ whatever", 0, "f"}, /* nothing after the padding is looked at */
      {"Zg==Zm8=", 0, "f"},
      {"Zm8=*", 0, "fo"},
      {"=", 0, ""},
      {"Zm9v=Zg", 0, "foo"},
  };
  for (const tail_case &c : cases) {
    decoded d = decode(c.text);
    EXPECT_EQ(d.status, c.status) << c.text;
    EXPECT_EQ(d.bytes, c.bytes) << c.text;
  }
}

TEST(Base64, BufferLimits) {
  char out[16];
  uint32_t length = 77;

  /* Decoding: exactly the result's size is enough; one byte less is not,
   * and the length is then left as it was. */
  struct limit_case {
    const char *text;
    int32_t exact;
  };
  for (const limit_case &c : {limit_case{"Zm9vYmFy", 6}, limit_case{"Zm9vYmE=", 5},
                              limit_case{"Zm9vYg==", 4}, limit_case{"Zm9vYmE", 5}}) {
    int32_t n = static_cast<int32_t>(std::char_traits<char>::length(c.text));
    length = 77;
    EXPECT_EQ(base64_decode(c.text, n, out, c.exact, &length), 0) << c.text;
    EXPECT_EQ(length, static_cast<uint32_t>(c.exact));
    // Set again because the successful call above has stored the exact size. A refusal for lack of
    // room differs in this from one for malformed text, which does report a length.
    length = 77;
    EXPECT_EQ(base64_decode(c.text, n, out, c.exact - 1, &length), -1) << c.text;
    EXPECT_EQ(length, 77u);
  }

  /* Encoding: too small a buffer is refused and left untouched. */
  std::string guard(16, '#');
  EXPECT_EQ(base64_encode("foob", 4, guard.data(), 7, &length, 0), -1);
  EXPECT_EQ(guard, std::string(16, '#'));
  // Without line mode the 8 characters of "Zm9vYg==" fill the buffer, with no room needed for a
  // NUL.
  EXPECT_EQ(base64_encode("foob", 4, guard.data(), 8, &length, 0), 0);
  EXPECT_EQ(length, 8u);
  // Line mode needs 10 bytes here: 8 characters, a line feed and the NUL. The reported length is
  // 9, without the NUL.
  EXPECT_EQ(base64_encode("foob", 4, guard.data(), 9, &length, 1), -1);
  EXPECT_EQ(base64_encode("foob", 4, guard.data(), 10, &length, 1), 0);
  EXPECT_EQ(length, 9u);

  /* Absent arguments. */
  EXPECT_EQ(base64_encode(nullptr, 1, out, 16, &length, 0), -1);
  EXPECT_EQ(base64_encode("f", 1, nullptr, 16, &length, 0), -1);
  EXPECT_EQ(base64_encode("f", 1, out, 16, nullptr, 0), -1);
  EXPECT_EQ(base64_encode("f", -1, out, 16, &length, 0), -1);
  EXPECT_EQ(base64_decode(nullptr, 4, out, 16, &length), -1);
  EXPECT_EQ(base64_decode("Zg==", 4, nullptr, 16, &length), -1);
  EXPECT_EQ(base64_decode("Zg==", 4, out, 16, nullptr), -1);
  // A text length of zero succeeds and stores 0; the 5 shows that the count was written.
  length = 5;
  EXPECT_EQ(base64_decode("Zg==", 0, out, 16, &length), 0);
  EXPECT_EQ(length, 0u);
}

/* Decoding into a buffer larger than the result, of every size from the
 * exact one up, and with guard bytes after the capacity: the bytes past the
 * decoded length keep their values.  Every kind of last group, padded or
 * not, lined or not, and lengths on both sides of the 4-group stride. */
TEST(Base64, DecodingWritesNothingPastTheDecodedLength) {
  std::mt19937 rng(57);
  std::vector<std::string> texts = {"Zg==", "Zm8=", "Zm9v", "Zg", "Zm8", "Zm9vY", "Zg==Zm8=",
                                    "Zm9vYg=v", "Zm9v*YmFy", " Zm 9v\r\n", "="};
  for (size_t n : {1u, 2u, 3u, 11u, 12u, 13u, 14u, 15u, 24u, 57u, 58u, 59u, 300u}) {
    std::string bytes = random_bytes(rng, n);
    std::string plain = encode(bytes, false);
    texts.push_back(plain);
    texts.push_back(encode(bytes, true));
    /* Without the padding, and with one character of it. */
    std::string bare = plain.substr(0, plain.find('='));
    texts.push_back(bare);
    // True only for two padding characters, as in "Zg==", which gives "Zg=". With a single one,
    // the result would be the plain text again.
    if (bare.size() + 1 < plain.size()) texts.push_back(bare + "=");
  }
  constexpr unsigned char guard = 0xA5;
  constexpr size_t guard_bytes = 16;
  for (const std::string &text : texts) {
    // The reference result, which for the malformed texts includes their failing status.
    const decoded expected = decode(text);
    const size_t exact = expected.bytes.size();
    for (size_t capacity = exact; capacity <= exact + 5; ++capacity) {
      // The guard bytes also keep the pointer from being null at capacity 0, since the decoder
      // refuses a null output.
      std::vector<unsigned char> out(capacity + guard_bytes, guard);
      uint32_t length = 0;
      int32_t rc = base64_decode(text.data(), static_cast<int32_t>(text.size()), out.data(),
                                 static_cast<int32_t>(capacity), &length);
      ASSERT_EQ(rc, expected.status) << text << " in " << capacity;
      ASSERT_EQ(length, exact) << text << " in " << capacity;
      EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(exact)),
                expected.bytes)
          << text;
      // Starts at the decoded length, not at the capacity, so the spare room within the capacity
      // is checked too.
      for (size_t i = exact; i < out.size(); ++i)
        ASSERT_EQ(out[i], guard) << text << " in " << capacity << ": byte " << i << " written";
    }
    /* One byte too few is refused without writing past the capacity. */
    if (exact > 0) {
      std::vector<unsigned char> out(exact - 1 + guard_bytes, guard);
      uint32_t length = 77;
      EXPECT_EQ(base64_decode(text.data(), static_cast<int32_t>(text.size()), out.data(),
                              static_cast<int32_t>(exact - 1), &length),
                -1)
          << text;
      EXPECT_EQ(length, 77u);
      // Here only the bytes from the capacity on are checked; those before it may have been
      // written ahead of the refusal.
      for (size_t i = exact - 1; i < out.size(); ++i) ASSERT_EQ(out[i], guard) << text;
    }
  }
}

}  // namespace
