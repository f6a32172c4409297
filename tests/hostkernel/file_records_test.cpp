/*
 * Record layouts of open files to the bytes on disk and back, carriage
 * control included; the path services, deletes, renames and new folders.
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
using namespace std::string_literals;

using vektest::read_file;

struct record {
  std::string data;
  int32_t cc = 0;
  bool operator==(const record &) const = default;
};

class FileRecords : public ::testing::Test {
 protected:
  static fs::path make_root() {
    char name[] = "/tmp/vek-records-XXXXXX";
    return fs::path(mkdtemp(name));
  }
  static hk::session_options options_for(const fs::path &root) {
    fs::create_directories(root / "out");
    hk::session_options o;
    o.output_dir = (root / "out").string();
    return o;
  }
  ~FileRecords() override { fs::remove_all(root); }

  vek::status_t assign(const char *name, const std::string &path) {
    char field[9];
    std::snprintf(field, sizeof field, "%-8s", name);
    return host_fileref_assign(env, field, path.data(), static_cast<int32_t>(path.size()),
                               "        ");
  }
  vek::status_t open(void **h, const char *fileref, uint32_t mode, uint32_t format,
                     int32_t length, int32_t *length_back = nullptr) {
    vek::file_open_descriptor d{};
    d.mode = mode;
    d.record_format = format;
    d.record_length = length;
    vek::status_t s = host_file_open(h, env, fileref, &d);
    if (length_back) *length_back = d.record_length;
    return s;
  }
  static vek::status_t write(void *h, const std::string &data, int32_t cc = 0) {
    auto f = static_cast<vek::host_file_handle *>(h);
    auto fn = reinterpret_cast<vek::file_write_fn>(f->device_table[vek::device_write]);
    return fn(f->device_context, data.data(), static_cast<int32_t>(data.size()), cc);
  }
  static vek::status_t read(void *h, int32_t max, record *out) {
    auto f = static_cast<vek::host_file_handle *>(h);
    auto fn = reinterpret_cast<vek::file_read_fn>(f->device_table[vek::device_read]);
    const char *data = nullptr;
    int32_t length = max;
    uint8_t cc = 0xEE;
    vek::status_t s = fn(f->device_context, &data, &length, &cc);
    out->data.assign(data ? data : "", data ? static_cast<size_t>(length) : 0);
    out->cc = cc;
    return s;
  }
  static vek::status_t position(void *h, int slot, int64_t *at) {
    auto f = static_cast<vek::host_file_handle *>(h);
    auto fn = reinterpret_cast<vek::file_position_fn>(f->device_table[slot]);
    return fn(f->device_context, at);
  }
  std::vector<record> read_all(void *h, int32_t max) {
    std::vector<record> all;
    record r;
    vek::status_t s;
    while ((s = read(h, max, &r)) == 0) all.push_back(r);
    EXPECT_EQ(s, vek::status_code(0x801));
    return all;
  }

  fs::path root = make_root();
  vektest::module_session ms{options_for(root)};
  hk::session &s = ms.session();
  void *env = &s.default_environment();
};

TEST_F(FileRecords, FormatsToTheBytesOnDiskAndBack) {
  struct layout {
    uint32_t format;
    int32_t length;
    std::vector<record> written;
    std::string on_disk;
    int32_t read_max;
    std::vector<record> read_back;
  };
  const std::vector<layout> cases = {
      /* lines: 'n' (0x201), 'v' (0x020) */
      {0x201, 0, {{"ab"}, {""}, {"cd"}}, "ab\n\ncd\n", 1024, {{"ab"}, {""}, {"cd"}}},
      {0x020, 0, {{"x"}}, "x\n", 1024, {{"x"}}},
      /* a longer line comes in pieces of n */
      {0x201, 0, {{"abcdefg"}}, "abcdefg\n", 3, {{"abc"}, {"def"}, {"g"}}},
      /* lines with carriage control ('p': 0x011), every code */
      {0x011, 0, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"", 1}},
       " a\n0b\n-c\n1d\n+e\nPf\n=g\n0\n", 1024,
       {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"", 1}}},
      /* fixed ('f': 0x008) and fixed with carriage control ('f+': 0x018) */
      {0x008, 4, {{"abcd"}, {"efgh"}}, "abcdefgh", 1024, {{"abcd"}, {"efgh"}}},
      {0x018, 3, {{"abc", 1}, {"def", 4}}, "0abc+def", 1024, {{"abc", 1}, {"def", 4}}},
      /* raw ('b': 0x002): no records, no carriage control */
      {0x002, 0, {{"ab\n"}, {"cd", 3}}, "ab\ncd", 4, {{"ab\nc"}, {"d"}}},
      /* 'd' with a record length: records of that length */
      {0x001, 3, {{"abc"}, {"defg"}}, "abcdefg", 1024, {{"abc"}, {"def"}, {"g"}}},
  };
  for (const layout &c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
    ASSERT_EQ(assign("F", "f.dat"), 0);
    void *h = nullptr;
    ASSERT_EQ(open(&h, "F", 0x1012, c.format, c.length), 0);
    for (const record &r : c.written) ASSERT_EQ(write(h, r.data, r.cc), 0);
    ASSERT_EQ(host_file_close(h), 0);
    EXPECT_EQ(read_file(root / "out" / "f.dat"), c.on_disk);
    ASSERT_EQ(open(&h, "F", 0x1011, c.format, c.length), 0);
    std::vector<record> back = read_all(h, c.read_max);
    if (!(c.format & 0x010)) {
      for (record &r : back) EXPECT_EQ(r.cc, 0);
    }
    if (!(c.format & 0x010))
      for (record &r : back) r.cc = 0;
    std::vector<record> expected = c.read_back;
    if (!(c.format & 0x010))
      for (record &r : expected) r.cc = 0;
    EXPECT_EQ(back, expected);
    host_file_close(h);
  }
}

