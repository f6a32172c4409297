/*
 * The session's national-language record (host vector word 33) with its
 * encoding id and transcoders, and the encoding service objects of the
 * national-language services (slot 64).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "host/handle_services.h"
#include "host/http.h"
#include "hostkernel/journal.h"
#include "hostkernel/session.h"
#include "hostkernel/handle_services.h"
#include "tests/support/module_session.h"

namespace {

using namespace vek;

// Checks how a session shows its text encoding to modules. The parameterized test reads the
// encoding id and three transcoders out of the session's record by byte offset and runs text
// through them, once for a UTF-8 and once for a Latin-1 session. The other tests go through the
// national-language services slot of the host handle, asking for encoding objects, text lengths
// and new transcoders. Transcoders of the record stay with the session, while those made on
// request are counted as live until released.
void *record_word(hk::session &s, size_t offset) {
  void *word = nullptr;
  std::memcpy(&word, s.nls_record() + offset, sizeof word);
  return word;
}

/* Converts text through a transcoder; "<failed>" when it refuses. */
std::string convert(void *t, std::string_view text) {
  // The converted text has to fit these 64 bytes, whose size is passed along as the capacity.
  char out[64];
  int64_t length = -1;
  status_t rc = interface_call<status_t>(t, transcoder_convert, static_cast<const void *>(text.data()),
                                         static_cast<int64_t>(text.size()),
                                         static_cast<void *>(out), int64_t{sizeof out}, &length,
                                         int64_t{0});
  if (rc != status_ok) return "<failed>";
  return std::string(out, static_cast<size_t>(length));
}

// Gives the code units as bytes in the machine's own order, two per unit and without the
// terminator, so "café" becomes 8 bytes.
std::string utf16(std::u16string_view text) {
  return std::string(reinterpret_cast<const char *>(text.data()), 2 * text.size());
}

// One session encoding with its expected id and sample texts; an empty invalid text skips the
// refusal check.
struct record_case {
  const char *what;
  hk::session_charset charset;
  int32_t encoding;
  std::string cafe;      /* "café" in the session encoding */
  std::string invalid;   /* a text the session encoding does not hold */
};

// GoogleTest finds this by argument-dependent lookup and prints the short label in place of the
// object's raw bytes.
void PrintTo(const record_case &c, std::ostream *os) { *os << c.what; }

class NlsRecord : public ::testing::TestWithParam<record_case> {};

TEST_P(NlsRecord, HoldsTheSessionEncodingAndItsTranscoders) {
  const record_case &c = GetParam();
  // The character set goes into the options first, because the session takes them when it is
  // constructed.
  hk::session_options options;
  options.charset = c.charset;
  vektest::module_session ms(options);
  hk::session &s = ms.session();

  int32_t encoding = -1;
  // The record is addressed by byte offsets, so the value is copied out and no alignment is
  // assumed.
  std::memcpy(&encoding, s.nls_record() + nls_session_encoding, sizeof encoding);
  EXPECT_EQ(encoding, c.encoding);

  void *to_utf16 = record_word(s, nls_to_utf16);
  void *from_utf16 = record_word(s, nls_from_utf16);
  void *to_utf8 = record_word(s, nls_to_utf8);
  ASSERT_NE(to_utf16, nullptr);
  ASSERT_NE(from_utf16, nullptr);
  ASSERT_NE(to_utf8, nullptr);

  EXPECT_EQ(convert(to_utf16, c.cafe), utf16(u"caf\u00E9"));
  EXPECT_EQ(convert(from_utf16, utf16(u"caf\u00E9")), c.cafe);
  EXPECT_EQ(convert(to_utf8, c.cafe), "caf\xC3\xA9");
  if (!c.invalid.empty()) {
    EXPECT_EQ(convert(to_utf8, c.invalid), "<failed>");
  }
  // U+65E5 lies above U+00FF, so Latin-1 has no byte for it, while UTF-8 writes it as the three
  // bytes E6 97 A5.
  EXPECT_EQ(convert(from_utf16, utf16(u"\u65E5")),
            c.charset == hk::session_charset::latin1 ? "<failed>" : "\xE6\x97\xA5");

  /* The session keeps the record's transcoders: a release by a module
   * leaves them working, and they are none of the modules' live ones. */
  interface_call<void>(to_utf8, transcoder_release);
  EXPECT_EQ(record_word(s, nls_to_utf8), to_utf8);
  EXPECT_EQ(convert(to_utf8, c.cafe), "caf\xC3\xA9");
  EXPECT_EQ(s.handle_objects().transcoders.live(), 0u);
}

// Test names may hold only letters, digits and underscores, so the labels "UTF-8" and "Latin-1"
// cannot serve as suffixes and the generator spells them without the hyphen.
INSTANTIATE_TEST_SUITE_P(
    Charsets, NlsRecord,
    ::testing::Values(record_case{"UTF-8", hk::session_charset::utf8, encoding_utf8,
                                  "caf\xC3\xA9", "bad \xFF byte"},
                      record_case{"Latin-1", hk::session_charset::latin1, encoding_latin1,
                                  "caf\xE9", ""}),
    [](const auto &info) { return info.param.charset == hk::session_charset::latin1
                                      ? std::string("Latin1") : std::string("Utf8"); });

