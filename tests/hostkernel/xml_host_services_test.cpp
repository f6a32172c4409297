/*
 * The host services the XML parser library reads, as the stand-in gives
 * them: the case-insensitive comparison through the session's tables, the
 * national-language record's further encoding ids (0 in the stand-in), and
 * the extension's escaping of values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_vector.h"
#include "host/services.h"
#include "hostkernel/services/xml/xml_escape.h"
#include "tests/support/module_session.h"

namespace {

TEST(XmlHostServices, CompareNocaseFollowsTheSessionTables) {
  for (hk::session_charset charset : {hk::session_charset::utf8, hk::session_charset::latin1}) {
    hk::session_options options;
    options.charset = charset;
    vektest::module_session ms(options);
    EXPECT_EQ(host_compare_nocase("U_UTF8_CE", "u_utf8_ce", 9), 0);
    EXPECT_EQ(host_compare_nocase("abc", "abd", 3), -1);
    EXPECT_EQ(host_compare_nocase("abd", "ABC", 3), 1);
    EXPECT_EQ(host_compare_nocase("abc", "xyz", 0), 0);
    /* Latin-1 folds accented letters; UTF-8 bytes compare as they are. */
    EXPECT_EQ(host_compare_nocase("\xE9", "\xC9", 1) == 0, charset == hk::session_charset::latin1);
  }
}

TEST(XmlHostServices, TheFurtherEncodingIdsOfTheRecordAreZero) {
  vektest::module_session ms;
  for (size_t offset : {vek::nls_external_encoding, vek::nls_real_session_encoding,
                        vek::nls_real_external_encoding, vek::nls_compiler_encoding}) {
    uint32_t id = 1;
    std::memcpy(&id, ms.session().nls_record() + offset, sizeof id);
    EXPECT_EQ(id, 0u) << offset;
  }
}

TEST(XmlHostServices, EscapingByKindAndQuote) {
  struct row {
    const char *text;
    char quote;   /* 'e' element, 'E' element with quotes */
    bool ok;
    const char *expected;
  };
  const row rows[] = {
      {"a&b<c>d", '"', true, "a&amp;b&lt;c&gt;d"},
      {"\"'", '"', true, "&quot;'"},
      {"\"'", '\'', true, "\"&apos;"},
      {"\"'", '\0', true, "&quot;&apos;"},
      {"\t\n\r", '"', true, "&#9;&#10;&#13;"},
      {"\t\n\r\"'", 'e', true, "\t\n&#13;\"'"},
      {"\"'", 'E', true, "&quot;&apos;"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", 'e', true, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"\x01", '"', false, ""},
      {"\x7F", 'e', true, "\x7F"},
      {"\xC0\x80", 'e', false, ""},
      {"\xED\xA0\x80", 'e', false, ""},   /* a surrogate */
      {"\xEF\xBF\xBE", '"', false, ""},   /* U+FFFE */
      {"\xE2\x82", 'e', false, ""},       /* cut short */
  };
  for (const row &r : rows) {
    std::string out;
    bool ok = r.quote == 'e' || r.quote == 'E'
                  ? hk::xml_escape_element(r.text, r.quote == 'E', true, &out)
                  : hk::xml_escape_attribute(r.text, r.quote, true, &out);
    EXPECT_EQ(ok, r.ok) << r.text;
    if (ok) {
      EXPECT_EQ(out, r.expected) << r.text;
    }
  }
  std::string out;
  EXPECT_TRUE(hk::xml_escape_element("caf\xE9", false, false, &out));   /* a single-byte text */
  EXPECT_EQ(out, "caf\xE9");
}

}  // namespace