TEST_F(FileRecords, OpensRefusedOrGivenABlockLength) {
  ASSERT_EQ(assign("F", "fixed.dat"), 0);
  void *h = nullptr;
  for (int32_t bad : {0, -5}) {
    EXPECT_EQ(open(&h, "F", 0x1012, 0x008, bad), vek::status_code(0x80001018)) << bad;
    EXPECT_EQ(h, nullptr);
  }
  EXPECT_FALSE(fs::exists(root / "out" / "fixed.dat"));   /* nothing made */

  ASSERT_EQ(open(&h, "F", 0x1012, 0x008, 4), 0);
  EXPECT_EQ(write(h, "abc"), vek::status_code(0x8000101E));   /* the library pads first */
  host_file_close(h);
  EXPECT_EQ(read_file(root / "out" / "fixed.dat"), "");

  int32_t back = 0;
  for (uint32_t format : {0x002u, 0x001u}) {
    ASSERT_EQ(open(&h, "F", 0x1012, format, 0, &back), 0);
    EXPECT_EQ(back, 65536);
    host_file_close(h);
  }
  ASSERT_EQ(open(&h, "F", 0x1012, 0x201, 0, &back), 0);
  EXPECT_EQ(back, 0);
  host_file_close(h);
}

TEST_F(FileRecords, NotesAreOffsetsOfTheNextByte) {
  std::ofstream(root / "out" / "l.txt") << "abcdef\nxy\r\nz\n";
  ASSERT_EQ(assign("L", "l.txt"), 0);
  void *h = nullptr;
  ASSERT_EQ(open(&h, "L", 0x1011, 0x201, 0), 0);
  record r;
  ASSERT_EQ(read(h, 2, &r), 0);
  EXPECT_EQ(r.data, "ab");
  int64_t at = -1;
  ASSERT_EQ(position(h, vek::device_note, &at), 0);
  EXPECT_EQ(at, 2);
  ASSERT_EQ(read(h, 1024, &r), 0);
  EXPECT_EQ(r.data, "cdef");
  ASSERT_EQ(position(h, vek::device_note, &at), 0);
  EXPECT_EQ(at, 7);
  ASSERT_EQ(read(h, 1, &r), 0);   /* "x" of "xy\r\n" */
  int64_t mid = -1;
  ASSERT_EQ(position(h, vek::device_note, &mid), 0);
  EXPECT_EQ(mid, 8);
  ASSERT_EQ(read(h, 1024, &r), 0);
  EXPECT_EQ(r.data, "y");
  ASSERT_EQ(position(h, vek::device_point, &at), 0);
  ASSERT_EQ(read(h, 1024, &r), 0);
  EXPECT_EQ(r.data, "xy");
  at = 2;
  ASSERT_EQ(position(h, vek::device_point, &at), 0);
  ASSERT_EQ(read(h, 1024, &r), 0);
  EXPECT_EQ(r.data, "cdef");
  host_file_close(h);
}

