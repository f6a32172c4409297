/*
 * The registry services over the session's registry file: values kept from
 * one session to the next, the overlay views, buffers too small, names,
 * handles, refusals, a file that is no database, and two writers at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/services.h"
#include "hostkernel/messages.h"
#include "hostkernel/registry.h"
#include "tests/hostkernel/output_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/module_session.h"

namespace {

using outtest::temp_folder;

// These root handles need no open call. Closing one succeeds and leaves it usable, and a key
// created under top turns up under user_root.
constexpr uint32_t top = 0, system_root = 1, user_root = 0x3E81;

// Sessions given the same folder share one registry.db, which is how a second session sees what
// the first stored. Tests declare the folder ahead of the session, so the session is destroyed
// first.
hk::session_options in_folder(const temp_folder &folder) {
  hk::session_options options;
  options.registry_dir = folder.path();
  return options;
}

// The services take each name as a pointer and an int32_t length, so a name with a NUL inside
// reaches them whole instead of ending early.
int32_t len(const std::string &s) { return static_cast<int32_t>(s.size()); }

// Creates the key, or opens it if it exists, relative to parent, with backslashes between levels.
// A failure is recorded but does not stop the test. The handle starts at 0, which is also the
// value of top, so look at the first failure reported before trusting later ones.
uint32_t create(uint32_t parent, const std::string &name, double *disposition = nullptr) {
  uint32_t handle = 0;
  double d = 0;
  EXPECT_EQ(host_registry_create_key(nullptr, parent, name.data(), len(name), &handle, &d, 0), 0)
      << name;
  if (disposition) *disposition = d;
  return handle;
}

// Hands the status back unchecked, because tests use it for refusals as well as for stores. The
// data goes in as raw bytes: a number is passed as the bytes of its object.
vek::status_t set(uint32_t key, const std::string &name, int32_t type, const std::string &data) {
  return host_registry_set_value(nullptr, key, name.data(), len(name), type, data.data(),
                                 len(data), 0);
}

struct read_value {
  vek::status_t status;
  int32_t type;
  std::string data;
};

// The buffer is far larger than the longest value stored here (40000 bytes), so a read through
// this helper does not run into the too-small status. The length goes in as the capacity and comes
// back as the size of the data.
read_value get(uint32_t key, const std::string &name, int32_t option = 0) {
  std::string buffer(100000, '\0');
  int32_t type = 0, length = len(buffer);
  vek::status_t s = host_registry_get_value(nullptr, key, name.data(), len(name), &type,
                                            buffer.data(), &length, option, 0);
  // After a failure the length need not count bytes written: a buffer that is too small gets the
  // length needed. The data is therefore emptied unless the status is 0.
  buffer.resize(s == 0 ? static_cast<size_t>(length) : 0);
  return {s, type, buffer};
}

// Lists by index from 0 until the service says there are no more, so the result keeps the
// service's own order. A level has at most 255 characters, which fits the 300 bytes.
std::vector<std::string> subkeys(uint32_t key, int32_t option) {
  std::vector<std::string> names;
  for (uint32_t i = 0;; ++i) {
    char buffer[300];
    int32_t length = sizeof buffer;
    vek::status_t s = host_registry_enum_key(nullptr, key, i, buffer, &length, option, 0);
    // The end of the list is tested first, as it is no failure. Any other status fails the test
    // and leaves the loop, since a service failing at every index would otherwise keep it running
    // forever.
    if (s == vek::status_no_more_subkeys) break;
    EXPECT_EQ(s, 0);
    if (s != 0) break;
    names.emplace_back(buffer, static_cast<size_t>(length));
  }
  return names;
}

/* Name=data pairs of a value listing. */
std::vector<std::string> values(uint32_t key, int32_t option) {
  std::vector<std::string> out;
  for (uint32_t i = 0;; ++i) {
    char name[300], data[2000];
    // The lengths are both input and output, so they are set again on each pass. Carried over, the
    // size of one short name would become the capacity offered for the next.
    int32_t name_length = sizeof name, data_length = sizeof data, type = 0;
    vek::status_t s = host_registry_enum_value(nullptr, key, i, name, &name_length, &type, data,
                                               &data_length, option, 0);
    if (s == vek::status_no_more_values) break;
    EXPECT_EQ(s, 0);
    if (s != 0) break;
    // Both parts are built from the returned lengths, not from a terminator. The unnamed value
    // comes out as "=data", with nothing before the equals sign.
    out.push_back(std::string(name, name_length) + "=" + std::string(data, data_length));
  }
  return out;
}

