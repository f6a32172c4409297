/*
 * The log services: line assembly from put pieces, the print buffer of an
 * environment, formatted lines, catalogued messages and status texts, read
 * back as the log's records.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "host/services.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

std::vector<std::string> texts(const hk::session &s) {
  std::vector<std::string> out;
  for (const auto &r : const_cast<hk::session &>(s).log().records()) out.push_back(r.text);
  return out;
}

std::string buffer_text(void *env) {
  const char *text = nullptr;
  int32_t length = -1;
  EXPECT_EQ(host_log_buffer(env, &text, &length), 0);
  EXPECT_GE(length, 1);
  EXPECT_EQ(text[0], ' ');  /* the carriage-control byte */
  return std::string(text + 1, static_cast<size_t>(length - 1));
}

/* Two runs over one va_list: the service must copy it before use. */
void vformat_twice(void *env, const char *format, ...) {
  va_list args;
  va_start(args, format);
  host_log_vformat(env, format, args);
  host_log_vformat(env, format, args);
  va_end(args);
}

class LogServices : public ::testing::Test {
 protected:
  vektest::module_session ms;
  hk::session &s = ms.session();
  void *env = &s.default_environment();
};

TEST_F(LogServices, PutPiecesMakeLines) {
  /* the runtime's print("a", 1): mode -1 around each piece */
  host_log_put_mode(env, -1);
  host_log_put_text(env, "a", 1, 1, 1);
  host_log_put_text(env, " ", 1, 1, 0);
  host_log_put_text(env, "1", 1, 1, 0);
  host_log_put_mode(env, 0);
  EXPECT_TRUE(texts(s).empty());  /* the line is still open */
  host_log_put_endline(env);

  host_log_put_text(env, "ab", 2, 5, 1);     /* padded to its field */
  host_log_put_text(env, "next", 4, 4, 1);   /* a new line ends the open one */
  host_log_put_endline(env);
  host_log_put_endline(env);                 /* nothing open: an empty line */
  host_log_put_text(env, "x\ny", 3, 3, 1);   /* a new line inside a piece */
  host_log_put_endline(env);

  EXPECT_EQ(texts(s), (std::vector<std::string>{"a 1", "ab   ", "next", "", "x", "y"}));
  host_log_put_text(env, "w", 1, INT32_MAX, 1);   /* a field far too wide is cut */
  host_log_put_endline(env);
  EXPECT_EQ(texts(s).back().size(), 1u + 4096u);
}

TEST_F(LogServices, AnEmptyPieceStillMakesALine) {
  /* vekz.putlog("\n"): an empty first piece, then the flush */
  host_log_put_text(env, "", 0, 0, 1);
  host_log_flush(env);
  /* vekz.putlog("x\n\ny"): an empty piece between two flushes */
  host_log_put_text(env, "x", 1, 1, 1);
  host_log_flush(env);
  host_log_put_text(env, "", 0, 0, 0);
  host_log_flush(env);
  host_log_put_text(env, "y", 1, 1, 0);
  host_log_flush(env);
  /* an empty piece with the new-line flag ends the open line */
  host_log_put_text(env, "open", 4, 4, 1);
  host_log_put_text(env, "", 0, 0, 1);
  host_log_put_text(env, "z", 1, 1, 0);
  host_log_flush(env);
  /* an empty piece continuing an open line adds nothing to it */
  host_log_put_text(env, "w", 1, 1, 1);
  host_log_put_text(env, "", 0, 0, 0);
  host_log_put_endline(env);
  host_log_flush(env);   /* nothing open: no line */
  EXPECT_EQ(texts(s), (std::vector<std::string>{"", "x", "", "y", "open", "z", "w"}));
}

TEST_F(LogServices, PrintBufferCollectsFormattedOutput) {
  host_log_put_mode(env, -3);
  host_log_buffer_reset(env);
  vformat_twice(env, "%5.2f|%s;", 3.14159, "z");
  host_log_put_text(env, "!", 1, 1, 1);
  host_log_printf(env, "%d", 7);
  host_log_put_mode(env, 0);
  EXPECT_EQ(buffer_text(env), " 3.14|z; 3.14|z;!7");
  EXPECT_TRUE(texts(s).empty());

  host_log_buffer_reset(env);
  EXPECT_EQ(buffer_text(env), "");
}

TEST_F(LogServices, EachEnvironmentHasItsOwnPrintEnvironment) {
  hk::environment *other = s.make_environment("other");
  host_log_put_mode(other, -3);
  host_log_printf(env, "to the log");
  host_log_printf(other, "to the buffer");
  EXPECT_EQ(texts(s), (std::vector<std::string>{"to the log"}));
  EXPECT_EQ(buffer_text(other), "to the buffer");
  EXPECT_EQ(buffer_text(env), "");
  /* a null handle is the session's default environment */
  host_log_printf(nullptr, "default");
  EXPECT_EQ(texts(s).back(), "default");
  EXPECT_NE(host_log_put_mode(env, -2), 0);
}

