/*
 * File services over a session whose folders are temporary: filerefs,
 * directories and members read as raw bytes, files written as records,
 * and the folders that paths must stay in.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_vector.h"
#include "host/services.h"
#include "hostkernel/files.h"
#include "hostkernel/session.h"
#include "tests/support/file_text.h"
#include "tests/support/module_session.h"

namespace {

namespace fs = std::filesystem;

// Exercises the file services against real folders: a test gets a session over a new temporary
// root, assigns a name of eight characters to a path, opens it, and moves records through the
// function pointers in the handle's device table. The session writes in out, its output folder,
// while scripts can be reached only after a test assigns it. The fixture makes a root for each
// test and removes it afterwards, so no files are shared. Written content is compared on disk
// after the handle is closed.
void write_file(const fs::path &p, const std::string &content) {
  std::ofstream(p, std::ios::binary) << content;
}

using vektest::read_file;

/* The device operations of a handle, as a module calls them. */
struct device {
  // Borrowed, not owned: device has no destructor, so the test closes the handle itself and must
  // make no device call after that.
  vek::host_file_handle *h;
  explicit device(void *handle) : h(static_cast<vek::host_file_handle *>(handle)) {}
  // The length works both ways: it goes in as the most bytes wanted and comes back as the bytes
  // delivered. The bytes are copied into record, so the test does not depend on how long the
  // service keeps its buffer.
  vek::status_t read(std::string *record, int32_t max) {
    const char *data = nullptr;
    int32_t length = max;
    uint8_t cc = 0xFF;
    auto fn = reinterpret_cast<vek::file_read_fn>(h->device_table[vek::device_read]);
    vek::status_t s = fn(h->device_context, &data, &length, &cc);
    // When no data comes back, length may still hold max, so it counts only if data is set;
    // otherwise record becomes empty.
    record->assign(data ? data : "", data ? static_cast<size_t>(length) : 0);
    return s;
  }
  vek::status_t write(const std::string &data) {
    auto fn = reinterpret_cast<vek::file_write_fn>(h->device_table[vek::device_write]);
    return fn(h->device_context, data.data(), static_cast<int32_t>(data.size()), 0);
  }
  vek::status_t note(int64_t *position) {
    auto fn = reinterpret_cast<vek::file_position_fn>(h->device_table[vek::device_note]);
    return fn(h->device_context, position);
  }
  vek::status_t point(int64_t *position) {
    auto fn = reinterpret_cast<vek::file_position_fn>(h->device_table[vek::device_point]);
    return fn(h->device_context, position);
  }
};

vek::file_open_descriptor descriptor(uint32_t mode, uint32_t format, int32_t length) {
  // Value initialisation zeroes every field not set below, so an open never sees leftover stack
  // bytes.
  vek::file_open_descriptor d{};
  d.mode = mode;
  d.record_format = format;
  d.record_length = length;
  return d;
}

class FileServices : public ::testing::Test {
 protected:
  static fs::path make_root() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array, not a
    // pointer to a literal.
    char name[] = "/tmp/vek-files-XXXXXX";
    return fs::path(mkdtemp(name));
  }
  // Runs while ms is being initialised, so both folders exist before the session is built. scripts
  // is created but not put in the options; the path tests rely on that to see it refused.
  static hk::session_options options_for(const fs::path &root) {
    fs::create_directories(root / "out");
    fs::create_directories(root / "scripts");
    hk::session_options o;
    o.output_dir = (root / "out").string();
    return o;
  }
  ~FileServices() override { fs::remove_all(root); }

  /* Assigns name (8 bytes) to path; returns the status. */
  vek::status_t assign(char *name, const std::string &path, const char *engine = "DISK    ") {
    // The length travels with the path, so a path with a NUL inside reaches the service whole.
    // name is writable because a blank one is filled in by the call.
    return host_fileref_assign(env, name, path.data(), static_cast<int32_t>(path.size()), engine);
  }

  // Members are initialised in this order and each needs the one before: ms is built from root,
  // and s and env refer into ms.
  fs::path root = make_root();
  vektest::module_session ms{options_for(root)};
  hk::session &s = ms.session();
  void *env = &s.default_environment();
};