// Builds the message text from the inserts the current session holds for this status, so that
// tests can check that it names the handle, the file or the reason.
std::string status_of(vek::status_t s) {
  return hk::status_text(s, hk::session::current().inserts().take_for(s));
}

using vektest::shell_output;

// The inner block ends the first session before the second starts on the same folder, so what is
// read back must come from the file and not from memory.
TEST(RegistryServices, ValuesOfEachTypeAreReadInTheNextSession) {
  temp_folder folder;
  const double pi = 3.25;
  const int32_t minus_two = -2;
  const uint32_t big = 4000000000u;
  // The length 4 is given because a string built from the literal alone would stop at the NUL,
  // after "a". The NUL and the 0xff byte show that binary data is not treated as text.
  const std::string binary("a\0b\xff", 4);
  {
    vektest::module_session ms(in_folder(folder));
    uint32_t key = create(top, "Software\\Vek");
    ASSERT_EQ(set(key, "double", hk::registry_double, std::string(reinterpret_cast<const char *>(&pi), 8)), 0);
    ASSERT_EQ(set(key, "long", hk::registry_long, std::string(reinterpret_cast<const char *>(&minus_two), 4)), 0);
    ASSERT_EQ(set(key, "ulong", hk::registry_ulong, std::string(reinterpret_cast<const char *>(&big), 4)), 0);
    ASSERT_EQ(set(key, "string", hk::registry_string, "text"), 0);
    ASSERT_EQ(set(key, "binary", hk::registry_binary, binary), 0);
    // An empty name is valid for a value, while an empty key name is refused on creation.
    ASSERT_EQ(set(key, "", hk::registry_string, "the unnamed value"), 0);
  }
  vektest::module_session ms(in_folder(folder));
  uint32_t key = 0;
  // The key was made as "Software\Vek"; opening it in other letter case must find the same one. 12
  // is the length of the path: 8 + 1 + 3.
  ASSERT_EQ(host_registry_open_key(nullptr, top, "SOFTWARE\\vek", 12, &key), 0);
  EXPECT_EQ(get(key, "Double").type, hk::registry_double);
  double d = 0;
  // The data is a string of bytes, so it is copied into a double rather than read through a cast
  // pointer, which would break the aliasing rules.
  std::memcpy(&d, get(key, "double").data.data(), 8);
  EXPECT_EQ(d, pi);
  int32_t l = 0;
  std::memcpy(&l, get(key, "long").data.data(), 4);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(get(key, "long").type, hk::registry_long);
  uint32_t u = 0;
  std::memcpy(&u, get(key, "ulong").data.data(), 4);
  EXPECT_EQ(u, big);
  EXPECT_EQ(get(key, "ulong").type, hk::registry_ulong);
  EXPECT_EQ(get(key, "string").data, "text");
  EXPECT_EQ(get(key, "binary").data, binary);
  EXPECT_EQ(get(key, "binary").type, hk::registry_binary);
  EXPECT_EQ(get(key, "").data, "the unnamed value");
  /* Kept as written, listed by name without regard to case. */
  EXPECT_EQ(subkeys(top, 0), std::vector<std::string>{"Software"});
  std::vector<std::string> names;
  // Cuts each pair at its first equals sign to leave the name. None of the names used here
  // contains one, and the unnamed value gives "", which sorts first.
  for (const std::string &v : values(key, 0)) names.push_back(v.substr(0, v.find('=')));
  EXPECT_EQ(names, (std::vector<std::string>{"", "binary", "double", "long", "string", "ulong"}));
  // Needs the sqlite3 command line program. It examines the file from another process while the
  // second session still exists.
  EXPECT_EQ(shell_output("sqlite3 '" + folder / "registry.db" + "' 'pragma integrity_check'"), "ok\n");
}

