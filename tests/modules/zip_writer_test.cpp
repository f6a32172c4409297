/*
 * vekzip's writer: archives that unzip -t passes, with both methods,
 * comments and the given times, read back by unzip and both readers; many
 * entries; and what the writer refuses.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/modules/zip_fixture.h"

namespace {

using vektest::zip_test;

// Writes archives with vekzip from Lua scripts and checks them with unzip, zipinfo and vekunzip's
// readers, so that a mistake shared by writer and readers can still show. One entry is written at
// a time: w:open starts it, w:write adds to it, and it ends with e:close, the next w:open or
// w:close. Closing the writer completes the archive, so the outside tools are run after the script
// has ended. Bad options raise an error, while refused names and failed checks give nil and a
// message.
class ZipWriter : public zip_test {};

TEST_F(ZipWriter, WritesArchivesThatUnzipPassesAndBothReadersReadBack) {
  make_tree();
  // Just the first entry is closed by hand; the later ones are ended by the next open, by add or
  // by w:close(). The method is accepted with trailing blanks, and a name ending in / makes a
  // folder. The noise goes in as 20 pieces of 9999 bytes and one of 20, so an entry's data spans
  // many writes.
  vektest::run_result r = run(R"(
local w = assert(vekzip.open('t.zip'))
local e = assert(w:open('a.txt', {comment = 'first entry', modified = '2024-03-04T05:06:08'}))
assert(w:write('hello, '))
assert(w:write('archive\n'))
assert(e:close())
assert(w:open('noise.bin', {method = 'stored', modified = '2023-01-02 03:04:06'}))
local noise = vekxx.assign('src/noise.bin'):open('r', 'b')
while true do
  local piece = noise:read(9999)
  if not piece then break end
  assert(w:write(piece))
end
noise:close()
assert(w:open('dir/', {modified = '2022-12-31T23:59:58'}))
assert(w:add('src/sub/lines.txt', 'dir/lines.txt', {comment = 'added', modified = '2021-06-07T08:09:10'}))
assert(w:open('empty', {method = 'stored  ', version = 'zip64', modified = '2020-02-29T00:00:00'}))
assert(w:close())
print(pcall(w.write, w, 'x'))
for _, f in ipairs{vekunzip.open, vekunzip.opendir} do
  local z = assert(f('t.zip'))
  local list = {}
  for e in (z.entries or z.readdir)(z) do
    if e.open then assert(e:open()) end
    local n = 0
    while true do local d = z:read(4096) if not d then break end n = n + #d end
    local i = e:info()
    list[#list + 1] = tostring(e) .. ':' .. n .. ':' .. i.method .. ':' .. i.modified
  end
  print(table.concat(list, ' '))
  z:close()
end
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The second field is the number of bytes read: a.txt has 15, the 7 of "hello, " and the 8 of
  // "archive\n" from two writes. The two readers must print the same line.
  EXPECT_EQ(r.out,
            "false bad argument #1 to '?' (zip file is closed)\n"
            "a.txt:15:deflated:04mar2024:05:06:08.00 noise.bin:200000:stored:02jan2023:03:04:06.00 "
            "dir/:0:stored:31dec2022:23:59:58.00 dir/lines.txt:108894:deflated:07jun2021:08:09:10.00 "
            "empty:0:stored:29feb2020:00:00:00.00\n"
            "a.txt:15:deflated:04mar2024:05:06:08.00 noise.bin:200000:stored:02jan2023:03:04:06.00 "
            "dir/:0:stored:31dec2022:23:59:58.00 dir/lines.txt:108894:deflated:07jun2021:08:09:10.00 "
            "empty:0:stored:29feb2020:00:00:00.00\n");
  EXPECT_NE(sh("unzip -t t.zip").find("No errors detected in compressed data of t.zip."), std::string::npos);
  /* Names in order, methods, and the DOS times (two-second steps). */
  std::string listing = sh("zipinfo -T t.zip | awk 'NF == 8 && /^[-d]/ { print $6, $7, $8 }'");
  EXPECT_EQ(listing,
            "defN 20240304.050608 a.txt\n"
            "stor 20230102.030406 noise.bin\n"
            "stor 20221231.235958 dir/\n"
            "defN 20210607.080910 dir/lines.txt\n"
            "stor 20200229.000000 empty\n");
  EXPECT_NE(sh("zipinfo -T t.zip | grep '^-rw-r--r--.*a.txt$'"), "");
  EXPECT_NE(sh("zipinfo -T t.zip | grep '^drwxr-xr-x.*dir/$'"), "");
  std::string verbose = sh("zipinfo -v t.zip");
  EXPECT_NE(verbose.find("first entry"), std::string::npos);
  EXPECT_NE(verbose.find("added"), std::string::npos);
  // The script compared lengths only; here the bytes themselves are compared, as unzip unpacks
  // them.
  EXPECT_EQ(sh("unzip -p t.zip a.txt"), "hello, archive\n");
  EXPECT_EQ(sh("unzip -p t.zip noise.bin"), get("src/noise.bin"));
  EXPECT_EQ(sh("unzip -p t.zip dir/lines.txt"), get("src/sub/lines.txt"));
}