TEST_F(FileServices, FilerefsAreBlankPaddedAndCaseInsensitive) {
  ASSERT_EQ(s.assign_fileref("VEKRUN", (root / "scripts").string()), 0);
  EXPECT_EQ(host_fileref_is_assigned(env, "vekrun  "), 0);
  // Six characters with no padding: a shorter name ends at its terminator and still matches the
  // padded one.
  EXPECT_EQ(host_fileref_is_assigned(env, "VekRun"), 0);
  // An unknown name is a plain answer to this question, 0x1004, but an error for the deassign
  // below, which returns the same code with the top bit set.
  EXPECT_EQ(host_fileref_is_assigned(env, "OTHER   "), vek::status_code(0x1004));
  EXPECT_EQ(host_fileref_deassign(env, "OTHER   "), vek::status_code(0x80001004));

  char named[9] = "data    ";
  ASSERT_EQ(assign(named, "data.txt"), 0);
  EXPECT_EQ(std::string(named, 8), "data    ");   /* a name that was given stays */
  EXPECT_EQ(host_fileref_deassign(env, "DATA    "), 0);
  EXPECT_EQ(host_fileref_is_assigned(env, "data    "), vek::status_code(0x1004));
}

TEST_F(FileServices, ABlankNameGetsOneOfTheHosts) {
  char first[9] = "        ", second[9] = "        ";
  ASSERT_EQ(assign(first, "a.txt"), 0);
  ASSERT_EQ(assign(second, "b.txt", "disk    "), 0);
  // Numbering is expected to start at 1, so no other blank name may be assigned before these two
  // in this test.
  EXPECT_EQ(std::string(first, 8), "#VK00001");
  EXPECT_EQ(std::string(second, 8), "#VK00002");
  EXPECT_EQ(host_fileref_is_assigned(env, first), 0);
  EXPECT_EQ(host_fileref_is_assigned(env, second), 0);

  char tape[9] = "T       ";
  EXPECT_EQ(assign(tape, "a.txt", "TAPE    "), vek::status_code(0x80001013));
  /* no path: a new file in the session's temporary folder */
  char temp[9] = "        ";
  ASSERT_EQ(host_fileref_assign(env, temp, nullptr, 0, "        "), 0);
  vek::file_info_record info{};
  ASSERT_EQ(host_file_info(env, nullptr, temp, 65, &info), 0);
  EXPECT_EQ(info.type_bits, 0u);   /* not made until written */
}

TEST_F(FileServices, PathsStayInTheSessionsFolders) {
  char f[9] = "F       ";
  struct path_case {
    std::string path;
    bool allowed;
  };
  // The last path is built with its length of 3; from the literal alone it would be "a", an
  // allowed name. "sub/../ok.txt" passes although sub does not exist, because it comes back inside
  // the output folder.
  const std::vector<path_case> cases = {
      {"/etc/passwd", false},
      {"../escape.txt", false},
      {(root / "scripts" / "x.lua").string(), false},   /* not given to the session */
      {"sub/../ok.txt", true},
      {(root / "out" / "abs.txt").string(), true},
      {std::string("a\0b", 3), false},
  };
  for (const path_case &c : cases)
    EXPECT_EQ(assign(f, c.path) == 0, c.allowed) << c.path;

  /* a symbolic link out of the output folder does not let a path escape */
  fs::create_directory_symlink("/etc", root / "out" / "etc");
  // The text is relative and has no "..", so only following the link shows that it leaves the
  // folder.
  EXPECT_EQ(assign(f, "etc/passwd"), vek::status_code(0x80001010));

  /* a folder the driver assigned can be read, not written */
  ASSERT_EQ(s.assign_fileref("VEKRUN", (root / "scripts").string()), 0);
  write_file(root / "scripts" / "x.lua", "x");
  // The same path was refused in the table above; it is accepted now because scripts has been
  // assigned in between.
  ASSERT_EQ(assign(f, (root / "scripts" / "x.lua").string()), 0);
  void *h = nullptr;
  auto write = descriptor(0x1012, 0x201, 0);
  // The assignment succeeded, so it is the open that has to tell writing from reading.
  EXPECT_EQ(host_file_open(&h, env, "F       ", &write), vek::status_code(0x80001010));
  EXPECT_EQ(h, nullptr);
  auto read = descriptor(0x1011, 0x201, 0);
  ASSERT_EQ(host_file_open(&h, env, "F       ", &read), 0);
  EXPECT_EQ(host_file_close(h), 0);
  // Unchanged content shows that the refused open did not empty the file first.
  EXPECT_EQ(read_file(root / "scripts" / "x.lua"), "x");
}

