/*
 * The stand-in's journals through their slots, as a module reaches them:
 * made by the host handle, holding messages until they are written to an
 * installed sink once, giving status texts cut between characters, and
 * released with their contexts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/handle_services.h"
#include "host/journal.h"
#include "host/services.h"
#include "hostkernel/handle_services.h"
#include "tests/support/module_session.h"

namespace {

using namespace vek;

/* A sink that keeps what the journal hands it. */
struct recording_sink {
  journal_sink sink{};
  std::vector<std::string> seen;
};

recording_sink *owner_of(journal_sink *s) { return reinterpret_cast<recording_sink *>(s); }

status_t record_text(journal_sink *s, const char16_t *text, int64_t length, int32_t kind) {
  std::string units;
  for (int64_t i = 0; i < length; ++i) units += static_cast<char>(text[i]);
  owner_of(s)->seen.push_back(std::to_string(kind) + ":" + units);
  return 0;
}
status_t record_bytes(journal_sink *s, const char *bytes, uint64_t length) {
  owner_of(s)->seen.push_back("bytes:" + std::string(bytes, length));
  return 0;
}

class JournalObject : public ::testing::Test {
 protected:
  JournalObject() {
    std::memcpy(sink.sink.tag, journal_sink_tag, 4);
    sink.sink.write_text = &record_text;
    sink.sink.write_bytes = &record_bytes;
  }
  void **handle() { return static_cast<void **>(ms.session().host_handle()); }
  hk::journal_registry &journals() { return ms.session().handle_objects().journals; }

  void *make(journal_parameters *parameters, const char *name) {
    auto create = reinterpret_cast<handle_create_journal_fn>(handle()[handle_create_journal]);
    return create(handle(), parameters, nullptr, name);
  }
  status_t control(void *j, int64_t code, void *s) {
    auto fn = reinterpret_cast<journal_control_fn>(interface_word(j, journal_control));
    return fn(j, code, 0, s, 0, 0, 0, 0, 0);
  }
  uint8_t holds(void *j) { return interface_call<uint8_t>(j, journal_holds_messages); }
  status_t write(void *j) { return interface_call<status_t>(j, journal_write_to_sink); }

  vektest::module_session ms;
  recording_sink sink;
};

TEST_F(JournalObject, IsMadeFromAContextAndReleasedWithIt) {
  void *context = host_journal_context(1);
  ASSERT_NE(context, nullptr);
  journal_parameters parameters{};
  parameters.context = context;
  void *j = make(&parameters, "XML Parser Journal");
  ASSERT_NE(j, nullptr);
  hk::journal *held = journals().find(j);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->name, "XML Parser Journal");
  EXPECT_EQ(held->context, context);
  EXPECT_EQ(holds(j), 0);

  void *plain = make(&parameters, "second");   /* a zeroed record serves too */
  EXPECT_EQ(journals().live_journals(), 2u);
  interface_call<void>(j, interface_release_slot);
  interface_call<void>(plain, interface_release_slot);
  interface_call<void>(context, interface_release_slot);
  EXPECT_EQ(journals().live_journals(), 0u);
  EXPECT_EQ(journals().live_contexts(), 0u);
}

TEST_F(JournalObject, WritesEveryMessageOnceInOrderToTheInstalledSink) {
  journal_parameters parameters{};
  void *j = make(&parameters, "j");
  hk::journal &held = *journals().find(j);
  held.add_text(journal_kind_warning, u"first");
  held.add_bytes("second");
  held.add_text(journal_kind_plain, u"third");
  EXPECT_NE(holds(j), 0);

  EXPECT_NE(write(j), status_ok);   /* no sink yet */
  ASSERT_EQ(control(j, journal_control_sink, &sink.sink), status_ok);
  ASSERT_EQ(write(j), status_ok);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"3:first", "bytes:second", "0:third"}));
  EXPECT_EQ(holds(j), 0);
  ASSERT_EQ(write(j), status_ok);
  EXPECT_EQ(sink.seen.size(), 3u);

  ASSERT_EQ(control(j, journal_control_sink, nullptr), status_ok);
  held.add_text(journal_kind_plain, u"later");
  EXPECT_NE(write(j), status_ok);
  EXPECT_NE(holds(j), 0);
}