TEST_F(ZipWriter, SeventyThousandEntriesGetZip64EndRecords) {
  // The plain end record counts entries in 16 bits, at most 65535, so 70000 needs the zip64
  // records. Looking up e65537 reaches an entry past that limit by name, and its data must be its
  // own number. Odd entries are deflated and even ones stored, so both methods run through the
  // whole archive.
  vektest::run_result r = run(R"(
local w = assert(vekzip.open('many.zip'))
for i = 1, 70000 do
  assert(w:open('e' .. i, {method = i % 2 == 0 and 'stored' or 'deflated'}))
  assert(w:write(tostring(i)))
end
assert(w:close())
local n, last = 0
local z = assert(vekunzip.open('many.zip'))
for e in z:entries() do n = n + 1 last = tostring(e) .. '=' .. z:read() end
z:close()
local d = assert(vekunzip.opendir('many.zip'))
local m = 0
for e in d:readdir() do m = m + 1 end
local e = assert(d:entry('e65537'))
assert(e:open())
print(n, last, m, d:read())
d:close()
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "70000 e70000=70000 70000 65537\n");
  EXPECT_NE(sh("unzip -l many.zip | tail -1").find("70000 files"), std::string::npos);
  EXPECT_NE(sh("unzip -tq many.zip").find("No errors detected"), std::string::npos);
}

