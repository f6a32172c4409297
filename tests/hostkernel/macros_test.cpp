/*
 * The macro symbol table and its services: names, numbers and texts read
 * either way, read-only variables, the lock between tasks, and one table
 * per session.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "host/item.h"
#include "host/services.h"
#include "hostkernel/macros.h"
#include "tests/support/module_session.h"

namespace {

// Drives the macro symbol table of a module session, mostly through the host entry points and in
// places directly on hk::macro_table. The fixture opens a session, fetches the table handle and
// wraps the calls so that a test passes plain C strings and compares a status or a text. Values go
// in as numbers or texts and are read back both ways. The remaining tests cover read-only names, a
// lock contested by a second thread, and two sessions opened one after the other.
class Macros : public ::testing::Test {
 protected:
  vektest::module_session ms;
  // Members are built in declaration order, so the session is already open when the handle is
  // fetched.
  void *table = host_symtab_get();

  int32_t set_text(const char *name, const std::string &text) {
    return host_macro_set_text(table, name, static_cast<int32_t>(std::strlen(name)), text.data(),
                               static_cast<int32_t>(text.size()), 70, nullptr);
  }
  int32_t set_number(const char *name, double value) {
    return host_macro_set_number(table, name, static_cast<int32_t>(std::strlen(name)), value, 70, nullptr);
  }
  int32_t get_number(const char *name, double *value) {
    char scratch[64];
    return host_macro_get_number(table, name, static_cast<int32_t>(std::strlen(name)), value, 78, scratch);
  }
  // Gives the text, or the failing status in angle brackets, so that one string comparison covers
  // both outcomes.
  std::string get_text(const char *name, int32_t *result = nullptr) {
    char scratch[64];
    char *text = nullptr;
    int32_t length = -1;
    int32_t r = host_macro_get_text(table, name, static_cast<int32_t>(std::strlen(name)), &text, &length, 78,
                                    scratch);
    if (result) *result = r;
    if (r != 0) return "<" + std::to_string(r) + ">";
    std::string value(text, static_cast<size_t>(length));
    // The terminator lies just past the counted length, so it is checked before the text is given
    // back.
    EXPECT_EQ(text[length], '\0');
    host_symtab_free_text(table, text);
    return value;
  }
};

TEST_F(Macros, NamesAreCheckedAndCaseDoesNotMatter) {
  const struct {
    const char *name;
    bool valid;
  } rows[] = {{"a", true},  {"_x1", true}, {"ABC_def_123", true}, {"", false},
              {"1a", false}, {"a b", false}, {"a-b", false},       {"a.b", false}};
  for (const auto &r : rows) {
    // Setting and getting refuse a bad name with different codes, so both are checked for the same
    // row.
    EXPECT_EQ(set_number(r.name, 1), r.valid ? hk::macro_ok : hk::macro_set_bad_name) << r.name;
    double v = 0;
    int32_t got = get_number(r.name, &v);
    EXPECT_EQ(got, r.valid ? hk::macro_ok : hk::macro_get_bad_name) << r.name;
  }
  // The longest accepted name has 32 characters; 33 are refused.
  EXPECT_EQ(set_number(std::string(32, 'n').c_str(), 1), hk::macro_ok);
  EXPECT_EQ(set_number(std::string(33, 'n').c_str(), 1), hk::macro_set_bad_name);
  ASSERT_EQ(set_text("Mixed", "v"), hk::macro_ok);
  EXPECT_EQ(get_text("MIXED"), "v");
  EXPECT_EQ(get_text("nosuch"), "<-1>");
}

TEST_F(Macros, NumbersAndTextsReadEitherWay) {
  ASSERT_EQ(set_number("n", 2.5), 0);
  EXPECT_EQ(get_text("n"), "2.5");
  ASSERT_EQ(set_number("big", 1e15), 0);
  EXPECT_EQ(get_text("big"), "1e+15");
  ASSERT_EQ(set_number("third", 1.0 / 3), 0);
  double v = 0;
  ASSERT_EQ(get_number("third", &v), 0);
  // One third has no exact decimal form, so exact equality shows that the stored double never went
  // through a shortened text.
  EXPECT_EQ(v, 1.0 / 3);  /* the text form does not round it */

  ASSERT_EQ(set_number("gone", std::bit_cast<double>(vek::missing_double_bits)), 0);
  EXPECT_EQ(get_text("gone"), ".");
  ASSERT_EQ(get_number("gone", &v), 0);
  EXPECT_FALSE(std::isfinite(v));

  const struct {
    const char *text;
    double number;  /* NAN: not a number */
  } rows[] = {{"12", 12}, {" -3.5e2 ", -350}, {"abc", NAN}, {"0x10", NAN}, {"inf", NAN}, {"", NAN}, {".", NAN}};
  for (const auto &r : rows) {
    ASSERT_EQ(set_text("t", r.text), 0);
    ASSERT_EQ(get_number("t", &v), 0);
    // NAN in the table is only a marker: it compares equal to nothing, so those rows check that
    // the result is not finite.
    if (std::isnan(r.number)) EXPECT_FALSE(std::isfinite(v)) << r.text;
    else EXPECT_EQ(v, r.number) << r.text;
    // Reading the number leaves the stored text alone, so " -3.5e2 " keeps its blanks.
    EXPECT_EQ(get_text("t"), r.text);
  }
  ASSERT_EQ(set_text("dot", "."), 0);
  ASSERT_EQ(get_number("dot", &v), 0);
  // Compared as bits, because a NaN is unequal even to itself and another NaN pattern would pass
  // an isfinite check.
  EXPECT_EQ(std::bit_cast<uint64_t>(v), vek::missing_double_bits);
}