TEST_F(FileRecords, UpdateRepositionsBetweenReadsAndWrites) {
  std::ofstream(root / "out" / "u.dat") << "abcdefgh";
  ASSERT_EQ(assign("U", "u.dat"), 0);
  void *h = nullptr;
  ASSERT_EQ(open(&h, "U", 0x1018, 0x002, 0), 0);
  record r;
  ASSERT_EQ(read(h, 3, &r), 0);
  ASSERT_EQ(write(h, "XY"), 0);
  ASSERT_EQ(read(h, 2, &r), 0);
  EXPECT_EQ(r.data, "fg");
  host_file_close(h);
  EXPECT_EQ(read_file(root / "out" / "u.dat"), "abcXYfgh");

  /* update needs an existing file; bit 0x10000 makes one and empties none */
  ASSERT_EQ(assign("N", "new.dat"), 0);
  EXPECT_EQ(open(&h, "N", 0x1018, 0x002, 0), vek::status_code(0x80001006));
  ASSERT_EQ(open(&h, "N", 0x10012, 0x002, 0), 0);
  host_file_close(h);
  EXPECT_TRUE(fs::exists(root / "out" / "new.dat"));
  ASSERT_EQ(open(&h, "U", 0x10012, 0x002, 0), 0);
  host_file_close(h);
  EXPECT_EQ(read_file(root / "out" / "u.dat"), "abcXYfgh");
}

TEST_F(FileRecords, ListsReadAsOneFileAndListAsOneFolder) {
  fs::create_directories(root / "out" / "a");
  fs::create_directories(root / "out" / "b");
  std::ofstream(root / "out" / "a" / "x.txt") << "1\n2\n";
  std::ofstream(root / "out" / "b" / "x.txt") << "3\n";
  std::ofstream(root / "out" / "b" / "y.txt") << "4\n";
  char field[9] = "        ";
  const std::string list = "('a/x.txt', \"b/x.txt\")";
  ASSERT_EQ(host_fileref_assign_list(field, env, "        ", list.data(),
                                     static_cast<int32_t>(list.size()), 0, 0, 1, 0, "        "),
            0);
  void *h = nullptr;
  ASSERT_EQ(open(&h, field, 0x1011, 0x201, 0), 0);
  std::vector<record> all = read_all(h, 1024);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].data, "3");
  int64_t at = 0;
  EXPECT_LT(position(h, vek::device_note, &at), 0);
  host_file_close(h);
  EXPECT_EQ(open(&h, field, 0x1012, 0x201, 0), vek::status_code(0x8000101D));

  for (const std::string bad : {"'a'", "('a' 'b'", "('a' b)", "()", "('a')x", "('')", "(\"a)"}) {
    char f[9] = "        ";
    EXPECT_EQ(host_fileref_assign_list(f, env, "        ", bad.data(),
                                       static_cast<int32_t>(bad.size()), 0, 0, 1, 0, "        "),
              vek::status_code(0x8000101C))
        << bad;
  }

  char dirs[9] = "DIRS    ";
  const std::string folders = "('a' 'b')";
  ASSERT_EQ(host_fileref_assign_list(dirs, env, "        ", folders.data(),
                                     static_cast<int32_t>(folders.size()), 0, 0, 1, 0, "        "),
            0);
  void *dir = nullptr;
  ASSERT_EQ(host_dir_open(&dir, "DIRS", env), 0);
  uint64_t state = 0;
  std::vector<std::string> names;
  char name[260];
  int32_t length = sizeof name;
  while (host_dir_read(&state, dir, name, &length, nullptr, 0, nullptr) == 0) {
    names.emplace_back(name, length);
    length = sizeof name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x.txt", "y.txt"}));
  EXPECT_EQ(host_dir_has_member(dir, "y", 1, "txt"), 0);
  EXPECT_EQ(host_dir_has_member(dir, "z", 1, "txt     "), vek::status_code(0x1006));
  host_dir_close(dir);
}

