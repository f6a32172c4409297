/*
 * Journal routing: the messages of a stand-in journal reach the session log
 * through journal_dump_to_log in the session encoding, long texts in chunks
 * cut between characters, with level prefixes, markers and byte messages as
 * the sink flags ask.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/journal_routing.h"
#include "host/handle_services.h"
#include "host/journal.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/settings.h"
#include "tests/support/module_session.h"

namespace {

using namespace vek;

const std::u16string_view encoding_setting(setting_session_encoding,
                                           setting_session_encoding_length);

/* Counts of the calls that probes in the service tables saw. */
int marker_calls = 0;
int alternative_calls = 0;
int setting_reads = 0;

status_t count_marker(void *) {
  ++marker_calls;
  return 0;
}
status_t count_alternative(void *, const char *, ...) {
  ++alternative_calls;
  return 0;
}
status_t count_setting_read(void *handle, const char16_t *name, int64_t length, int32_t kind,
                            void *value, uint64_t *size) {
  ++setting_reads;
  return hk::handle_get_setting(handle, name, length, kind, value, size);
}

class JournalRouting : public ::testing::Test {
 protected:
  explicit JournalRouting(hk::session_options options = {}) : ms_(options) {
    marker_calls = alternative_calls = setting_reads = 0;
  }

  hk::session &session() { return ms_.session(); }
  void **host_handle() { return static_cast<void **>(session().host_handle()); }

  /* A journal made through the host handle, as a module makes one. */
  void *make_journal() {
    journal_parameters parameters{};
    auto create = reinterpret_cast<handle_create_journal_fn>(host_handle()[handle_create_journal]);
    void *j = create(host_handle(), &parameters, nullptr, "test journal");
    EXPECT_NE(j, nullptr);
    return j;
  }
  hk::journal &journal_of(void *j) { return *session().handle_objects().journals.find(j); }

  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const auto &r : session().log().records()) lines.push_back(r.text);
    return lines;
  }

  std::string joined_log() {
    std::string all;
    for (const auto &line : log_lines()) all += line;
    return all;
  }

  vektest::module_session ms_;
};

std::u16string repeat(std::u16string_view unit, size_t times) {
  std::u16string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}
std::string repeat(std::string_view unit, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

TEST_F(JournalRouting, EmptyJournalWritesNothingAndReadsNoSetting) {
  host_handle()[handle_get_setting] = reinterpret_cast<void *>(&count_setting_read);
  void *j = make_journal();
  EXPECT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(setting_reads, 0);
}

TEST_F(JournalRouting, MessagesReachTheLogInOrderAndOnce) {
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"first message");
  journal_of(j).add_bytes("a byte message");
  journal_of(j).add_text(journal_kind_error, u"ERROR: third");
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"first message", "a byte message",
                                                   "ERROR: third"}));
  EXPECT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  EXPECT_EQ(log_lines().size(), 3u);
  EXPECT_EQ(session().handle_objects().transcoders.live(), 0u);
}

TEST_F(JournalRouting, PercentSignsAreWrittenLiterally) {
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"100% of %s and %d%n");
  journal_of(j).add_bytes("bytes 50% %s");
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"100% of %s and %d%n", "bytes 50% %s"}));
}

/* Long texts go out in chunks of at most 8180 units, in order and whole;
 * a chunk never ends between the halves of a surrogate pair, and a chunk
 * of characters that take 3 bytes each in UTF-8 still converts. */
TEST_F(JournalRouting, LongTextsAreWrittenWholeInChunks) {
  const std::u16string pair = u"\U0001F600";   /* two units */
  struct long_case {
    const char *what;
    std::u16string text;
    std::string utf8;
    std::vector<size_t> line_bytes;
  };
  const long_case cases[] = {
      {"20000 ASCII units", repeat(u"abcdefghij", 2000), repeat("abcdefghij", 2000),
       {8180, 8180, 3640}},
      {"a pair across the chunk boundary", repeat(u"a", 8179) + pair + u"b",
       repeat("a", 8179) + "\U0001F600b", {8179, 5}},
      {"9000 units of three UTF-8 bytes", repeat(u"\u65E5", 9000), repeat("\u65E5", 9000),
       {3 * 8180, 3 * 820}},
      {"pairs only", repeat(pair, 4200), repeat("\U0001F600", 4200), {4 * 4090, 4 * 110}},
  };
  for (const long_case &c : cases) {
    SCOPED_TRACE(c.what);
    session().log().clear();
    void *j = make_journal();
    journal_of(j).add_text(journal_kind_plain, c.text);
    ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
    std::vector<size_t> sizes;
    for (const auto &line : log_lines()) sizes.push_back(line.size());
    EXPECT_EQ(sizes, c.line_bytes);
    EXPECT_TRUE(joined_log() == c.utf8);
  }
}