TEST_F(JournalObject, RefusesASinkThatIsNotOne) {
  journal_parameters parameters{};
  void *j = make(&parameters, "j");
  recording_sink wrong_tag = sink;
  std::memcpy(wrong_tag.sink.tag, "oven", 4);
  recording_sink no_writer = sink;
  no_writer.sink.write_text = nullptr;
  EXPECT_NE(control(j, journal_control_sink, &wrong_tag.sink), status_ok);
  EXPECT_NE(control(j, journal_control_sink, &no_writer.sink), status_ok);
  EXPECT_NE(control(j, 0x10000, &sink.sink), status_ok);
  journals().find(j)->add_text(0, u"kept");
  EXPECT_NE(write(j), status_ok);
  EXPECT_NE(holds(j), 0);
}

status_t message_text(void *j, status_t status, char16_t *buffer, int32_t capacity,
                      int32_t *length, ...) {
  va_list more;
  va_start(more, length);
  auto fn = reinterpret_cast<journal_message_text_fn>(interface_word(j, journal_message_text));
  status_t rc = fn(j, status, buffer, capacity, length, more);
  va_end(more);
  return rc;
}

status_t add_status(void *j, int64_t severity, status_t status, ...) {
  va_list more;
  va_start(more, status);
  auto fn = reinterpret_cast<journal_add_status_fn>(interface_word(j, journal_add_status));
  status_t rc = fn(j, severity, status, more);
  va_end(more);
  return rc;
}

/* The text of status 0x80008008 with a class name of a Latin letter, a CJK
 * character and a pair: "ERROR: The class ü日😀 is not defined ...". */
TEST_F(JournalObject, StatusTextsAreCutBetweenCharacters) {
  journal_parameters parameters{};
  void *j = make(&parameters, "j");
  const std::string insert = "\u00FC\u65E5\U0001F600";
  const std::u16string full =
      u"ERROR: The class \u00FC\u65E5\U0001F600 is not defined by the module vekrun.";
  const size_t pair_at = full.find(u'\xD83D');
  struct cut_case {
    int32_t capacity;
    std::u16string expected;
    bool whole;
  };
  const cut_case cases[] = {
      {400, full, true},
      {static_cast<int32_t>(full.size() + 1), full, true},
      {static_cast<int32_t>(full.size()), full.substr(0, full.size() - 1), false},
      {static_cast<int32_t>(pair_at + 2), full.substr(0, pair_at), false},   /* not half a pair */
      {static_cast<int32_t>(pair_at + 3), full.substr(0, pair_at + 2), false},
      {1, u"", false},
  };
  for (const cut_case &c : cases) {
    SCOPED_TRACE(c.capacity);
    host_set_message_inserts(2, insert.c_str(), static_cast<int64_t>(insert.size()), "vekrun",
                             int64_t{6});
    std::vector<char16_t> buffer(static_cast<size_t>(c.capacity) + 1, u'#');
    int32_t length = -1;
    status_t rc = message_text(j, status_unknown_class, buffer.data(), c.capacity, &length);
    EXPECT_EQ(rc == status_ok, c.whole);
    ASSERT_GE(length, 0);
    EXPECT_TRUE(std::u16string(buffer.data(), static_cast<size_t>(length)) == c.expected);
    EXPECT_EQ(buffer[static_cast<size_t>(length)], u'\0');
  }
}

TEST_F(JournalObject, RecordedStatusesCarryTheirSeverityAsKind) {
  journal_parameters parameters{};
  void *j = make(&parameters, "j");
  ASSERT_EQ(add_status(j, 4, status_out_of_memory), status_ok);
  ASSERT_EQ(add_status(j, 1, status_buffer_too_small), status_ok);
  ASSERT_EQ(control(j, journal_control_sink, &sink.sink), status_ok);
  ASSERT_EQ(write(j), status_ok);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{
                           "4:ERROR: Out of memory.",
                           "1:ERROR: The result is longer than its buffer."}));
}

}  // namespace