TEST_F(FileRecords, SplitAndJoin) {
  struct split_case {
    std::string path, dir, name;
  };
  for (const split_case &c : std::vector<split_case>{{"a/b/c.txt", "a/b", "c.txt"},
                                                     {"c.txt", "", "c.txt"},
                                                     {"/c", "/", "c"},
                                                     {"a/", "a", ""}}) {
    char name[16], dir[16];
    int32_t nl = sizeof name, dl = sizeof dir;
    ASSERT_EQ(host_path_split(name, &nl, c.path.data(), static_cast<int32_t>(c.path.size()), dir,
                              &dl),
              0)
        << c.path;
    EXPECT_EQ(std::string(dir, dl), c.dir) << c.path;
    EXPECT_EQ(std::string(name, nl), c.name) << c.path;
  }
  struct join_case {
    std::string dir, name;
    const char *extension;
    std::string joined;
  };
  for (const join_case &c : std::vector<join_case>{{"a", "b", "        ", "a/b"},
                                                   {"a/", "/b", nullptr, "a/b"},
                                                   {"", "b", "txt     ", "b.txt"},
                                                   {"a", "", nullptr, "a"},
                                                   {"/", "b", nullptr, "/b"}}) {
    char out[16];
    int32_t length = sizeof out;
    ASSERT_EQ(host_path_join(out, &length, c.name.data(), static_cast<int32_t>(c.name.size()),
                             c.extension, c.dir.data(), static_cast<int32_t>(c.dir.size())),
              0);
    EXPECT_EQ(std::string(out, length), c.joined);
  }
  /* a result that does not fit: "path too long", nothing written */
  char small[4] = {'#', '#', '#', '#'};
  int32_t length = sizeof small;
  EXPECT_EQ(host_path_join(small, &length, "name", 4, nullptr, "dir", 3),
            vek::status_code(0x80001019));
  EXPECT_EQ(std::string(small, 4), "####");
  char name[2], dir[64];
  int32_t nl = sizeof name, dl = sizeof dir;
  EXPECT_EQ(host_path_split(name, &nl, "a/long", 6, dir, &dl), vek::status_code(0x80001019));
}