TEST_F(FileServices, ExistsAndInfoDescribeTheFile) {
  char f[9] = "REPORT  ";
  ASSERT_EQ(assign(f, "luaprofl.txt"), 0);
  // Assigned but with no file behind it gives 0x1006, which differs from the name that is not
  // assigned at all.
  EXPECT_EQ(host_fileref_exists(env, "report  "), vek::status_code(0x1006));
  EXPECT_EQ(host_fileref_exists(env, "NONE    "), vek::status_code(0x80001004));
  write_file(root / "out" / "luaprofl.txt", "12345");
  EXPECT_EQ(host_fileref_exists(env, "report  "), 0);

  vek::file_info_record info{};
  ASSERT_EQ(host_file_info(env, nullptr, "REPORT  ", 1023, &info), 0);
  // The path is taken by its length, not up to a terminator. fs::canonical needs an existing file,
  // so the write above must come first.
  EXPECT_EQ(std::string(info.path, info.path_length), fs::canonical(root / "out" / "luaprofl.txt").string());
  EXPECT_EQ(info.type_bits, vek::file_type_file | vek::file_type_exists);
  EXPECT_EQ(info.size, 5.0);
  EXPECT_EQ(std::string(info.device_type, 8), "DISK    ");
  // The bound is about 53.9 years after 1960, late in 2013, so a file written now lies well above
  // it.
  EXPECT_GT(info.modified, 1.7e9);   /* seconds since 1960 */
  EXPECT_EQ(host_file_info(env, nullptr, "NONE    ", 1, &info), vek::status_code(0x80001004));
}

TEST_F(FileServices, MembersReadAsRawBytesWithTheirLineEnds) {
  // Mixes CR LF, LF, an empty line and an end without a line end, so any translation of line ends
  // would change the 30 bytes.
  const std::string script = "print('a')\r\nprint('b')\n\n-- end";
  write_file(root / "scripts" / "hello.lua", script);
  void *dir = nullptr;
  EXPECT_EQ(host_dir_open(&dir, "vekrun  ", env), vek::status_code(0x80001004));
  ASSERT_EQ(s.assign_fileref("VEKRUN", (root / "scripts").string()), 0);
  ASSERT_EQ(host_dir_open(&dir, "vekrun  ", env), 0);

  auto d = descriptor(145, 2, 0);
  void *member = nullptr;
  ASSERT_EQ(host_member_open(&member, dir, "hello", 5, "lua        ", &d), 0);
  vek::file_info_record info{};
  ASSERT_EQ(host_file_info(env, member, nullptr, 4 | 1, &info), 0);
  EXPECT_EQ(info.data_length, 65536);
  EXPECT_TRUE(std::string(info.path, info.path_length).ends_with("/hello.lua"));

  device dev(member);
  std::string all, block;
  vek::status_t st;
  int blocks = 0;
  while ((st = dev.read(&block, 7)) == 0) {
    EXPECT_LE(block.size(), 7u);
    all += block;
    ++blocks;
  }
  // The end of the data arrives as a non-zero status that is still not a failure, so callers must
  // tell the two apart.
  EXPECT_EQ(vek::status_condition(st), 0x801u);
  EXPECT_FALSE(vek::status_failed(st));
  EXPECT_EQ(all, script);
  // 30 bytes in blocks of at most 7 make four full blocks and one of 2.
  EXPECT_EQ(blocks, 5);
  EXPECT_EQ(host_member_close(member), 0);
  EXPECT_NE(host_member_close(member), 0);   /* closed once */

  void *none = nullptr;
  EXPECT_EQ(host_member_open(&none, dir, "absent", 6, "lua        ", &d),
            vek::status_code(0x80001006));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(host_dir_close(dir), 0);
  // Neither the second close nor the failed open may disturb the count of open handles.
  EXPECT_EQ(s.files().open_count(), 0u);
}