TEST_F(ZipWriter, RefusesWhatCannotBeWrittenAndKeepsTheArchiveSound) {
  put("in.txt", "abc");
  struct refusal {
    std::string lua;       /* with the writer w open */
    std::string printed;
  };
  // Cases with pcall are option errors, which raise; the others return nil and a message. The
  // numeric options are tried at their edges, such as 2^32 for crc, the first value that does not
  // fit in 32 bits. gsub also returns its count of replacements, hence the 1 after the NUL
  // message. The overlong names and comments are cut to the message's tail, since the message
  // repeats the 70000-byte name.
  const std::vector<refusal> cases = {
      {"print(w:write('x'))", "nil No zip entry was started: open one before writing data.\n"},
      {"print(pcall(w.open, w, 'x', {method = 'STORED'}))",
       "false unknown compression method: STORED\n"},
      {"print(pcall(w.open, w, 'x', {version = 'zip32'}))", "false unknown zip file format: zip32\n"},
      {"print(pcall(w.open, w, 'x', {size = -1}))",
       "false the option size must be a whole number from 0 below 18446744073709551616, got -1\n"},
      {"print(pcall(w.open, w, 'x', {packed = 1.5}))",
       "false the option packed must be a whole number from 0 below 18446744073709551616, got 1.5\n"},
      {"print(pcall(w.open, w, 'x', {crc = 2^32}))",
       "false the option crc must be a whole number from 0 below 4294967296, got 4294967296\n"},
      {"print(w:open('/abs'))", "nil The zip entry /abs is not written: the name is refused: it begins with a separator.\n"},
      {"print(w:open('a/../../x'))",
       "nil The zip entry a/../../x is not written: the name is refused: it climbs out of its folder with ...\n"},
      {"print(w:open('C:x'))", "nil The zip entry C:x is not written: the name is refused: it begins with a drive letter.\n"},
      {"print(w:open(''))", "nil The zip entry  is not written: the name is refused: it is empty.\n"},
      {"print((select(2, w:open('a\\0b'))):gsub('%z', '0'))",
       "The zip entry a0b is not written: the name is refused: it holds a NUL byte. 1\n"},
      {"print(select(2, w:open(string.rep('n', 70000))):sub(-40))", "n: the name is longer than 65,535 bytes.\n"},
      {"print(select(2, w:open('c', {comment = string.rep('c', 70000)})):sub(-43))",
       "n: the comment is longer than 65,535 bytes.\n"},
      {"print(w:add('missing.txt', 'missing.txt'))", "nil The file or member "},
      {"local e = w:open('sized', {size = 5}) w:write('abc') print(e:close())",
       "nil The zip entry sized fails its check: the size given is 5, and the data's is 3.\n"},
      {"local e = w:open('crc', {crc = 1, method = 'stored'}) w:write('abc') print(e:close())",
       "nil The zip entry crc fails its check: the CRC given is 00000001, and the data's is 352441c2.\n"},
      {"print(w:add('in.txt', 'added', {packed = 99}))",
       "nil The zip entry added fails its check: the packed size given is 99, and the data's is 5.\n"},
      {"local e = w:open('closed') assert(e:close()) print(w:write('late'))",
       "nil No zip entry was started: open one before writing data.\n"},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.lua);
    std::filesystem::remove(out() / "t.zip");
    // The same writer goes on to write good.txt after the refusal, so a refused entry must leave
    // it usable and the archive complete.
    vektest::run_result r = run("local w = assert(vekzip.open('t.zip'))\n" + c.lua +
                                "\nassert(w:open('good.txt')) assert(w:write('good')) assert(w:close())\n");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // Compares the beginning only, so a case may give part of a message, as the missing file does.
    EXPECT_EQ(r.out.substr(0, c.printed.size()), c.printed);
    /* The refused entry is not in the archive; what was written is sound. */
    EXPECT_NE(sh("unzip -t t.zip").find("No errors detected"), std::string::npos);
    std::string names = sh("zipinfo -1 t.zip");
    // An entry that fails its check on closing, such as sized, must be gone although its data was
    // already written. Just the case that closes an entry successfully leaves a second name.
    EXPECT_TRUE(names == "good.txt\n" || names == "closed\ngood.txt\n") << names;
  }
}

TEST_F(ZipWriter, ClosingAStaleEntryLeavesTheCurrentOneWriting) {
  // Opening two has already ended one, so one:close() returns true without touching two, and a
  // second close raises. The text more must therefore land in two, giving xyzmore. An entry still
  // gives its name after it is closed.
  vektest::run_result r = run(R"(
local w = assert(vekzip.open('t.zip'))
local one = assert(w:open('one'))
assert(w:write('abc'))
local two = assert(w:open('two'))
assert(w:write('xyz'))
print(one:close(), pcall(one.close, one))
assert(w:write('more'))
print(two:close(), tostring(one), tostring(two))
assert(w:close())
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "true false bad argument #1 to '?' (zip entry is closed)\ntrue one two\n");
  EXPECT_EQ(sh("unzip -p t.zip one"), "abc");
  EXPECT_EQ(sh("unzip -p t.zip two"), "xyzmore");
}

TEST_F(ZipWriter, OutputThatCannotBePositionedOrLiesOutsideIsRefused) {
  // Nothing reads from this pipe, so an opening that waits for a reader would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((out() / "pipe.zip").c_str(), 0600), 0);
  std::filesystem::create_directories(out() / "folder");
  vektest::run_result r = run(R"(
print(vekzip.open('pipe.zip'))
print(vekzip.open('/tmp/elsewhere.zip'))
print(vekzip.open('folder'))
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The message holds the full path, which differs with the session folder, so the comparison
  // starts at the last slash.
  EXPECT_NE(r.out.find("/pipe.zip cannot be positioned, which a zip archive being written needs."),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nil The path /tmp/elsewhere.zip lies outside the folders of this session."),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/folder could not be opened: Is a directory."), std::string::npos) << r.out;
  // The refusal must come before the file is created. The path is fixed and outside the session
  // folder, so a file already there would also fail this.
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere.zip"));
}

}  // namespace