TEST_F(FileRecords, DeleteRenameAndNewFolders) {
  const fs::path out = root / "out";
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "keep.txt") << "k";
  fs::create_symlink(root / "outside" / "keep.txt", out / "link");
  ASSERT_EQ(assign("LINK", "link"), 0);
  vek::file_info_record info{};
  ASSERT_EQ(host_file_info(env, nullptr, "LINK", 64, &info), 0);
  EXPECT_EQ(info.type_bits, vek::file_type_file | vek::file_type_exists);
  void *h = nullptr;
  EXPECT_EQ(open(&h, "LINK", 0x1011, 0x201, 0), vek::status_code(0x80001010));   /* leaves */
  ASSERT_EQ(host_file_delete("LINK", env), 0);
  EXPECT_FALSE(fs::is_symlink(out / "link"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
  EXPECT_EQ(host_file_delete("LINK", env), vek::status_code(0x1006));

  ASSERT_EQ(assign("OUT", "."), 0);
  EXPECT_EQ(host_file_delete("OUT", env), vek::status_code(0x8000101B));
  EXPECT_TRUE(fs::exists(out));

  char made[260];
  int32_t length = sizeof made;
  ASSERT_EQ(host_dir_create(made, &length, ".", 1, "sub", 3, 0, env), 0);
  EXPECT_EQ(std::string(made, length), fs::canonical(out).string() + "/sub");
  length = sizeof made;
  EXPECT_EQ(host_dir_create(made, &length, ".", 1, "sub", 3, 0, env), vek::status_code(0x102E));
  EXPECT_EQ(std::string(made, length), fs::canonical(out).string() + "/sub");
  for (const std::string &bad : {"a/b"s, ".."s, ""s, "a\\b"s, "x\0y"s}) {
    length = sizeof made;
    EXPECT_LT(host_dir_create(made, &length, ".", 1, bad.data(), static_cast<int32_t>(bad.size()),
                              0, env),
              0)
        << bad;
  }
  length = sizeof made;
  const std::string away = (root / "outside").string();
  EXPECT_EQ(host_dir_create(made, &length, away.data(), static_cast<int32_t>(away.size()), "n", 1,
                            0, env),
            vek::status_code(0x80001010));
  length = 5;
  EXPECT_EQ(host_dir_create(made, &length, ".", 1, "other", 5, 0, env),
            vek::status_code(0x80001019));
  EXPECT_FALSE(fs::exists(out / "other"));

  std::ofstream(out / "a.txt") << "a";
  std::ofstream(out / "b.txt") << "b";
  EXPECT_EQ(host_path_rename("a.txt", 5, "b.txt", 5, env), vek::status_code(0x8000101A));
  EXPECT_EQ(read_file(out / "b.txt"), "b");
  ASSERT_EQ(host_path_rename("a.txt", 5, "c.txt", 5, env), 0);
  EXPECT_EQ(read_file(out / "c.txt"), "a");
  const std::string escape = "../outside/c.txt";
  EXPECT_EQ(host_path_rename("c.txt", 5, escape.data(), static_cast<int32_t>(escape.size()), env),
            vek::status_code(0x80001010));
  EXPECT_TRUE(fs::exists(out / "c.txt"));
}

}  // namespace

namespace {

TEST_F(FileRecords, MemberStreamNotesPastThirtyOneBitsFail) {
  /* a sparse member just past 2^31 bytes */
  const fs::path big = s.files().temporary_folder() + "/big";
  std::ofstream(big).close();
  fs::resize_file(big, (int64_t{1} << 31) + 16);
  vek::member_stream_parameters p{};
  std::memset(p.library, ' ', sizeof p.library);
  std::memset(p.member, ' ', sizeof p.member);
  std::memcpy(p.member, "big", 3);
  p.member_length = 3;
  std::memset(p.type, ' ', sizeof p.type);
  p.mode = 0x1;
  p.one = 1;
  void *h = nullptr;
  ASSERT_EQ(host_xc_open(&h, &p), 0);
  int32_t at = -1;
  ASSERT_EQ(host_xc_point(h, INT32_MAX), 0);
  ASSERT_EQ(host_xc_note(h, &at), 0);
  EXPECT_EQ(at, INT32_MAX);
  char buffer[8];
  int32_t got = 0;
  ASSERT_EQ(host_xc_read(h, buffer, 4, &got), 0);
  EXPECT_EQ(got, 4);
  at = -1;
  EXPECT_EQ(host_xc_note(h, &at), vek::status_code(0x8000380A));
  EXPECT_EQ(at, -1);   /* never truncated */
  ASSERT_EQ(host_xc_read(h, buffer, 8, &got), 0);
  ASSERT_EQ(host_xc_read(h, buffer, 8, &got), 0);
  EXPECT_EQ(got, 5);   /* the short tail */
  EXPECT_EQ(host_xc_read(h, buffer, 8, &got), vek::status_code(0x801));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(host_xc_close(h, 1), 0);
}

}  // namespace