TEST(EncodingServices, SayWhichEncodingsNeedNoConversionToUtf8) {
  vektest::module_session ms;
  void *nls = static_cast<void **>(ms.session().host_handle())[handle_nls_services];
  auto object_of = [&](int64_t encoding, status_t *rc) {
    // Starts as a non-null dummy, so a null result shows that the service itself cleared the
    // pointer on failure.
    void *object = reinterpret_cast<void *>(1);
    *rc = interface_call<status_t>(nls, nls_encoding_services, encoding, int64_t{0}, &object);
    return object;
  };
  struct flag_case {
    int64_t encoding;
    bool as_is;
  };
  // ASCII text is already valid UTF-8 byte for byte, whereas Latin-1 differs from 0x80 upwards and
  // UTF-16 uses two-byte units.
  const flag_case cases[] = {
      {encoding_utf8, true}, {encoding_ascii, true},   {encoding_latin1, false},
      {encoding_utf16le, false}, {62, false},
  };
  for (const flag_case &c : cases) {
    SCOPED_TRACE(c.encoding);
    status_t rc = -1;
    void *object = object_of(c.encoding, &rc);
    ASSERT_EQ(rc, status_ok);
    ASSERT_NE(object, nullptr);
    auto info = static_cast<const encoding_information *>(
        interface_word(object, encoding_services_information_word));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ((info->flags & encoding_flag_utf8_as_is) != 0, c.as_is);
    /* The same object each time; a release keeps it. */
    interface_call<void>(object, interface_release_slot);
    // The pointer must match the one handed out before the release, so callers may release the
    // object without ending it for others.
    EXPECT_EQ(object_of(c.encoding, &rc), object);
  }
  // Set to success first, so the failure seen below must have been written by the call.
  status_t rc = status_ok;
  EXPECT_EQ(object_of(9999, &rc), nullptr);
  EXPECT_TRUE(status_failed(rc));
  EXPECT_TRUE(status_failed(
      interface_call<status_t>(nls, nls_encoding_services, int64_t{encoding_utf8}, int64_t{0},
                               static_cast<void **>(nullptr))));
}

TEST(EncodingServices, MeasureNulEndedTextsInTheirOwnUnits) {
  vektest::module_session ms;
  void *nls = static_cast<void **>(ms.session().host_handle())[handle_nls_services];
  struct length_case {
    int64_t encoding;
    const void *text;
    int64_t length;
  };
  // Lengths count code units, not characters: in UTF-16 "café", a blank and U+1F600 make 4 + 1 + 2
  // = 7, the last being a surrogate pair. The é takes two bytes in UTF-8, giving 5, and one in
  // Latin-1, giving 4. A null text measures -1.
  const length_case cases[] = {
      {encoding_utf16le, u"caf\u00e9 \U0001F600", 7},
      {encoding_utf16le, u"", 0},
      {encoding_utf8, "caf\xC3\xA9", 5},
      {encoding_latin1, "caf\xE9", 4},
      {encoding_utf8, nullptr, -1},
  };
  for (const length_case &c : cases) {
    SCOPED_TRACE(c.encoding);
    void *object = nullptr;
    ASSERT_EQ(interface_call<status_t>(nls, nls_encoding_services, c.encoding, int64_t{0}, &object),
              status_ok);
    EXPECT_EQ(interface_call<int64_t>(object, encoding_text_length, c.text), c.length);
  }
}

TEST(EncodingServices, TranscodersToUtf16ComeFromARequest) {
  vektest::module_session ms;
  void *nls = static_cast<void **>(ms.session().host_handle())[handle_nls_services];
  journal_parameters jp{nullptr, {}};
  void *journal = hk::handle_create_journal(nullptr, &jp, nullptr, "test journal");
  const nls_transcoder_request request{nls_transcoder_request_kind, 0, {}};
  const nls_transcoder_request wrong_kind{2, 0, {}};
  struct make_case {
    int64_t encoding;
    const nls_transcoder_request *request;
    std::string in;
    std::string out;   /* UTF-16LE bytes, "" when no transcoder is made */
  };
  // Two rows succeed and three are refused: an unknown encoding, a request of the wrong kind, and
  // no request at all.
  const make_case cases[] = {
      {encoding_utf8, &request, "caf\xC3\xA9", utf16(u"caf\u00e9")},
      {encoding_latin1, &request, "caf\xE9", utf16(u"caf\u00e9")},
      {9999, &request, "", ""},
      {encoding_utf8, &wrong_kind, "", ""},
      {encoding_utf8, nullptr, "", ""},
  };
  // Taken before the loop, so the later comparison shows that each transcoder made here was ended
  // by its release.
  size_t before = ms.session().handle_objects().transcoders.live();
  for (const make_case &c : cases) {
    SCOPED_TRACE(c.encoding);
    void *t = interface_call<void *>(nls, nls_make_transcoder_from_request, c.encoding, c.request,
                                     journal);
    if (c.out.empty()) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(convert(t, c.in), c.out);
    interface_call<void>(t, transcoder_release);
  }
  EXPECT_EQ(ms.session().handle_objects().transcoders.live(), before);
  hk::journal *j = ms.session().handle_objects().journals.find(journal);
  ASSERT_NE(j, nullptr);
  // One message for each of the three refused rows; the two successful ones write nothing.
  EXPECT_EQ(j->messages.size(), 3u);
  // Released last, because j was looked up by this handle and is still read above.
  interface_call<void>(journal, interface_release_slot);
}

}  // namespace