TEST_F(JournalRouting, ByteMessagesAreWrittenInPiecesBetweenCharacters) {
  struct bytes_case {
    const char *what;
    std::string bytes;
    std::vector<size_t> line_bytes;
  };
  const bytes_case cases[] = {
      {"2500 ASCII bytes", repeat("x", 2500), {999, 999, 502}},
      {"a two-byte character across the piece boundary", repeat("x", 998) + "\u00E9" + "y",
       {998, 3}},
      {"three-byte characters", repeat("\u20AC", 700), {999, 999, 102}},
  };
  for (const bytes_case &c : cases) {
    SCOPED_TRACE(c.what);
    session().log().clear();
    void *j = make_journal();
    journal_of(j).add_bytes(c.bytes);
    ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
    std::vector<size_t> sizes;
    for (const auto &line : log_lines()) sizes.push_back(line.size());
    EXPECT_EQ(sizes, c.line_bytes);
    EXPECT_TRUE(joined_log() == c.bytes);
  }
}

TEST_F(JournalRouting, LevelPrefixesWithFlag8) {
  struct level_case {
    int32_t kind;
    std::u16string text;
    uint32_t flags;
    std::vector<std::string> lines;
    int level;
  };
  const level_case cases[] = {
      {journal_kind_note, u"NOTE: all is well", sink_flag_levels, {"all is well"}, 3},
      {journal_kind_warning, u"WARNING:careful", sink_flag_levels, {"careful"}, 2},
      {journal_kind_error, u"ERROR:  two blanks", sink_flag_levels, {" two blanks"}, 1},
      {7, u"x: y", sink_flag_levels, {"y"}, 1},
      {journal_kind_plain, u"NOTE: kept whole", sink_flag_levels, {"NOTE: kept whole"}, 0},
      {journal_kind_info, u"INFO: kept whole", sink_flag_levels, {"INFO: kept whole"}, 0},
      {journal_kind_note, u"no colon here", sink_flag_levels, {"no colon here"}, 0},
      {journal_kind_note, u"NOTE: ", sink_flag_levels, {}, 0},
      {journal_kind_note, u"NOTE: without flag 8", sink_flag_lines, {"NOTE: without flag 8"}, 0},
  };
  for (const level_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    session().log().clear();
    void *j = make_journal();
    journal_of(j).add_text(c.kind, c.text);
    ASSERT_EQ(journal_dump_to_log(nullptr, j, c.flags), status_ok);
    EXPECT_EQ(log_lines(), c.lines);
    if (!c.lines.empty()) {
      EXPECT_EQ(session().log().records().back().level, c.level);
    }
  }
}

TEST_F(JournalRouting, MarkerChunksCallTheMarkerInsteadOfWriting) {
  session().services().set(30, 105, reinterpret_cast<void *>(&count_marker));
  const std::u16string marker(8, u'\x05');
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"before" + marker);
  journal_of(j).add_text(journal_kind_plain, repeat(u"z", 8180) + marker);
  journal_of(j).add_text(journal_kind_plain, u"written");
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  EXPECT_EQ(marker_calls, 2);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{repeat("z", 8180), "written"}));

  /* Without flag 1 there is no marker test. */
  session().log().clear();
  journal_of(j).add_text(journal_kind_plain, u"m" + marker);
  ASSERT_EQ(journal_dump_to_log(nullptr, j, 0), status_ok);
  EXPECT_EQ(marker_calls, 2);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"m" + std::string(8, '\x05')}));
}

TEST_F(JournalRouting, Flag4WritesThroughTheAlternativeWriter) {
  session().services().set(30, 94, reinterpret_cast<void *>(&count_alternative));
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"text");
  journal_of(j).add_bytes("bytes");
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines | sink_flag_alternative), status_ok);
  EXPECT_EQ(alternative_calls, 2);
  EXPECT_TRUE(log_lines().empty());
}