TEST(RegistryServices, OverlayViewsMergeUserOverSystem) {
  temp_folder folder;
  vektest::module_session ms(in_folder(folder));
  uint32_t user = create(user_root, "App");
  uint32_t system = create(system_root, "App");
  ASSERT_EQ(set(user, "user only", 3, "u"), 0);
  ASSERT_EQ(set(system, "System Only", 3, "s"), 0);
  ASSERT_EQ(set(user, "both", 3, "from user"), 0);
  // The same name as "both" but for case, so a merged view has to treat the two as one value and
  // choose between them.
  ASSERT_EQ(set(system, "BOTH", 3, "from system"), 0);
  // The subkeys are made by path from the roots, not through the handles held above; those handles
  // must show them all the same.
  create(system_root, "App\\sys key");
  create(user_root, "App\\User key");

  // Option 0 shows the tree the handle belongs to, 0x20 merges both trees and 0x100 shows the user
  // key alone. In the merged view "both" and "BOTH" become one entry with the user's spelling and
  // data, so two values on each side give three, not four. For the last two options a user handle
  // and a system handle must give the same answer.
  struct row {
    uint32_t key;
    int32_t option;
    std::vector<std::string> values;
    std::vector<std::string> subkeys;
  } rows[] = {
      {user, 0, {"both=from user", "user only=u"}, {"User key"}},
      {system, 0, {"BOTH=from system", "System Only=s"}, {"sys key"}},
      {user, 0x20, {"both=from user", "System Only=s", "user only=u"}, {"sys key", "User key"}},
      {system, 0x20, {"both=from user", "System Only=s", "user only=u"}, {"sys key", "User key"}},
      {system, 0x100, {"both=from user", "user only=u"}, {"User key"}},
      {user, 0x100, {"both=from user", "user only=u"}, {"User key"}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE("key " + std::to_string(r.key) + " option " + std::to_string(r.option));
    EXPECT_EQ(values(r.key, r.option), r.values);
    EXPECT_EQ(subkeys(r.key, r.option), r.subkeys);
    // Starting at -1 keeps a count that the call never wrote from passing as a real one.
    int32_t n_sub = -1, long_sub = -1, n_val = -1, long_name = -1, long_data = -1;
    ASSERT_EQ(host_registry_query_key(nullptr, r.key, &n_sub, &long_sub, &n_val, &long_name,
                                      &long_data, r.option, 0),
              0);
    // The counts have to follow the view, not the stored rows: 3 values under 0x20, but 2 under 0
    // or 0x100.
    EXPECT_EQ(n_val, static_cast<int32_t>(r.values.size()));
    EXPECT_EQ(n_sub, static_cast<int32_t>(r.subkeys.size()));
  }
  EXPECT_EQ(get(system, "both", 0x20).data, "from user");
  EXPECT_EQ(get(system, "both", 0).data, "from system");
  // Since a user key App exists, it hides the system key entirely in this view, even for a value
  // that only the system key has.
  EXPECT_EQ(get(system, "system only", 0x100).status, hk::status_registry_value_not_found);

  /* A key only the system tree has: open from the top gives it; without a
   * user key the useronlyifavailable view is the system key's own. */
  uint32_t only = create(system_root, "Only System");
  ASSERT_EQ(set(only, "v", 3, "s"), 0);
  uint32_t opened = 0;
  ASSERT_EQ(host_registry_open_key(nullptr, top, "only system", 11, &opened), 0);
  EXPECT_EQ(get(opened, "v", 0).data, "s");
  EXPECT_EQ(values(only, 0x100), std::vector<std::string>{"v=s"});
  /* The top is the user tree's top level, merged with the system's. */
  EXPECT_EQ(subkeys(top, 0), std::vector<std::string>{"App"});
  EXPECT_EQ(subkeys(top, 0x20), (std::vector<std::string>{"App", "Only System"}));
}

TEST(RegistryServices, BuffersTooSmallGiveTheLengthsAndWriteNothing) {
  temp_folder folder;
  vektest::module_session ms(in_folder(folder));
  uint32_t key = create(top, "Big");
  // Much longer than the 10 bytes offered below, yet within the buffer that get() uses for the
  // full read at the end.
  const std::string large(40000, 'x');
  ASSERT_EQ(set(key, "large value", 3, large), 0);
  create(key, "a subkey name");

  int32_t n_sub, long_sub, n_val, long_name, long_data;
  ASSERT_EQ(host_registry_query_key(nullptr, key, &n_sub, &long_sub, &n_val, &long_name, &long_data, 0, 0), 0);
  // These are the longest lengths found under the key, so that a caller can size its buffers:
  // 40000 bytes of data, 11 for "large value" and 13 for "a subkey name".
  EXPECT_EQ(long_data, 40000);
  EXPECT_EQ(long_name, 11);
  EXPECT_EQ(long_sub, 13);

  // The filler shows whether a refused call touched the buffers. Even a part of the name or data
  // would replace some of the marks.
  char name[4] = {'#', '#', '#', '#'};
  std::string data(10, '#');
  int32_t name_length = 4, data_length = 10, type = 0;
  // Name and data are both too short here, and one call must report both needed lengths, 11 and
  // 40000, so that a caller can get the sizes for its next try from a single refusal.
  EXPECT_EQ(host_registry_enum_value(nullptr, key, 0, name, &name_length, &type, data.data(),
                                     &data_length, 0, 0),
            vek::status_code(0x8001B008u));
  EXPECT_EQ(name_length, 11);
  EXPECT_EQ(data_length, 40000);
  EXPECT_EQ(std::string(name, 4), "####");
  EXPECT_EQ(data, std::string(10, '#'));
  int32_t length = 4;
  EXPECT_EQ(host_registry_enum_key(nullptr, key, 0, name, &length, 0, 0), vek::status_code(0x8001B008u));
  EXPECT_EQ(length, 13);
  // The previous call left 13 in length, so the capacity has to be set again to match the 10 bytes
  // of data.
  length = 10;
  EXPECT_EQ(host_registry_get_value(nullptr, key, "large value", 11, &type, data.data(), &length, 0, 0),
            vek::status_code(0x8001B008u));
  EXPECT_EQ(length, 40000);
  EXPECT_EQ(get(key, "large value").data, large);
  length = 10;
  EXPECT_EQ(host_registry_enum_key(nullptr, key, 1, name, &length, 0, 0), vek::status_code(0x8001B006u));
  EXPECT_EQ(host_registry_enum_value(nullptr, key, 1, name, &name_length, &type, data.data(),
                                     &data_length, 0, 0),
            vek::status_code(0x8001B007u));
}

TEST(RegistryServices, NamesAreCheckedAndStoredAsText) {
  temp_folder folder;
  vektest::module_session ms(in_folder(folder));
  // The explicit length keeps the NUL and the "b" after it in the string.
  const std::string nul("a\0b", 3);
  // One character over the limit for a level. The key of 255 made after the loop shows that the
  // limit itself is allowed.
  const std::string long_level(256, 'k');
  struct bad {
    std::string name;
    const char *why;
  } refused[] = {
      {nul, "NUL"},
      {"", "empty"},
      {"a\\\\b", "empty level"},
      {"a\\", "empty level"},
      {"\\a", "empty level"},
      {"a\\" + long_level, "longer than 255"},
  };
  // Creating and opening must refuse the same names with the same status, and the message must
  // hold the reason, because one status covers all these cases.
  for (const bad &b : refused) {
    SCOPED_TRACE(b.why);
    uint32_t handle = 0;
    double disposition = 0;
    vek::status_t s = host_registry_create_key(nullptr, top, b.name.data(), len(b.name), &handle,
                                               &disposition, 0);
    EXPECT_EQ(s, hk::status_registry_bad_name);
    EXPECT_NE(status_of(s).find(b.why), std::string::npos) << status_of(s);
    EXPECT_EQ(host_registry_open_key(nullptr, top, b.name.data(), len(b.name), &handle),
              hk::status_registry_bad_name);
  }
  uint32_t key = create(top, std::string(255, 'k'));
  // Value names go through the NUL check too, although they may be empty.
  EXPECT_EQ(set(key, nul, 3, "x"), hk::status_registry_bad_name);

  // Used as key name, value name and data in turn. If it were pasted into a statement instead of
  // being bound as text, the quote would end the literal and the reads below would fail.
  const std::string sql = "x'); DROP TABLE registry_values; --";
  uint32_t odd = create(top, sql);
  ASSERT_EQ(set(odd, sql, 3, sql), 0);
  EXPECT_EQ(get(odd, sql).data, sql);
  // Index 1, because the key of 255 letters "k" sorts before a name starting with "x".
  EXPECT_EQ(subkeys(top, 0)[1], sql);
}

TEST(RegistryServices, HandlesKeysAndRefusals) {
  temp_folder folder;
  vektest::module_session ms(in_folder(folder));
  double disposition = 0;
  // One call makes both levels. The disposition is 1 for a key that was created and 2 for one that
  // was already there.
  uint32_t first = create(top, "Parent\\Child", &disposition);
  EXPECT_EQ(disposition, 1.0);
  uint32_t again = create(top, "parent\\CHILD", &disposition);
  EXPECT_EQ(disposition, 2.0);
  // Two handles now stand for one key. The test closes the first and keeps the second, to tell a
  // closed handle from one whose key has been deleted.
  EXPECT_NE(first, again);
  for (uint32_t root : {top, system_root, user_root})
    EXPECT_EQ(host_registry_close_key(nullptr, root), 0);
  EXPECT_EQ(subkeys(user_root, 0), std::vector<std::string>{"Parent"});

  /* Closed: a clear failure; never handed out again. */
  ASSERT_EQ(host_registry_close_key(nullptr, first), 0);
  vek::status_t s = set(first, "v", 3, "x");
  EXPECT_EQ(s, hk::status_registry_handle_not_open);
  EXPECT_EQ(status_of(s), "ERROR: The registry handle " + std::to_string(first) + " is not open.");
  EXPECT_EQ(host_registry_close_key(nullptr, first), hk::status_registry_handle_not_open);
  // Handle numbers keep rising, so an old number held after closing cannot come to mean another
  // key.
  EXPECT_GT(create(top, "Parent"), again);

  /* Deleting: not a key with subkeys, not by an empty name; a deleted
   * key's handle fails. */
  EXPECT_EQ(host_registry_delete_key(nullptr, top, "Parent", 6, 0), hk::status_registry_has_subkeys);
  EXPECT_EQ(host_registry_delete_key(nullptr, top, "", 0, 0), hk::status_registry_delete_unnamed);
  EXPECT_EQ(host_registry_delete_key(nullptr, user_root, "", 0, 0), hk::status_registry_delete_unnamed);
  // Once the child is gone its parent has no subkeys, but deleting the child must leave the parent
  // in place, as the listing below checks.
  EXPECT_EQ(host_registry_delete_key(nullptr, top, "PARENT\\child", 12, 0), 0);
  // This handle was never closed, so the answer is that its key is deleted, not that the handle is
  // not open.
  EXPECT_EQ(set(again, "v", 3, "x"), hk::status_registry_key_deleted);
  EXPECT_EQ(host_registry_delete_key(nullptr, top, "Parent\\Child", 12, 0), hk::status_registry_key_not_found);
  EXPECT_EQ(subkeys(top, 0)[0], "Parent");

  /* Values: the lengths each type has; another type code; deleting by path. */
  uint32_t key = create(top, "Parent");
  // A double takes exactly 8 bytes, and a long or ulong exactly 4. Strings and binary data may
  // have other lengths, a string even 0. Type codes 0 and 6 lie outside the accepted ones.
  struct typed {
    int32_t type;
    size_t length;
    vek::status_t status;
  } sets[] = {
      {hk::registry_double, 8, 0},  {hk::registry_double, 4, hk::status_registry_bad_length},
      {hk::registry_long, 4, 0},    {hk::registry_long, 8, hk::status_registry_bad_length},
      {hk::registry_ulong, 3, hk::status_registry_bad_length},
      {hk::registry_string, 0, 0},  {hk::registry_binary, 1000, 0},
      {0, 4, hk::status_registry_bad_type}, {6, 4, hk::status_registry_bad_type},
  };
  // The value name comes from the type code, so both long cases aim at "v5": the 4 byte set stores
  // it and the refused 8 byte set must leave it as it was. The refused ulong never stores a "v4",
  // which is why the listing at the end has only "v1" and "v3" once "v5" and "v2" are deleted.
  for (const typed &t : sets)
    EXPECT_EQ(set(key, "v" + std::to_string(t.type), t.type, std::string(t.length, 'z')), t.status)
        << t.type << " " << t.length;
  EXPECT_EQ(get(key, "v5").type, hk::registry_long);
  // The last level of the path is the value's name and the levels before it lead to the key. The
  // length 9 is 6 + 1 + 2.
  EXPECT_EQ(host_registry_delete_value(nullptr, top, "parent\\V5", 9, 0), 0);
  EXPECT_EQ(get(key, "v5").status, hk::status_registry_value_not_found);
  EXPECT_EQ(host_registry_delete_value(nullptr, key, "v5", 2, 0), hk::status_registry_value_not_found);
  EXPECT_EQ(host_registry_delete_value(nullptr, key, "V2", 2, 0), 0);
  EXPECT_EQ(values(key, 0), (std::vector<std::string>{"v1=" + std::string(1000, 'z'), "v3="}));
}

TEST(RegistryServices, FilesThatAreNoDatabaseAreLeftAsTheyAre) {
  struct bad_file {
    const char *what;
    std::string content;
  } files[] = {
      {"text", std::string(5000, 'x')},
      {"short", "SQLite"},
      {"truncated", ""},
  };
  {
    /* A real database cut short after its first page. */
    temp_folder made;
    {
      vektest::module_session ms(in_folder(made));
      uint32_t key = create(top, "K");
      // 200 values of 500 bytes make 100000 bytes of data, so the database needs many more pages
      // than the one that is kept.
      for (int i = 0; i < 200; ++i) set(key, "v" + std::to_string(i), 3, std::string(500, 'd'));
    }
    // The session has ended by now. The checkpoint moves pages still in the write-ahead log into
    // registry.db, so the 4096 bytes read next come from the full database.
    shell_output("sqlite3 '" + made / "registry.db" + "' 'pragma wal_checkpoint(truncate)'");
    std::ifstream in(made / "registry.db", std::ios::binary);
    // The string must have its size before the read, which writes straight into its storage.
    files[2].content.resize(4096);
    in.read(files[2].content.data(), 4096);
  }
  for (const bad_file &f : files) {
    SCOPED_TRACE(f.what);
    temp_folder folder;
    const std::string file = folder / "registry.db";
    // The stream is a temporary, closed at the end of this statement, so the content is in the
    // file before the session starts.
    std::ofstream(file, std::ios::binary) << f.content;
    vektest::module_session ms(in_folder(folder));
    uint32_t handle = 0;
    double d = 0;
    int32_t n = 0;
    auto fails_naming_the_file = [&](vek::status_t s) {
      EXPECT_EQ(s, hk::status_registry_file);
      EXPECT_NE(status_of(s).find(file), std::string::npos) << status_of(s);
    };
    // Five services are tried in one session, by way of top and of user_root. Each must fail in
    // the same way, so one failure may not leave a state in which the next call appears to work.
    fails_naming_the_file(host_registry_create_key(nullptr, top, "k", 1, &handle, &d, 0));
    fails_naming_the_file(host_registry_open_key(nullptr, top, "k", 1, &handle));
    fails_naming_the_file(host_registry_query_key(nullptr, top, &n, &n, &n, &n, &n, 0, 0));
    fails_naming_the_file(set(user_root, "v", 3, "x"));
    fails_naming_the_file(get(user_root, "v").status);
    std::ifstream in(file, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared byte for byte after all the calls: a file that cannot be read must not be replaced
    // by a new empty database.
    EXPECT_EQ(now, f.content);
  }
}

TEST(RegistryServices, TwoWritersAtOnceKeepBoth) {
  temp_folder folder;
  // Maps each byte to its lower case form, which the registry takes for comparing names. Used
  // directly like this, host_registry needs no session, so each thread can have its own.
  std::array<uint8_t, 256> fold{};
  for (int i = 0; i < 256; ++i) fold[i] = static_cast<uint8_t>(std::tolower(i));
  // The lambda returns nothing, as ASSERT requires. A failed ASSERT ends only the writer it is in,
  // and the other one runs on.
  auto writer = [&](const char *who) {
    hk::host_registry r(folder.path(), fold);
    uint32_t key = 0;
    bool created = false;
    // Both threads ask for the same key and either may come first. The call must succeed for both,
    // so created is not checked.
    ASSERT_EQ(r.create_key(hk::registry_top, "Shared", &key, &created), 0) << r.inserts().back();
    // The names differ by writer, a0 to a299 and b0 to b299, so no write replaces another and a
    // lost one lowers the count of 600.
    for (int i = 0; i < 300; ++i)
      ASSERT_EQ(r.set_value(key, std::string(who) + std::to_string(i), 3, who), 0) << r.inserts()[1];
  };
  std::thread a(writer, "a"), b(writer, "b");
  // Both joins come before the count, and before the folder and the table that the writers use by
  // reference go out of scope.
  a.join();
  b.join();
  hk::host_registry r(folder.path(), fold);
  uint32_t key = 0;
  ASSERT_EQ(r.open_key(hk::registry_top, "shared", &key), 0);
  hk::registry_counts counts;
  ASSERT_EQ(r.query_key(key, 0, &counts), 0);
  EXPECT_EQ(counts.values, 600u);
  EXPECT_EQ(shell_output("sqlite3 '" + folder / "registry.db" + "' 'pragma integrity_check'"), "ok\n");
}

TEST(RegistryServices, ListingsFollowChangesFromAnotherSession) {
  temp_folder folder;
  std::array<uint8_t, 256> fold{};
  for (int i = 0; i < 256; ++i) fold[i] = static_cast<uint8_t>(std::tolower(i));
  // Two registries over one folder stand for two sessions, without threads, so the order of their
  // steps is fixed.
  hk::host_registry mine(folder.path(), fold), other(folder.path(), fold);
  uint32_t key = 0, theirs = 0;
  bool created;
  ASSERT_EQ(mine.create_key(hk::registry_top, "K", &key, &created), 0);
  ASSERT_EQ(mine.set_value(key, "b", 3, "1"), 0);
  hk::registry_value v;
  ASSERT_EQ(mine.value_at(key, 0, 0, &v), 0);
  // By now mine has read its listing to the end. If it kept that listing without noticing the
  // other writer, the checks below would still find "b" at index 0.
  EXPECT_EQ(mine.value_at(key, 1, 0, &v), hk::status_registry_no_more_values);
  ASSERT_EQ(other.open_key(hk::registry_top, "k", &theirs), 0);
  // "A" sorts before "b" without regard to case, so the new value moves the old one from index 0
  // to 1, and both answers have to change.
  ASSERT_EQ(other.set_value(theirs, "A", 3, "2"), 0);
  ASSERT_EQ(mine.value_at(key, 0, 0, &v), 0);
  EXPECT_EQ(v.name, "A");
  ASSERT_EQ(mine.value_at(key, 1, 0, &v), 0);
  EXPECT_EQ(v.name, "b");
}

}  // namespace
