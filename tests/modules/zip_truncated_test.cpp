/*
 * Damaged archives: every truncation of a small archive, bad signatures
 * and directories whose counts or offsets cannot fit the file give nil and
 * a message from both readers (or a raised message from the entries
 * iterator), never a crash, a hang or a plain end.
 */
#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/zip_fixture.h"

namespace {

using vektest::zip_test;

// Feeds damaged archives to both readers and records ok or fail for each. The C++ side builds the
// damaged copies from a good archive, lists their names in a Lua table called names, and puts that
// table in front of read_each, which reads it as a global. A reader fails if it does not open the
// archive, gives a message while reading, or raises an error. The printed results are then
// compared with what the kind of damage allows.
class ZipDamaged : public zip_test {};

/* For each archive named in the list: "seq ok|fail dir ok|fail". */
const char *const read_each = R"(
local function sequential(name)
  local z = vekunzip.open(name, {reclen = 7})
  if not z then return 'fail' end
  local ok, result = pcall(function()
    for e in z:entries() do
      while true do
        local d, m = z:read(100)
        if not d then if m then return 'fail' end break end
      end
    end
    return 'ok'
  end)
  z:close()
  return ok and result or 'fail'
end
local function direct(name)
  local d = vekunzip.opendir(name)
  if not d then return 'fail' end
  local ok, result = pcall(function()
    for e in d:readdir() do
      if not e:open() then return 'fail' end
      while true do
        local s, m = d:read(100)
        if not s then if m then return 'fail' end break end
      end
    end
    return 'ok'
  end)
  d:close()
  return ok and result or 'fail'
end
for _, name in ipairs(names) do print(name, sequential(name), direct(name)) end
)";

TEST_F(ZipDamaged, EveryTruncationFailsWithAMessage) {
  // The files are small because each length of the archive becomes a file of its own, read by both
  // readers.
  put("src/a.txt", std::string(300, 'a') + "\n");
  put("src/b.bin", noise(200));
  const std::vector<std::string> commands = {"(cd src && zip -q ../t.zip a.txt b.bin)",
                                             "(cd src && zip -q -0 ../t.zip a.txt b.bin)",
                                             "(cd src && zip -q - a.txt b.bin | cat > ../t.zip)"};
  for (const std::string &command : commands) {
    SCOPED_TRACE(command);
    std::filesystem::remove_all(out() / "cut");
    std::filesystem::create_directories(out() / "cut");
    std::filesystem::remove(out() / "t.zip");
    sh(command);
    const std::string whole = get("t.zip");
    const size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    std::string names = "names = {";
    // Both ends are included: n = 0 is an empty file, and n = whole.size() is the undamaged
    // archive, which has to give ok and so shows that the failures come from the cutting.
    for (size_t n = 0; n <= whole.size(); ++n) {
      put("cut/" + std::to_string(n) + ".zip", whole.substr(0, n));
      names += "'cut/" + std::to_string(n) + ".zip',";
    }
    vektest::run_result r = run(names + "}\n" + read_each);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string name, seq, dir;
    size_t count = 0;
    while (lines >> name >> seq >> dir) {
      // For cut/17.zip the text from position 4 is 17.zip, and stoul stops at the dot, giving 17.
      size_t n = std::stoul(name.substr(4));
      SCOPED_TRACE(n);
      ++count;
      /* The sequential reader stops at the central directory's signature. */
      EXPECT_EQ(seq, n < directory + 4 ? "fail" : "ok");
      // The end record that leads to the directory closes the file, so losing even the last byte
      // must be noticed.
      EXPECT_EQ(dir, n < whole.size() ? "fail" : "ok");
    }
    // Guards against a script that stops early, whose missing lines the loop would not notice.
    EXPECT_EQ(count, whole.size() + 1);
  }
}

TEST_F(ZipDamaged, BadSignaturesAndDirectoriesThatCannotFitAreRefused) {
  put("src/a.txt", "some text\n");
  sh("(cd src && zip -q ../t.zip a.txt)");
  const std::string whole = get("t.zip");
  const size_t end = whole.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  // Overwrites bytes in place, so the length and the other offsets stay as they were and one field
  // is damaged at a time.
  auto with = [&](size_t at, const std::string &bytes) {
    std::string s = whole;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct damage {
    std::string name;
    std::string bytes;
    std::string seq, dir;
  };
  // In the end record the two entry counts are at 8, the directory's size at 12 and its offset at
  // 16, little-endian. The count case thus claims 65535 entries for a directory holding one, and
  // the size and offset cases claim 2147483647. The sequential reader still gives ok there, as it
  // does not depend on these fields. Spoiling the first directory signature fails both: one reader
  // stops at it, the other starts from it.
  const std::vector<damage> cases = {
      /* The central directory still leads to the data. */
      {"local.zip", with(0, "XK"), "fail", "ok"},
      {"count.zip", with(end + 8, std::string("\xff\xff\xff\xff", 4)), "ok", "fail"},
      {"offset.zip", with(end + 16, std::string("\xff\xff\xff\x7f", 4)), "ok", "fail"},
      {"size.zip", with(end + 12, std::string("\xff\xff\xff\x7f", 4)), "ok", "fail"},
      {"central.zip", with(whole.find("PK\x01\x02"), "PX"), "fail", "fail"},
      {"empty.zip", "", "fail", "fail"},
      {"text.zip", "this is no archive at all, only text\n", "fail", "fail"},
  };
  std::string names = "names = {";
  for (const damage &d : cases) {
    put(d.name, d.bytes);
    names += "'" + d.name + "',";
  }
  vektest::run_result r = run(names + "}\n" + read_each);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::string want;
  for (const damage &d : cases) want += d.name + " " + d.seq + " " + d.dir + "\n";
  EXPECT_EQ(r.out, want);
  // opendir returns its message, while the entries iterator raises it, so the third call needs
  // pcall.
  vektest::run_result messages = run(R"(
print(select(2, vekunzip.opendir('count.zip')))
print(select(2, vekunzip.opendir('offset.zip')))
print(pcall(function() for e in vekunzip.open('local.zip'):entries() do end end))
)");
  EXPECT_NE(messages.out.find("count.zip cannot be read: its central directory is too small for the count of "
                              "entries it gives."),
            std::string::npos)
      << messages.out;
  EXPECT_NE(messages.out.find("offset.zip cannot be read: its central directory does not fit in the file."),
            std::string::npos)
      << messages.out;
  EXPECT_NE(messages.out.find("local.zip cannot be read: no entry header at offset 0."), std::string::npos)
      << messages.out;
}

}  // namespace