status_t refuse_sink(void *, int64_t, int64_t, void *, int64_t, int64_t, int64_t, int64_t,
                     int64_t) {
  return status_bad_request;
}

TEST_F(JournalRouting, RefusedSinkLeavesTheJournalAsItWas) {
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"kept");
  static_cast<void **>(j)[journal_control] = reinterpret_cast<void *>(&refuse_sink);
  EXPECT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_sink_refused);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(journal_of(j).messages.size(), 1u);
  EXPECT_EQ(session().handle_objects().transcoders.live(), 0u);
}

TEST_F(JournalRouting, StatusesRecordedThroughTheHelperAreRouted) {
  void *j = make_journal();
  EXPECT_EQ(kernel_journal_add_status(j, 4, status_out_of_memory), status_ok);
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines | sink_flag_levels), status_ok);
  ASSERT_EQ(log_lines(), (std::vector<std::string>{"Out of memory."}));
  EXPECT_EQ(session().log().records().back().level, 1);

  char16_t text[400];
  int32_t length = -1;
  EXPECT_EQ(kernel_journal_message_text(j, status_out_of_memory, text, 400, &length), status_ok);
  EXPECT_EQ(std::u16string(text, static_cast<size_t>(length)), u"ERROR: Out of memory.");
  EXPECT_EQ(text[length], u'\0');
}

/* ---- the session encoding ------------------------------------------------ */

struct encoding_case {
  const char *what;
  hk::session_charset charset;
  int64_t setting;                 /* -1: the setting is removed */
  std::string expected;
};
void PrintTo(const encoding_case &c, std::ostream *os) { *os << c.what; }

class JournalEncoding : public JournalRouting, public ::testing::WithParamInterface<encoding_case> {
 protected:
  JournalEncoding() : JournalRouting(options()) {}
  static hk::session_options options() {
    hk::session_options o;
    o.charset = GetParam().charset;
    return o;
  }
};

/* A text with Latin-1 letters, CJK and a pair, and one with a lone half: the transcoder converts what the
 * session encoding can hold; where it cannot, the conversion here keeps
 * every character the encoding has and shows the others as '?'. */
TEST_P(JournalEncoding, TextArrivesInTheSessionEncoding) {
  const encoding_case &c = GetParam();
  if (c.setting < 0) session().settings().remove(encoding_setting);
  else session().settings().set_integer(encoding_setting, c.setting);
  void *j = make_journal();
  journal_of(j).add_text(journal_kind_plain, u"Gr\u00FC\u00DFe, \u65E5\u672C \U0001F600");
  journal_of(j).add_text(journal_kind_plain, u"lone \xDC00 half \u00E9");
  ASSERT_EQ(journal_dump_to_log(nullptr, j, sink_flag_lines), status_ok);
  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0] + "|" + lines[1] == c.expected)
      << lines[0] << "|" << lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, JournalEncoding,
    ::testing::Values(
        encoding_case{"utf8", hk::session_charset{}, encoding_utf8,
                      "Gr\u00FC\u00DFe, \u65E5\u672C \U0001F600|lone ? half \u00E9"},
        encoding_case{"utf8_from_nls", hk::session_charset{}, -1,
                      "Gr\u00FC\u00DFe, \u65E5\u672C \U0001F600|lone ? half \u00E9"},
        encoding_case{"latin1", hk::session_charset::latin1, encoding_latin1,
                      "Gr\xFC\xDF" "e, ?? ?|lone ? half \xE9"},
        encoding_case{"latin1_from_nls", hk::session_charset::latin1, -1,
                      "Gr\xFC\xDF" "e, ?? ?|lone ? half \xE9"},
        encoding_case{"latin1_setting_in_utf8_session", hk::session_charset{}, encoding_latin1,
                      "Gr\xFC\xDF" "e, ?? ?|lone ? half \xE9"},
        encoding_case{"ascii_setting", hk::session_charset{}, encoding_ascii,
                      "Gr??e, ?? ?|lone ? half ?"},
        encoding_case{"unknown_encoding", hk::session_charset{}, 9999,
                      "Gr??e, ?? ?|lone ? half ?"}),
    [](const ::testing::TestParamInfo<encoding_case> &info) { return info.param.what; });

}  // namespace