TEST_F(LogServices, PrintfWritesLinesWithTheirLevel) {
  const char message[] = "x.lua:1: boom";
  host_log_put_text(env, "open", 4, 4, 1);
  host_log_printf(env, "%2z%*s", static_cast<int>(sizeof message - 1), message);
  host_log_printf(env, "one\ntwo\n");
  const auto &r = s.log().records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].text, "open");
  EXPECT_EQ(r[1].text, "x.lua:1: boom");
  EXPECT_EQ(r[1].level, 2);
  EXPECT_EQ(r[2].text, "one");
  EXPECT_EQ(r[3].text, "two");
  EXPECT_EQ(r[3].level, 0);
}

TEST_F(LogServices, CatalogueMessagesAreRecordsWithTheirInserts) {
  /* inserts are (length, text); a 32-bit length works as well */
  host_log_put_text(env, "pending", 7, 7, 1);
  host_log_catalogue_message(env, 580, 927, 2, int64_t{7}, "summary", 13, "x.lua:3: oops!");
  host_log_catalogue_message(env, 580, 931, 1, int64_t{16}, "stack traceback:");
  host_log_catalogue_message(env, 580, 930, 1, int64_t{9}, "[C]: in ?xxxx");
  host_issue_message(env, 580, 922, 0);
  host_log_catalogue_message(env, 580, 1, 1, int64_t{3}, "abc");

  const auto &r = s.log().records();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].text, "pending");
  EXPECT_EQ(r[1].catalogue, 580);
  EXPECT_EQ(r[1].number, 927);
  EXPECT_EQ(r[1].inserts, (std::vector<std::string>{"summary", "x.lua:3: oops"}));
  EXPECT_EQ(r[1].text, "ERROR: The script summary failed: x.lua:3: oops");
  EXPECT_EQ(r[2].text, "stack traceback:");
  EXPECT_EQ(r[3].text, "    [C]: in ?");
  EXPECT_EQ(r[4].number, 922);
  EXPECT_EQ(r[5].text, "Message 1 of catalogue 580. abc");
}

TEST_F(LogServices, EveryScriptMessageHasAText) {
  for (int number : {921, 922, 927, 929, 930, 931, 943, 944, 945, 1136})
    EXPECT_NE(hk::catalogue_text(580, number), nullptr) << number;
  for (uint32_t status : {0x8012239Cu, 0x8012239Du, 0x8012239Eu, 0x801223A4u})
    EXPECT_NE(hk::status_base_text(static_cast<vek::status_t>(status)), nullptr) << status;
}

TEST_F(LogServices, StatusTextsUseTheInsertsOnce) {
  char buffer[200];
  host_set_message_inserts(1, "reports.summary", int64_t{15});
  int32_t n = host_rc_message_text(env, vek::status_code(0x8012239Eu), buffer, 200, 0, 0);
  EXPECT_EQ(std::string(buffer, n),
            "ERROR: The script reports.summary was found neither in the script folder nor in "
            "the item store.");
  n = host_rc_message_text(env, vek::status_code(0x8012239Eu), buffer, 200, 0, 0);
  EXPECT_EQ(std::string(buffer, n).find("reports.summary"), std::string::npos);

  n = host_rc_message_text(env, vek::status_code(0x00000801u), buffer, 200, 0, 0);
  EXPECT_EQ(std::string(buffer, n).rfind("WARNING: ", 0), 0u);
  EXPECT_EQ(host_rc_message_text(env, 0, buffer, 200, 0, 0), 0);
  /* cut to the capacity */
  EXPECT_EQ(host_rc_message_text(env, vek::status_code(0x801223A4u), buffer, 10, 0, 0), 10);
  EXPECT_EQ(std::string(buffer, 10), "ERROR: A s");
}

TEST_F(LogServices, InsertsTheHostSetStayWithTheirStatus) {
  /* a warning answered with its own insert must not lend it to the next text */
  EXPECT_EQ(host_fileref_is_assigned(env, "NOSUCH  "), vek::status_code(0x1004));
  char buffer[200];
  int32_t n = host_rc_message_text(env, vek::status_code(0x8012239Eu), buffer, 200, 0, 0);
  EXPECT_EQ(std::string(buffer, n).find("NOSUCH"), std::string::npos);

  EXPECT_EQ(host_fileref_is_assigned(env, "NOSUCH  "), vek::status_code(0x1004));
  n = host_rc_message_text(env, vek::status_code(0x1004), buffer, 200, 0, 0);
  EXPECT_EQ(std::string(buffer, n), "WARNING: The fileref NOSUCH is not assigned.");
}

TEST_F(LogServices, ReportRcWritesTheStatusAsARecord) {
  host_set_message_inserts(3, "sum", int64_t{3}, "/x/sum.lua", int64_t{10}, "near 'end'",
                               int64_t{10});
  host_report_rc(nullptr, vek::status_code(0x8012239Cu));
  host_report_rc(nullptr, 0);
  const auto &r = s.log().records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].status, vek::status_code(0x8012239Cu));
  EXPECT_EQ(r[0].inserts, (std::vector<std::string>{"sum", "/x/sum.lua", "near 'end'"}));
  EXPECT_EQ(r[0].text, "ERROR: The script sum (/x/sum.lua) has a syntax error: near 'end'");
}

}  // namespace
