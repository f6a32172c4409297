/*
 * The line profiler of a script object: what it counts and times, how its
 * entry arrays grow, and the report file of fixed 64-byte records that the
 * object's end writes, with the file name it chooses.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostkernel/files.h"
#include "hostkernel/service_tables.h"
#include "script/profile_records.h"
#include "tests/modules/module_fixture.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;

constexpr int timer_table = 1;
constexpr int timer_elapsed_slot = 123;
constexpr int kernel_table = 30;
constexpr int format_to_buffer_slot = 95;
constexpr int pool_realloc_slot = 34;
constexpr size_t record_size = 64;

/* Every closed interval lasts a third of 2.5 milliseconds. */
double third_of_2500_microseconds(int64_t, int64_t) { return 0.0025 / 3; }

/* Pool reallocation that cannot make a block from nothing (the profiler's
 * first entry array of a source); resizing goes to the host's. */
using realloc_fn = void *(*)(void *, void *, int64_t, int64_t, uint32_t);
realloc_fn host_realloc = nullptr;
void *realloc_without_new_blocks(void *pool, void *block, int64_t old_size, int64_t new_size,
                                 uint32_t flags) {
  if (block == nullptr) return nullptr;
  return host_realloc(pool, block, old_size, new_size, flags);
}

/* A formatter that always keeps the last byte of its buffer for a NUL. */
int32_t formatter_with_nul(void *, char *buffer, int32_t capacity, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, static_cast<size_t>(capacity), format, args);
  va_end(args);
  return n < 0 ? 0 : std::min(n, capacity - 1);
}

class profiler_test : public script_test {
 protected:
  /* A profiled object that has run the script NAME. */
  void *profiled(const std::string &name, const std::string &text) {
    write_script(name, text);
    assign_script_folder();
    void *object = create();
    EXPECT_NE(object, nullptr);
    if (object == nullptr) return nullptr;
    EXPECT_EQ(run(object, name, {vek::item_boolean(vek::attr_profile, true)}), vek::status_ok);
    return object;
  }

  void make_intervals_fixed() {
    session().services().set(timer_table, timer_elapsed_slot,
                             reinterpret_cast<void *>(&third_of_2500_microseconds));
  }

  /* The record of a source in the object's profile table, or null. */
  vek::profile_source_record *source_record(void *object, const std::string &source) {
    host_arg_item items[2] = {
        vek::item_text(0, source.data(), static_cast<uint16_t>(source.size())),
        vek::item_u64_ref(0, nullptr)};
    if (vek::kernel_call_method(instance(object)->profile_table, nullptr, vek::method_find, 2,
                                items) != vek::status_ok)
      return nullptr;
    return static_cast<vek::profile_source_record *>(items[1].value.ptr);
  }

  std::string output_file(const std::string &name) const {
    std::ifstream in(output_dir() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::vector<std::string> records_of(const std::string &report) {
    std::vector<std::string> records;
    for (size_t at = 0; at + record_size <= report.size(); at += record_size)
      records.push_back(report.substr(at, record_size));
    return records;
  }

  /* The report record a source name, line, count and time give. */
  static std::string record(std::string name, const std::string &fields) {
    name.resize(32, ' ');
    return name + fields;
  }
};

TEST_F(profiler_test, ALineRunThreeTimesIsOneRecordWithItsCountAndTime) {
  for (bool nul_terminated : {false, true}) {
    SCOPED_TRACE(nul_terminated ? "formatter keeps room for a NUL" : "the host's formatter");
    std::filesystem::remove(output_dir() + "/luaprofl.txt");
    void *object = profiled("counted",
                            "function once()\n"
                            "  return 1\n"
                            "end\n");
    ASSERT_NE(object, nullptr);
    make_intervals_fixed();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(call(object, "once"), vek::status_ok);
    void *host_formatter = nullptr;
    if (nul_terminated)
      host_formatter = session().services().set(kernel_table, format_to_buffer_slot,
                                                reinterpret_cast<void *>(&formatter_with_nul));
    size_t mark = log_mark();
    end(object);
    if (host_formatter)
      session().services().set(kernel_table, format_to_buffer_slot, host_formatter);

    const std::string report = output_file("luaprofl.txt");
    ASSERT_EQ(report.size(), record_size);
    /* All 64 characters: the time's last digit ends the record. */
    EXPECT_EQ(report, record("counted.lua", "         2         3        2500"));
    EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"921: counted|luaprofl.txt"});
  }
}

