/*
 * What journal routing reads from the host handle: settings by name
 * (slot 14), the national-language service object (slot 27) with the
 * session encoding id and its transcoders from UTF-16.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/handle_services.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/settings.h"
#include "tests/support/module_session.h"

namespace {

using namespace vek;

class HostHandleServices : public ::testing::Test {
 protected:
  void **handle() { return static_cast<void **>(ms.session().host_handle()); }
  status_t get_setting(std::u16string_view name, int32_t kind, void *value, uint64_t *size) {
    auto fn = reinterpret_cast<handle_get_setting_fn>(handle()[handle_get_setting]);
    return fn(handle(), name.data(), static_cast<int64_t>(name.size()), kind, value, size);
  }
  void *nls() { return handle()[handle_nls_services]; }

  vektest::module_session ms;
};

TEST_F(HostHandleServices, SettingsAreReadByNameAndKind) {
  hk::settings_store &settings = ms.session().settings();
  settings.set_integer(u"Vek.Answer", 42);
  settings.set_text(u"VEK.NAME", u"h\u00E9");
  struct read_case {
    const char *what;
    std::u16string name;
    int32_t kind;
    uint64_t capacity;
    status_t status;
    uint64_t size_out;
    std::string value;   /* the bytes expected in the value */
  };
  int64_t answer = 42;
  const std::string answer_bytes(reinterpret_cast<const char *>(&answer), 8);
  const std::u16string name_text = u"h\u00E9";
  const std::string text_bytes(reinterpret_cast<const char *>(name_text.data()), 4);
  const read_case cases[] = {
      {"integer", u"Vek.Answer", setting_integer, 8, status_ok, 8, answer_bytes},
      {"name without regard to case", u"vek.ANSWER", setting_integer, 16, status_ok, 8,
       answer_bytes},
      {"room too small", u"Vek.Answer", setting_integer, 4, status_buffer_too_small, 8, ""},
      {"another kind", u"Vek.Answer", setting_text, 8, status_setting_wrong_kind, 8, ""},
      {"text", u"vek.name", setting_text, 64, status_ok, 4, text_bytes},
      {"unknown", u"Vek.Unknown", setting_integer, 8, status_setting_not_found, 8, ""},
      {"prefix of a name", u"Vek.Answe", setting_integer, 8, status_setting_not_found, 8, ""},
  };
  for (const read_case &c : cases) {
    SCOPED_TRACE(c.what);
    char value[64];
    std::memset(value, '#', sizeof value);
    uint64_t size = c.capacity;
    EXPECT_EQ(get_setting(c.name, c.kind, value, &size), c.status);
    EXPECT_EQ(size, c.size_out);
    if (c.status == status_ok) {
      EXPECT_EQ(std::string(value, c.value.size()), c.value);
    } else {
      EXPECT_EQ(value[0], '#');
    }
  }
}

struct encoding_case {
  hk::session_charset charset;
  int64_t id;
};

class SessionEncoding : public ::testing::TestWithParam<encoding_case> {};

TEST_P(SessionEncoding, TheSettingAndTheServiceAgree) {
  hk::session_options options;
  options.charset = GetParam().charset;
  vektest::module_session ms(options);
  auto handle = static_cast<void **>(ms.session().host_handle());
  int64_t id = -1;
  uint64_t size = sizeof id;
  auto get = reinterpret_cast<handle_get_setting_fn>(handle[handle_get_setting]);
  ASSERT_EQ(get(handle, setting_session_encoding, setting_session_encoding_length,
                setting_integer, &id, &size),
            status_ok);
  EXPECT_EQ(id, GetParam().id);
  EXPECT_EQ(interface_call<int32_t>(handle[handle_nls_services], nls_session_encoding_id),
            GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Charsets, SessionEncoding,
                         ::testing::Values(encoding_case{hk::session_charset{}, encoding_utf8},
                                           encoding_case{hk::session_charset::latin1,
                                                         encoding_latin1}));

status_t convert(void *t, std::u16string_view text, char *out, int64_t capacity,
                 int64_t *length) {
  auto fn = reinterpret_cast<transcoder_convert_fn>(interface_word(t, transcoder_convert));
  return fn(t, text.data(), static_cast<int64_t>(2 * text.size()), out, capacity, length, 0);
}

TEST_F(HostHandleServices, TranscodersConvertWholeTextsOrFail) {
  auto make = [&](int64_t id) {
    return interface_call<void *>(nls(), nls_make_transcoder, id, int64_t{0}, int64_t{0});
  };
  void *utf8 = make(encoding_utf8);
  void *latin1 = make(encoding_latin1);
  ASSERT_NE(utf8, nullptr);
  ASSERT_NE(latin1, nullptr);
  EXPECT_EQ(make(9999), nullptr);
  EXPECT_EQ(ms.session().handle_objects().transcoders.live(), 2u);

  struct convert_case {
    const char *what;
    void *transcoder;
    std::u16string text;
    int64_t capacity;
    bool converts;
    std::string expected;
  };
  const convert_case cases[] = {
      {"UTF-8", utf8, u"\u00FC\u65E5\U0001F600", 64, true, "\u00FC\u65E5\U0001F600"},
      {"UTF-8 exactly fitting", utf8, u"\u65E5\u65E5", 6, true, "\u65E5\u65E5"},
      {"UTF-8 one byte short", utf8, u"\u65E5\u65E5", 5, false, ""},
      {"a lone half of a pair", utf8, u"a\xD800" u"b", 64, false, ""},
      {"Latin-1", latin1, u"Gr\u00FC\u00DFe", 64, true, "Gr\xFC\xDF" "e"},
      {"a character Latin-1 lacks", latin1, u"\u65E5", 64, false, ""},
      {"nothing", utf8, u"", 0, true, ""},
  };
  for (const convert_case &c : cases) {
    SCOPED_TRACE(c.what);
    char out[64];
    int64_t length = -1;
    status_t rc = convert(c.transcoder, c.text, out, c.capacity, &length);
    EXPECT_EQ(rc == status_ok, c.converts);
    if (c.converts) {
      EXPECT_TRUE(std::string(out, static_cast<size_t>(length)) == c.expected);
    }
  }
  interface_call<void>(utf8, transcoder_release);
  interface_call<void>(latin1, transcoder_release);
  EXPECT_EQ(ms.session().handle_objects().transcoders.live(), 0u);
}

}  // namespace
