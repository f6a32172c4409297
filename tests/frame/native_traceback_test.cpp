/*
 * The native traceback: the stand-in's stack walk names the caller's frames
 * (the helpers' own frames left out), and kernel_native_traceback joins the
 * frame texts into a bounded buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/native_traceback.h"
#include "host/handle_services.h"
#include "tests/support/module_session.h"

namespace vektest_frames {

std::string traceback(int32_t limit, int32_t skip) {
  char buffer[3000];
  int32_t length = -1;
  vek::kernel_native_traceback(limit, skip, buffer, sizeof buffer, &length, "\n", 1);
  return std::string(buffer, static_cast<size_t>(length));
}

/* Two frames of known names; neither is inlined nor ends in a tail call. */
[[gnu::noinline]] std::string traceback_leaf(int32_t limit, int32_t skip) {
  std::string text = traceback(limit, skip);
  asm volatile("" ::: "memory");
  return text;
}

[[gnu::noinline]] std::string traceback_middle(int32_t limit, int32_t skip) {
  std::string text = traceback_leaf(limit, skip);
  asm volatile("" ::: "memory");
  return text;
}

}  // namespace vektest_frames

namespace {

using namespace vek;

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  lines.push_back(text.substr(start));
  return lines;
}

class NativeTraceback : public ::testing::Test {
 protected:
  void **system_table() {
    auto handle = static_cast<void **>(ms.session().host_handle());
    auto services = static_cast<void **>(handle[handle_system_services]);
    return static_cast<void **>(services[system_services_table_word]);
  }
  vektest::module_session ms;
};

TEST_F(NativeTraceback, FramesAreNamedFromTheCallerOn) {
  /* traceback() is inlined or not; the leaf and the middle are not. */
  std::vector<std::string> frames = lines_of(vektest_frames::traceback_middle(6, 0));
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.size(), 6u);
  size_t leaf = 0;
  while (leaf < frames.size() && frames[leaf].find("traceback_leaf") == std::string::npos) ++leaf;
  ASSERT_LT(leaf + 1, frames.size()) << frames[0];
  EXPECT_LE(leaf, 1u);   /* at most traceback() itself before it */
  EXPECT_NE(frames[leaf + 1].find("vektest_frames::traceback_middle"), std::string::npos);
  EXPECT_NE(frames[leaf + 1].find("+0x"), std::string::npos);
  for (const std::string &f : frames) {
    EXPECT_EQ(f.find("kernel_native_traceback"), std::string::npos) << f;
    EXPECT_EQ(f.find("kernel_walk_native_stack"), std::string::npos) << f;
    EXPECT_EQ(f.find("walk_native_stack"), std::string::npos) << f;
  }

  /* One more frame skipped starts one frame further out. */
  std::vector<std::string> skipped = lines_of(vektest_frames::traceback_middle(3, 1));
  ASSERT_EQ(skipped.size(), 3u);
  EXPECT_EQ(skipped[0].substr(0, skipped[0].find('+')),
            frames[1].substr(0, frames[1].find('+')));
}

/* A walk that gives the frames "a", "", "b" and "c" and keeps what the
 * frame asked for. */
int32_t walked_limit, walked_skip;
void three_frames(void *, int32_t limit, int32_t skip, native_frame_fn callback, void *state) {
  walked_limit = limit;
  walked_skip = skip;
  for (const char *frame : {"a", "", "b", "c"}) callback(frame, state);
}

TEST_F(NativeTraceback, TextsAreJoinedAndCutToTheCapacity) {
  system_table()[system_walk_native_stack] = reinterpret_cast<void *>(&three_frames);
  struct join_case {
    int32_t capacity;
    const char *separator;
    int32_t separator_length;
    std::string expected;
  };
  const join_case cases[] = {
      {3000, "\n", 1, "a\nb\nc"}, {3000, ", ", 2, "a, b, c"}, {3000, nullptr, 0, "abc"},
      {3000, ",", 0, "abc"},      {3, "\n", 1, "a\nb"},       {4, "\n", 1, "a\nb\n"},
      {4, "--", 2, "a--b"},       {2, "--", 2, "a-"},         {0, "\n", 1, ""},
  };
  for (const join_case &c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[3000];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    int32_t length = -1;
    kernel_native_traceback(50, 2, buffer, c.capacity, &length, c.separator, c.separator_length);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.expected);
    EXPECT_EQ(buffer[length], '#');   /* no NUL */
    EXPECT_EQ(walked_limit, 50);
    EXPECT_EQ(walked_skip, 2 + 2);    /* its own and the walk helper's frame */
  }
}

TEST_F(NativeTraceback, SkipCountsStayInRange) {
  /* The frame adds its two frames to the skip without overflowing, and
   * a negative skip skips none of the caller's frames. */
  system_table()[system_walk_native_stack] = reinterpret_cast<void *>(&three_frames);
  const struct {
    int32_t skip;
    int32_t walked;
  } cases[] = {
      {0, 2}, {-1, 2}, {INT32_MIN, 2}, {5, 7},
      {INT32_MAX - 2, INT32_MAX}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.skip);
    char buffer[16];
    int32_t length = -1;
    kernel_native_traceback(50, c.skip, buffer, sizeof buffer, &length, "\n", 1);
    EXPECT_EQ(walked_skip, c.walked);
  }
}

TEST_F(NativeTraceback, ASkipPastTheStackGivesAnEmptyTraceback) {
  for (int32_t skip : {1000, INT32_MAX - 2, INT32_MAX}) {
    SCOPED_TRACE(skip);
    EXPECT_EQ(vektest_frames::traceback_middle(50, skip), "");
  }
  EXPECT_NE(vektest_frames::traceback_middle(50, -7), "");
}

TEST_F(NativeTraceback, NoHostHandleGivesAnEmptyTraceback) {
  void *saved = vek_host_handle;
  vek_host_handle = nullptr;
  char buffer[16];
  int32_t length = -1;
  kernel_native_traceback(50, 0, buffer, sizeof buffer, &length, "\n", 1);
  vek_host_handle = saved;
  EXPECT_EQ(length, 0);
}

}  // namespace