TEST_F(profiler_test, TheReportHoldsEveryLineThatRanInLineOrder) {
  void *object = profiled("lines",
                          "function work(n)\n"
                          "  local total = 0\n"
                          "  for i = 1, n do total = total + i end\n"
                          "  return total\n"
                          "end\n"
                          "function other() return 2 end\n");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(call(object, "other"), vek::status_ok);
  ASSERT_EQ(call(object, "work", {vek::item_int(0, 4)}), vek::status_ok);
  end(object);

  std::vector<int> lines;
  for (const std::string &r : records_of(output_file("luaprofl.txt"))) {
    EXPECT_EQ(r.substr(0, 32), record("lines.lua", "").substr(0, 32));
    lines.push_back(std::stoi(r.substr(32, 10)));
    EXPECT_GE(std::stoll(r.substr(42, 10)), 1) << r;
    EXPECT_GE(std::stod(r.substr(52)), 0.0) << r;
  }
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 6}));
}

TEST_F(profiler_test, ASourceNameIsCutTo32CharactersAfterItsAt) {
  const std::string name = "a_script_name_of_forty_characters_long_x";
  ASSERT_EQ(name.size(), 40u);
  void *object = profiled(name, "function f() return 1 end\n");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(call(object, "f"), vek::status_ok);
  end(object);
  auto records = records_of(output_file("luaprofl.txt"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 32), name.substr(0, 32));
  EXPECT_EQ(records[0].substr(32, 10), "         1");
}

TEST_F(profiler_test, EntryArraysGrowInWholeStepsPastTheHighestLine) {
  struct grow_case {
    int line;
    int32_t capacity;
  };
  for (grow_case c : {grow_case{1, 500}, grow_case{499, 500}, grow_case{500, 1000},
                      grow_case{1234, 1500}}) {
    SCOPED_TRACE(c.line);
    const std::string name = "at" + std::to_string(c.line);
    void *object = profiled(name, std::string(static_cast<size_t>(c.line - 1), '\n') +
                                      "function f() return 1 end\n");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(call(object, "f"), vek::status_ok);
    vek::profile_source_record *r = source_record(object, "@" + name + ".lua");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->capacity, c.capacity);
    EXPECT_EQ(r->highest_line, c.line);
    end(object);

    /* The highest line is reported too. */
    auto records = records_of(output_file("luaprofl.txt"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::stoi(records[0].substr(32, 10)), c.line);
    std::filesystem::remove(output_dir() + "/luaprofl.txt");
  }
}

TEST_F(profiler_test, AScriptWhoseMainChunkAloneRanGivesAnEmptyReport) {
  void *object = profiled("main_only", "local x = 1\nx = x + 1\n");
  ASSERT_NE(object, nullptr);
  size_t mark = log_mark();
  end(object);
  EXPECT_TRUE(fs::exists(output_dir() + "/luaprofl.txt"));
  EXPECT_EQ(output_file("luaprofl.txt"), "");
  EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"921: main_only|luaprofl.txt"});
}

TEST_F(profiler_test, TheReportTakesTheFirstFreeNumberedName) {
  write_file(output_dir() + "/luaprofl.txt", "first");
  write_file(output_dir() + "/luaprofl-1.txt", "second");
  void *object = profiled("named", "function f() return 1 end\n");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(call(object, "f"), vek::status_ok);
  size_t mark = log_mark();
  end(object);

  EXPECT_EQ(output_file("luaprofl.txt"), "first");
  EXPECT_EQ(output_file("luaprofl-1.txt"), "second");
  EXPECT_EQ(records_of(output_file("luaprofl-2.txt")).size(), 1u);
  EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"921: named|luaprofl-2.txt"});
  /* The fileref was the report's own. */
  EXPECT_EQ(session().files().find("LUAPROFL"), nullptr);
}