TEST_F(Macros, ReadOnlyVariablesRefuseNewValues) {
  auto &t = hk::macro_table::session_table();
  ASSERT_EQ(t.define_read_only("FIXED", "1"), 0);
  EXPECT_EQ(set_text("fixed", "2"), hk::macro_set_read_only);
  EXPECT_EQ(set_number("FIXED", 2), hk::macro_set_read_only);
  EXPECT_EQ(get_text("fixed"), "1");
}

// The lock is taken twice by this thread, so the waiting thread must stay blocked after the first
// release and may go on only after the second.
TEST_F(Macros, TheLockKeepsOtherTasksOutUntilItIsGivenBack) {
  ASSERT_EQ(host_symtab_lock(table, 0), vek::status_ok);
  ASSERT_EQ(host_symtab_lock(table, 0), vek::status_ok);  /* the holder may take it again */
  std::atomic<bool> got{false};
  std::thread other([&] {
    hk::macro_table::session_table().lock();
    got = true;
    hk::macro_table::session_table().unlock();
  });
  // If the other thread starts late, the flag is still false, so a slow machine cannot make this
  // check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(got.load());
  ASSERT_EQ(host_symtab_lock(table, 1), vek::status_ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got.load());
  ASSERT_EQ(host_symtab_lock(table, 1), vek::status_ok);
  // The join returns only once the other thread has had the lock and released it.
  other.join();
  EXPECT_TRUE(got.load());
  /* Giving back a lock not held is a failure, and changes nothing. */
  EXPECT_LT(host_symtab_lock(table, 1), 0);
}

TEST(MacroSessions, EachSessionHasATableOfItsOwn) {
  {
    // The inner scope ends the first session before the next one opens, so anything left of LEFT
    // would have to outlive its session.
    vektest::module_session ms;
    hk::macro_table::session_table().set_text("LEFT", "behind");
    EXPECT_TRUE(hk::macro_table::session_table().exists("LEFT"));
  }
  vektest::module_session ms;
  EXPECT_FALSE(hk::macro_table::session_table().exists("LEFT"));
  EXPECT_EQ(hk::macro_table::session_table().size(), 0u);
}

}  // namespace