TEST_F(FileServices, MemberNamesThatLeaveTheFolderAreRefused) {
  // Lies one folder above scripts, so "../secret" names a file that exists and the refusal cannot
  // come from a missing file.
  write_file(root / "secret.lua", "x");
  ASSERT_EQ(s.assign_fileref("VEKRUN", (root / "scripts").string()), 0);
  void *dir = nullptr;
  ASSERT_EQ(host_dir_open(&dir, "VEKRUN  ", env), 0);
  auto d = descriptor(145, 2, 0);
  for (std::string name : {std::string(""), std::string("../secret"), std::string("a/b"),
                           std::string("a\\b"), std::string(".."), std::string("x..y"),
                           std::string("a\0b", 3)}) {
    void *member = nullptr;
    EXPECT_EQ(host_member_open(&member, dir, name.data(), static_cast<int32_t>(name.size()),
                                   "lua        ", &d),
              vek::status_code(0x80001012))
        << name;
    EXPECT_EQ(member, nullptr);
  }
  host_dir_close(dir);
}

TEST_F(FileServices, FixedRecordsAreWrittenWithoutLineEnds) {
  char f[9] = "LUAPROFL";
  ASSERT_EQ(assign(f, "luaprofl.txt"), 0);
  auto d = descriptor(4114, 1, 64);
  void *h = nullptr;
  ASSERT_EQ(host_file_open(&h, env, "LUAPROFL", &d), 0);
  device dev(h);
  // Each record is 32 + 32 = 64 bytes, exactly the record length, with different halves so that
  // shifted or lost bytes would show.
  std::string one(32, 'a'), two(32, 'b');
  one += std::string(32, '1');
  two += std::string(32, '2');
  ASSERT_EQ(dev.write(one), 0);
  ASSERT_EQ(dev.write(two), 0);
  std::string ignored;
  EXPECT_LT(dev.read(&ignored, 64), 0);   /* written, not read */
  ASSERT_EQ(host_file_close(h), 0);
  EXPECT_EQ(read_file(root / "out" / "luaprofl.txt"), one + two);

  /* read back as fixed records */
  auto r = descriptor(0x1011, 1, 64);
  ASSERT_EQ(host_file_open(&h, env, "LUAPROFL", &r), 0);
  device back(h);
  std::string record;
  // Asking for 1024 still returns one record of 64 bytes.
  ASSERT_EQ(back.read(&record, 1024), 0);
  EXPECT_EQ(record, one);
  ASSERT_EQ(back.read(&record, 1024), 0);
  EXPECT_EQ(record, two);
  EXPECT_EQ(back.read(&record, 1024), vek::status_code(0x801));
  host_file_close(h);
}

TEST_F(FileServices, TextLinesAndPositions) {
  char f[9] = "LINES   ";
  ASSERT_EQ(assign(f, "lines.txt"), 0);
  auto w = descriptor(0x1012, 0x201, 0);
  void *h = nullptr;
  ASSERT_EQ(host_file_open(&h, env, "LINES   ", &w), 0);
  device out(h);
  for (const char *line : {"first", "", "a longer third line"}) ASSERT_EQ(out.write(line), 0);
  host_file_close(h);
  EXPECT_EQ(read_file(root / "out" / "lines.txt"), "first\n\na longer third line\n");

  auto r = descriptor(0x1011, 0x201, 0);
  ASSERT_EQ(host_file_open(&h, env, "LINES   ", &r), 0);
  device in(h);
  std::string line;
  ASSERT_EQ(in.read(&line, 1024), 0);
  EXPECT_EQ(line, "first");
  // Taken after "first", so the mark stands before the empty line.
  int64_t mark = -1;
  ASSERT_EQ(in.note(&mark), 0);
  ASSERT_EQ(in.read(&line, 1024), 0);
  // An empty line is a record of length 0 with status 0, unlike the end of the file.
  EXPECT_EQ(line, "");
  ASSERT_EQ(in.read(&line, 8), 0);   /* a line longer than asked for comes in pieces */
  EXPECT_EQ(line, "a longer");
  ASSERT_EQ(in.read(&line, 1024), 0);
  EXPECT_EQ(line, " third line");
  EXPECT_EQ(in.read(&line, 1024), vek::status_code(0x801));
  // Moving back must also lift the end of file reached just above, or the next read would fail.
  ASSERT_EQ(in.point(&mark), 0);
  ASSERT_EQ(in.read(&line, 1024), 0);
  EXPECT_EQ(line, "");
  host_file_close(h);
  EXPECT_EQ(host_file_close(h), vek::status_code(0x80001015));
}

}  // namespace
