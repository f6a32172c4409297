/*
 * Extraction by both readers: hostile names and links refused with
 * nothing written, damaged data that leaves no file and keeps the old
 * one, overwriting, and entry objects that are not the current or open
 * one.
 */
#include <string>
#include <vector>

#include "tests/modules/zip_fixture.h"

namespace {

using vektest::zip_test;

// Runs Lua scripts through vekhost against archives built by zip or a Python helper, then judges
// the printed text and the files found on disk. Scripts and shell commands share one output
// folder, so x/seq names the same place in Lua, in sh and in get. The sequential reader works on
// the entry last stepped to, while the direct reader needs e:open() before it extracts an entry.
// Extraction gives true, or nil and a message, and the tests compare that text.
class ZipExtract : public zip_test {};

TEST_F(ZipExtract, HostileNamesAndLinksAreRefusedByBothReadersAndNothingIsWritten) {
  sh(std::string("python3 ") + VEK_TEST_SOURCE_DIR + "/tests/zip/hostile_archives.py hostile");
  put("src/target.txt", "target\n");
  // With -y zip stores the link itself, so the entry's data is the link's target path and not the
  // text of target.txt.
  sh("ln -s target.txt src/ln && (cd src && zip -q -y ../hostile/zipln.zip ln)");
  struct archive {
    std::string stem;
    std::string refusal;   /* the end of both readers' message; empty: written */
    bool direct_only;      /* the sequential reader sees no mode */
  };
  // The refusals are matched as literal text, so the three dots are part of the message and not a
  // shortening.
  const std::vector<archive> cases = {
      {"climb", "it climbs out of its folder with ...", false},
      {"absolute", "it begins with a separator.", false},
      {"drive", "it begins with a drive letter.", false},
      {"inner", "it climbs out of its folder with ...", false},
      {"backslash", "it climbs out of its folder with ...", false},
      {"nul", "it holds a NUL byte.", false},
      {"link", "it is a link.", true},
      {"zipln", "it is a link.", true},
  };
  for (const archive &c : cases) {
    SCOPED_TRACE(c.stem);
    // Both folders start empty for each archive; otherwise the plain file that the link case
    // leaves in x/seq would still be there for zipln.
    for (const char *d : {"x/seq", "x/dir"}) {
      std::filesystem::remove_all(out() / d);
      std::filesystem::create_directories(out() / d);
    }
    // Prints one line per reader. select(2, ...) picks the message, and a success returns true
    // alone, so print then gives an empty line; that is how the sequential reader's success on a
    // link shows up as an empty seq below.
    vektest::run_result r = run(
        "local z = assert(vekunzip.open('hostile/" + c.stem + ".zip'))\n"
        "local e = z:entries()(z)\n"
        "print(select(2, z:extract_entry(e, 'x/seq')))\n"
        "z:close()\n"
        "local d = assert(vekunzip.opendir('hostile/" + c.stem + ".zip'))\n"
        "local e = d:readdir()(d)\n"
        "assert(e:open())\n"
        "print(select(2, d:extract_entry(e, 'x/dir')))\n");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The first newline divides the output: what is before it belongs to the sequential reader,
    // the rest, with its own newline, to the direct one.
    std::string seq = r.out.substr(0, r.out.find('\n'));
    std::string dir = r.out.substr(r.out.find('\n') + 1);
    EXPECT_NE(dir.find("is not extracted: " + c.refusal), std::string::npos) << dir;
    // -mindepth 1 leaves x/dir itself out of the count, so 0 means that no file, folder or link
    // was made in it.
    EXPECT_EQ(sh("find x/dir -mindepth 1 | wc -l"), "0\n");
    if (c.direct_only) {
      /* Written as a plain file holding the link's target. */
      EXPECT_EQ(seq, "");
      std::string name = c.stem == "link" ? "link" : "ln";
      // get follows links, so its text alone could not tell a plain file from a link; the type has
      // to be checked as well.
      EXPECT_FALSE(std::filesystem::is_symlink(out() / "x/seq" / name));
      EXPECT_EQ(get("x/seq/" + name), c.stem == "link" ? "/etc/passwd" : "target.txt");
    } else {
      EXPECT_NE(seq.find("is not extracted: " + c.refusal), std::string::npos) << seq;
      EXPECT_EQ(sh("find x/seq -mindepth 1 | wc -l"), "0\n");
    }
  }
  // The loop clears just x/seq and x/dir, so anything a case had written outside them would still
  // be found here. /abs lies outside the session's folder, so a file of that name left by
  // something else fails the test too.
  EXPECT_FALSE(std::filesystem::exists(out() / "x" / "x"));
  EXPECT_FALSE(std::filesystem::exists(root() / "x"));
  EXPECT_FALSE(std::filesystem::exists("/abs"));
}

TEST_F(ZipExtract, DamagedDataEndsInAMessageLeavesNoFileAndKeepsTheOldOne) {
  put("src/data.txt", std::string(5000, 'd'));
  sh("(cd src && zip -q -0 ../t.zip data.txt)");
  /* One byte of the stored data flipped. */
  std::string bytes = get("t.zip");
  // The data is stored, so its bytes stand unchanged in the archive. A run of 100 d's cannot match
  // the name data.txt, so at is the start of the data and at + 2000 falls well inside its 5000
  // bytes. The length stays the same, which leaves the CRC to show the damage.
  size_t at = bytes.find(std::string(100, 'd'));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 2000] = 'e';
  put("t.zip", bytes);
  EXPECT_NE(sh("unzip -t t.zip 2>&1").find("bad CRC"), std::string::npos);
  put("old/data.txt", "the old file\n");
  std::filesystem::create_directories(out() / "new");
  // The read loop receives all the data before the fault is known: with full pieces, five reads
  // bring n to 5000 and the next gives nil and the message. The extractions pass true for
  // overwriting, so the file in old cannot be refused merely for existing.
  vektest::run_result r = run(R"(
local z = assert(vekunzip.open('t.zip'))
local e = z:entries()(z)
local n, last, message = 0
repeat last, message = z:read(1000) n = n + (last and #last or 0) until not last
print(n, message)
z:close()
for _, dir in ipairs{'new', 'old'} do
  local z = assert(vekunzip.open('t.zip'))
  local e = z:entries()(z)
  print(z:extract_entry(e, dir, true))
  z:close()
  local d = assert(vekunzip.opendir('t.zip'))
  local e = d:entry('data.txt')
  assert(e:open())
  print(d:extract_entry(e, dir, true))
  d:close()
end
local d = assert(vekunzip.opendir('t.zip'))
assert(d:entry('data.txt'):open())
print(d:read(1e6))
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string crc = "The zip entry data.txt fails its check: the CRC given is ";
  EXPECT_NE(r.out.find("5000 " + crc), std::string::npos) << r.out;
  // A single true would mean that one of the four extractions took the damaged data as good.
  EXPECT_EQ(r.out.find("true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nil The zip archive "), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(out() / "new/data.txt"));
  EXPECT_EQ(get("old/data.txt"), "the old file\n");
  // ls -A lists hidden names too, so a partly written file left under a dotted name would also
  // fail this.
  EXPECT_EQ(sh("ls -A new old"), "new:\n\nold:\ndata.txt\n");
}

TEST_F(ZipExtract, OverwritingIsAskedForAndFoldersAreMadeLevelByLevel) {
  put("src/a.txt", "new a\n");
  sh("mkdir -p src/one/two && (cd src && zip -q -r ../t.zip a.txt one)");
  put("x/a.txt", "old a\n");
  // Sequential entries have no open method, so e.open tells the readers apart. The passes share x:
  // one/ and one/two/ exist after the first, and later passes still expect true for them, even
  // without overwriting. An existing file is refused, an existing folder is not.
  vektest::run_result r = run(R"(
for _, reader in ipairs{'seq', 'dir'} do
  for _, overwrite in ipairs{false, true} do
    local z, step
    if reader == 'seq' then z = vekunzip.open('t.zip') step = z:entries()
    else z = vekunzip.opendir('t.zip') step = z:readdir() end
    for e in step, z do
      if e.open then assert(e:open()) end
      print(reader, overwrite, tostring(e), z:extract_entry(e, 'x', overwrite))
    end
    z:close()
  end
end
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string refused =
      "nil The file x/a.txt exists already; it is replaced only when overwriting is asked for.\n";
  EXPECT_EQ(r.out, "seq false a.txt " + refused + "seq false one/ true\nseq false one/two/ true\n"
                   "seq true a.txt true\nseq true one/ true\nseq true one/two/ true\n"
                   "dir false a.txt " + refused + "dir false one/ true\ndir false one/two/ true\n"
                   "dir true a.txt true\ndir true one/ true\ndir true one/two/ true\n");
  EXPECT_EQ(get("x/a.txt"), "new a\n");
  EXPECT_TRUE(std::filesystem::is_directory(out() / "x/one/two"));
  EXPECT_EQ(sh("ls -A x"), "a.txt\none\n");
}

TEST_F(ZipExtract, OnlyTheCurrentOrOpenEntryIsWrittenOrEnded) {
  put("src/first.txt", "first data\n");
  put("src/second.txt", "second data\n");
  sh("(cd src && zip -q ../t.zip first.txt second.txt)");
  std::filesystem::create_directories(out() / "x");
  // Closing first returns true but must not end second, whose text is still read whole; print adds
  // the second newline. Opening b again starts it from the beginning, so it extracts in full after
  // being read to its end. 2^31 is one above the largest count allowed, and the refused counts
  // move nothing, as read(3) still gives sec. Closing the archive closes its entries, so
  // second:info raises.
  vektest::run_result r = run(R"(
local z = assert(vekunzip.open('t.zip'))
local step = z:entries()
local first = step(z)
local second = step(z)
print(z:extract_entry(first, 'x'))
print(first:close())
print(z:read())
local d = assert(vekunzip.opendir('t.zip'))
local a, b = d:entry('first.txt'), d:entry('second.txt')
assert(b:open())
print(d:extract_entry(a, 'x'))
print(a:close())
print(d:read())
assert(b:open())
print(d:extract_entry(b, 'x'))
assert(b:open())
print(pcall(d.read, d, -1))
print(pcall(d.read, d, 2^31))
print(d:read(0) == '', d:read(3))
z:close()
print(pcall(second.info, second))
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "nil The zip entry first.txt is not the current or open entry of its archive.\n"
            "true\n"
            "second data\n\n"
            "nil The zip entry first.txt is not the current or open entry of its archive.\n"
            "true\n"
            "second data\n\n"
            "true\n"
            "false bad argument #2 to '?' (byte count must be 0 to 2147483647)\n"
            "false bad argument #2 to '?' (byte count must be 0 to 2147483647)\n"
            "true sec\n"
            "false bad argument #1 to '?' (zip entry is closed)\n");
  EXPECT_FALSE(std::filesystem::exists(out() / "x/first.txt"));
  EXPECT_EQ(get("x/second.txt"), "second data\n");
}

}  // namespace