TEST_F(profiler_test, AnAssignedFilerefTakesTheReportAndStaysAssigned) {
  const std::string path = output_dir() + "/my_profile.dat";
  char fileref[9] = "LUAPROFL";
  ASSERT_EQ(session().files().assign(fileref, nullptr, path, false), vek::status_ok);
  void *object = profiled("assigned", "function f() return 1 end\n");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(call(object, "f"), vek::status_ok);
  size_t mark = log_mark();
  end(object);

  EXPECT_EQ(records_of(output_file("my_profile.dat")).size(), 1u);
  EXPECT_FALSE(fs::exists(output_dir() + "/luaprofl.txt"));
  const std::string full = session().files().find("LUAPROFL")->path();
  EXPECT_EQ(catalogued_since(mark),
            std::vector<std::string>{"921: assigned|" + full.substr(0, 24)});
}

TEST_F(profiler_test, AFailureInTheHookStopsTheProfilerAndKeepsWhatItGathered) {
  void *object = profiled("stopper",
                          "function f() return 1 end\n"
                          "g = loadstring('return 2', '=other')\n");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(call(object, "f"), vek::status_ok);

  host_realloc = reinterpret_cast<realloc_fn>(session().services().set(
      kernel_table, pool_realloc_slot, reinterpret_cast<void *>(&realloc_without_new_blocks)));
  size_t mark = log_mark();
  EXPECT_EQ(call(object, "g"), vek::status_ok);
  session().services().set(kernel_table, pool_realloc_slot, reinterpret_cast<void *>(host_realloc));
  EXPECT_EQ(instance(object)->profiling_on, 0);
  std::vector<int> statuses;
  for (const hk::log_record &r : log_since(mark))
    if (r.status) statuses.push_back(r.status);
  EXPECT_EQ(statuses, std::vector<int>{vek::status_out_of_memory});
  EXPECT_EQ(catalogued_since(mark), std::vector<std::string>{"922:"});

  /* Nothing is counted any more, and what was gathered is reported. */
  ASSERT_EQ(call(object, "f"), vek::status_ok);
  end(object);
  auto records = records_of(output_file("luaprofl.txt"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 42), record("stopper.lua", "         1"));
  EXPECT_EQ(records[0].substr(42, 10), "         1");
}

TEST_F(profiler_test, AReportThatCannotBeOpenedStillGivesItsMemoryBack) {
  /* The script folder may be read but not written. */
  write_script("refused", "function f() return 1 end\n");
  assign_script_folder();
  ASSERT_EQ(session().assign_fileref("LUAPROFL", scripts_dir() + "/profile.txt"), vek::status_ok);
  const int64_t at_start = pool().live_bytes;
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "refused", {vek::item_boolean(vek::attr_profile, true)}), vek::status_ok);
  ASSERT_EQ(call(object, "f"), vek::status_ok);
  size_t mark = log_mark();
  end(object);

  EXPECT_FALSE(fs::exists(scripts_dir() + "/profile.txt"));
  EXPECT_TRUE(catalogued_since(mark).empty());
  bool refusal = false;
  for (const hk::log_record &r : log_since(mark)) refusal |= vek::status_failed(r.status);
  EXPECT_TRUE(refusal);
  EXPECT_EQ(pool().live_bytes, at_start);
}

/* vekhost run --profile: the report of the run's script object in the output folder. */
TEST(VekhostRunProfile, TheReportGoesToTheOutputFolderUnderAFreeName) {
  char pattern[] = "/tmp/vekhost-profile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path out = root / "out";
  std::ofstream(root / "main.lua") << "local x = 1\nfunction later() return x end\n";

  const std::string script = (root / "main.lua").string();
  run_result first = run_vekhost({"run", "--profile", "--out", out.string(), script});
  EXPECT_EQ(first.exit_status, 0) << first.err;
  EXPECT_EQ(first.out, "NOTE: The profile of the script main was written to luaprofl.txt.\n");
  /* Only the main chunk ran: the report holds no records. */
  EXPECT_TRUE(fs::exists(out / "luaprofl.txt"));
  EXPECT_EQ(fs::file_size(out / "luaprofl.txt"), 0u);

  run_result second = run_vekhost({"run", "--out", out.string(), "--profile", script});
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_EQ(second.out, "NOTE: The profile of the script main was written to luaprofl-1.txt.\n");

  run_result plain = run_vekhost({"run", "--out", out.string(), script});
  EXPECT_EQ(plain.out, "");
  EXPECT_FALSE(fs::exists(out / "luaprofl-2.txt"));

  run_result bad = run_vekhost({"run", "--profile", "--out"});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_NE(bad.err.find("--out needs a folder"), std::string::npos) << bad.err;

  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace vektest
