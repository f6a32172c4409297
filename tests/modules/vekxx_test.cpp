/*
 * vekxx through vekhost run: records to the bytes on disk and back, the
 * letters of the opens, information against stat, listings against find,
 * members, tree removal with links, and the path functions.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;

using vektest::read_file;

// Collects the standard output of a shell command in blocks until fread returns 0. If the command
// can't be started the result is empty, and its exit status is not reported, so a caller must
// compare the text itself.
std::string command_output(const std::string &command) {
  std::string out;
  if (std::FILE *p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Gives each test a temporary folder of its own. Scripts run through vekhost, and the tests judge
// them by their printed output, the exit status and the files left on disk.
class Vekxx : public ::testing::Test {
 protected:
  Vekxx() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/vek-xx-XXXXXX";
    root = mkdtemp(name);
    fs::create_directories(root / "out");
  }
  // remove_all deletes symbolic links themselves and not what they point to, so the links made by
  // the tests lead to no deletions elsewhere.
  ~Vekxx() override { fs::remove_all(root); }

  /* Runs the script text with the output folder root/out. */
  vektest::run_result run(const std::string &script, std::vector<std::string> extra = {}) {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before vekhost reads it. A second run in the same test overwrites it.
    std::ofstream(root / "t.lua") << script;
    std::vector<std::string> args{"run", "--out", (root / "out").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The script path comes last, after the extra options. The script lies beside the out folder
    // and not in it, so it doesn't show up among the output files.
    args.push_back((root / "t.lua").string());
    return vektest::run_vekhost(args);
  }

  // Holds the out folder, the script t.lua and whatever a test puts beside them, outside the
  // output folder.
  fs::path root;
};

TEST_F(Vekxx, RecordFormatsToTheBytesOnDiskAndBack) {
  struct layout {
    std::string recfm;
    int lrecl;
    std::string writes;   /* Lua: calls of w:write */
    std::string on_disk;
    std::string read_back;   /* what the read loop prints */
  };
  // With f and length 8, 'abc' is filled with blanks and the ten digits are cut to 01234567; fb
  // fills with zero bytes, so those strings need an explicit length. In f+ the control character
  // is extra: length 3 makes records of 4 bytes. In p, the controls P and = are written as given
  // but read back as a blank. In b nothing is added between writes, so both come back as one
  // piece.
  const std::vector<layout> cases = {
      {"n", 0, "w:write('ab') w:write('') w:write('c')", "ab\n\nc\n", "[ab][][c]"},
      {"v", 0, "w:write('x')", "x\n", "[x]"},
      {"f", 8, "w:write('abc') w:write('0123456789') w:write('exactly8')",
       "abc     01234567exactly8", "[abc     ][01234567][exactly8]"},
      {"fb", 4, "w:write('ab')", std::string("ab\0\0", 4), std::string("[ab\0\0]", 6)},
      {"f+", 3, "w:write('abc', '1') w:write('d', '+')", "1abc+d  ", "[abc|1][d  |+]"},
      {"p", 0, "w:write('a', '0') w:write('b', 'P') w:write('c', '=') w:write('d')",
       "0a\nPb\n=c\n d\n", "[a|0][b| ][c| ][d| ]"},
      {"b", 0, "w:write('a\\n') w:write('b')", "a\nb", "[a\nb]"},
  };
  for (const layout &c : cases) {
    SCOPED_TRACE(c.recfm);
    // The writer must be closed before the file is opened for reading, so that all its records are
    // on disk. The control character is printed after a bar only where read returns one.
    const std::string script =
        "local f = vekxx.assign('rec.dat', 'REC')\n"
        "local w = assert(f:open('w', '" + c.recfm + "', " + std::to_string(c.lrecl) + "))\n" +
        c.writes + "\nw:close()\n"
        "local r = assert(f:open('r', '" + c.recfm + "', " + std::to_string(c.lrecl) + "))\n"
        "local out = {}\n"
        "while true do\n"
        "  local s, cc = r:read()\n"
        "  if not s then break end\n"
        "  out[#out + 1] = '[' .. s .. (cc and '|' .. cc or '') .. ']'\n"
        "end\n"
        "io_write = table.concat(out)\nprint(io_write)\n";
    vektest::run_result r = run(script);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    // The bytes are read without the module; otherwise a mistake made alike in writing and reading
    // would cancel itself out.
    EXPECT_EQ(read_file(root / "out" / "rec.dat"), c.on_disk);
    EXPECT_EQ(r.out, c.read_back + "\n");
  }
}

TEST_F(Vekxx, LettersOfTheOpens) {
  std::ofstream(root / "out" / "a.txt") << "a\n";
  // Unknown letters raise an error, so the opens go through pcall and print either the resulting
  // mode or format, or the message. When both r and y follow f, the later one wins: fry gives fy
  // and fyr gives fr. The length 4 is there for the fixed formats, which need 1 or more. The last
  // line closes a handle that is closed already, which also raises.
  const std::string script = R"(
local f = vekxx.assign('a.txt')
local h = f:open()
local i = h:info()
print(i.mode, i.recfm, i.datalen)
h:close()
for _, m in ipairs{'W+', 'rx', '', 'x'} do
  local ok, e = pcall(f.open, f, m)
  print(m, ok and (e:info().mode) or e)
  if ok then e:close() end
end
for _, r in ipairs{'fr', 'fy', 'fry', 'fyr', 'fb', 'q'} do
  local ok, e = pcall(f.open, f, 'a', r, 4)
  print(r, ok and e:info().recfm or e)
  if ok then e:close() end
end
print(pcall(f.open, f, 'r', ''))
print(pcall(h.close, h))
)";
  vektest::run_result r = run(script);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "r-o d- 65536\n"
            "W+ w+o\n"
            "rx in function 'open': unknown mode specifier 'x'\n"
            " in function 'open': no mode specifier\n"
            "x in function 'open': unknown mode specifier 'x'\n"
            "fr fr\n"
            "fy fy\n"
            "fry fy\n"
            "fyr fr\n"
            "fb fb\n"
            "q in function 'open': unknown format specifier 'q'\n"
            "false in function 'open': no format specifier\n"
            "false file not open\n");
}

TEST_F(Vekxx, InfoAgreesWithStatAndTheListingWithFind) {
  // This folder lies outside the output folder; the script reaches it through the filerefs named
  // on the command line.
  const fs::path data = root / "data";
  fs::create_directories(data / "sub");
  std::ofstream(data / "b.txt") << "12345";
  std::ofstream(data / "a.bin") << std::string(1000, 'x');
  // The target is relative to the link's own folder. A link's own size is the length of its
  // target, here 5 for "b.txt", which equals the 5 bytes in the file; changing either the name or
  // the content changes that.
  fs::create_symlink("b.txt", data / "c.link");
  // The module gives a link the type 'file', so the script recognises it by its name and prints l,
  // the letter that find uses.
  const std::string script = R"(
local d = assert(vekxx.new('DATA'):opendir())
for e in d:read() do
  local t = e.type == 'file' and (e.name:match('link') and 'l' or 'f') or 'd'
  print(e.name .. ' ' .. (t == 'd' and 'dir' or string.format('%d', e.filesize)) .. ' ' .. t, #e.last_modified, e.devtype)
end
print(d:close(), d:close(), tostring(d))
local i = vekxx.new('B'):info()
print(i.filesize, i.last_modified_dt, i.path)
)";
  vektest::run_result r =
      run(script, {"--fileref", "DATA=" + data.string(), "--fileref", "B=" + (data / "b.txt").string()});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  std::string expected;
  // Prints name, size and type letter for each entry directly in the folder. The sort matters
  // because the listing is compared in order.
  std::istringstream found(
      command_output("find " + data.string() + " -mindepth 1 -maxdepth 1 -printf '%f %s %y\\n' | sort"));
  for (std::string line; std::getline(found, line);) {
    // The size of a folder depends on the file system, so both sides print the word dir instead:
    // "sub 4096 d" becomes "sub dir d".
    if (line.ends_with(" d")) line = line.substr(0, line.find(' ')) + " dir d";
    // 21 is the length of the modification time's text; its value is not compared.
    expected += line + " 21 DISK\n";
  }
  std::istringstream lines(r.out);
  std::string listing;
  // One line for each of a.bin, b.txt, c.link and sub. The stream then stands at the line about
  // closing, which is read below.
  for (int i = 0; i < 4; ++i) {
    std::string line;
    std::getline(lines, line);
    listing += line + "\n";
  }
  EXPECT_EQ(listing, expected);
  std::string rest((std::istreambuf_iterator<char>(lines)), {});
  struct stat st;
  ASSERT_EQ(::stat((data / "b.txt").c_str(), &st), 0);
  // Closing a directory twice gives true both times, unlike a file handle, where the second close
  // raises an error.
  EXPECT_EQ(rest.substr(0, rest.find('\n')), "true true (closed/deassigned) (directory)");
  std::string info = rest.substr(rest.find('\n') + 1);
  EXPECT_TRUE(info.starts_with(std::to_string(st.st_size) + " ")) << info;
  // The path is made canonical because the temporary folder may itself be reached through a link.
  // The time in the middle of the line is left unchecked.
  EXPECT_NE(info.find(" " + fs::canonical(data / "b.txt").string() + "\n"), std::string::npos)
      << info;
}

TEST_F(Vekxx, MembersOutliveTheirDirectoryObjectAndRefuseBadNames) {
  fs::create_directories(root / "out" / "lib");
  std::ofstream(root / "out" / "lib" / "m") << "member\n";
  // Setting d to nil and collecting twice makes sure that the directory object is finalized and
  // freed before its member is read. The raw string leaves the backslashes to Lua, so the last two
  // names hold one real backslash and, after the empty name, one zero byte.
  const std::string script = R"(
local d = vekxx.assign('lib'):opendir()
local m = assert(d:open('m'))
d = nil
collectgarbage() collectgarbage()
print(m:read(), tostring(m))
print(m:close())
local d2 = vekxx.assign('lib'):opendir()
print(d2:has('m'), d2:has('zz'))
for _, n in ipairs{'../x', 'a/b', 'a\\b', '..', '', 'a\0b'} do
  print(d2:open(n, 'w'))
end
local w = assert(d2:open('new', 'w'))
print(w:write('x'), w:close())
)";
  vektest::run_result r = run(script);
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.starts_with("member #VK00001 (file)\ntrue\ntrue false\n")) << r.out;
  size_t refused = 0;
  // Moving one past each match lets the search go on to the next; the six bad names must give six
  // refusals.
  for (size_t at = 0; (at = r.out.find("nil The name", at)) != std::string::npos; ++at) ++refused;
  EXPECT_EQ(refused, 6u) << r.out;
  EXPECT_EQ(read_file(root / "out" / "lib" / "new"), "x\n");
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(root / "out" / "lib")) names.push_back(e.path().filename());
  // Only m and new may be there, so no refused name left a file in this folder.
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(Vekxx, TreesAreRemovedWithoutFollowingLinks) {
  const fs::path out = root / "out";
  fs::create_directories(out / "tree" / "a" / "b" / "empty");
  fs::create_directories(out / "sibling");
  fs::create_directories(root / "outside");
  std::ofstream(out / "tree" / "a" / "b" / "f.txt") << "f";
  std::ofstream(out / "sibling" / "keep.txt") << "keep";
  std::ofstream(root / "outside" / "keep.txt") << "keep";
  // Three links leave the tree: one to a folder within the output folder, one to a folder outside
  // it and one to a file. Removing the tree must remove the links and spare their targets.
  fs::create_directory_symlink(out / "sibling", out / "tree" / "link");
  fs::create_directory_symlink(root / "outside", out / "tree" / "a" / "away");
  fs::create_symlink(out / "sibling" / "keep.txt", out / "tree" / "file.link");
  // The order counts. The link is tried while it still exists and is refused as not being a
  // directory. Then the tree goes, and sibling must have survived for the last line to create sub
  // in it. There the calls run from left to right: mkdir, then rmdir with the contents, then
  // exists.
  const std::string script = R"(
print(vekxx.rmdir('tree/link'))
print(vekxx.rmdir('tree'))
print(vekxx.rmdir('/'), vekxx.rmdir('..'))
print(vekxx.rmdir('sibling/keep.txt'))
local f = vekxx.assign('sibling')
print(vekxx.mkdir('sub', 'sibling'), f:rmdir(), f:exists())
)";
  vektest::run_result r = run(script);
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(out / "tree"));
  // read_file gives an empty text for a file that is gone.
  EXPECT_EQ(read_file(out / "sibling" / "keep.txt"), "");   /* removed by the last line */
  EXPECT_EQ(read_file(root / "outside" / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(out / "sibling"));
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "nil The path is not a directory.");
  std::getline(lines, line);
  EXPECT_EQ(line, "true");
  std::getline(lines, line);
  // Lua keeps just the first value of a call that is not last in a list, so the message for '/' is
  // dropped and only the one for '..' is printed.
  EXPECT_EQ(line.find("nil nil The folder "), 0u) << line;
  std::getline(lines, line);
  EXPECT_EQ(line, "nil The path is not a directory.");
  std::getline(lines, line);
  EXPECT_TRUE(line.ends_with("/sibling/sub true false")) << line;
}

TEST_F(Vekxx, DeepTreesAreRemovedToo) {
  fs::path p = root / "out" / "deep";
  /* 300 levels, made one below the other */
  fs::create_directories(p);
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY);
  // Each level is made relative to the descriptor of the one above, which is closed once the next
  // is open, so at most two are open at a time. The finished path is 600 bytes longer than that of
  // the top folder.
  for (int i = 0; i < 300 && fd >= 0; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0777), 0);
    int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  // The loop also ends early when a level can't be opened; this catches that before a shallower
  // tree is tested.
  ASSERT_GE(fd, 0);
  ::close(fd);
  vektest::run_result r = run("print(vekxx.rmdir('deep'))");
  EXPECT_EQ(r.out, "true\n") << r.err;
  EXPECT_FALSE(fs::exists(p));
}

TEST_F(Vekxx, PathFunctions) {
  std::ofstream(root / "out" / "a.txt") << "a";
  std::ofstream(root / "out" / "b.txt") << "b";
  // The renames form a chain: a.txt can't replace b.txt, becomes c.txt, and c.txt can't leave the
  // output folder. So c.txt is still there for the first delete, and the second finds nothing.
  // Making the same folder twice gives the same path both times.
  const std::string script = R"(
print(vekxx.split('x/y/z.txt'))
print(vekxx.split('z.txt'))
print(vekxx.join('x/y', 'z.txt'), vekxx.join('', 'z'))
print(vekxx.split(string.rep('a', 300)))
print(vekxx.rename('a.txt', 'b.txt'))
print(vekxx.rename('a.txt', 'c.txt'))
print(vekxx.rename('c.txt', '/tmp/escaped.txt'))
local m1 = vekxx.mkdir('made')
local m2 = vekxx.mkdir('made')
print(m1 == m2, m1:match('/made$') ~= nil)
print(vekxx.mkdir('a/b'), vekxx.mkdir('..'))
print(vekxx.delete('c.txt'), vekxx.delete('c.txt'))
)";
  vektest::run_result r = run(script);
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  // Each print gives one line, so the indexes below are the positions of the prints; the test must
  // stop here if one is absent.
  ASSERT_EQ(got.size(), 10u) << r.out;
  EXPECT_EQ(got[0], "x/y z.txt");
  // A path without a folder gives an empty first part, which leaves the leading blank.
  EXPECT_EQ(got[1], " z.txt");
  EXPECT_EQ(got[2], "x/y/z.txt z");
  EXPECT_NE(got[3].find("path too long"), std::string::npos) << got[3];
  EXPECT_EQ(got[4].find("nil The path"), 0u) << got[4];
  EXPECT_NE(got[4].find("exists already"), std::string::npos) << got[4];
  EXPECT_EQ(got[5], "true");
  EXPECT_EQ(got[6].find("nil The path /tmp/escaped.txt lies outside"), 0u) << got[6];
  EXPECT_EQ(got[7], "true true");
  // a.txt held "a", so this content proves that the refused rename did not replace the file.
  EXPECT_EQ(read_file(root / "out" / "b.txt"), "b");
  EXPECT_EQ(got[9], "true false");
  EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
}

}  // namespace

namespace {

TEST_F(Vekxx, FilerefObjectsListsNotesAndRefusedOpens) {
  const fs::path out = root / "out";
  // The list fileref below reads both files as one: the records 1, 2 and 3 are joined to 123.
  std::ofstream(out / "a.txt") << "1\n2\n";
  std::ofstream(out / "b.txt") << "3\n";
  // The delimiter lua is needed because the script itself contains a parenthesis followed by a
  // quote, which would end a plain raw string. The do blocks drop their objects before the
  // collection: GONE loses its assignment with the object that made it, while KEPT outlives an
  // object that merely refers to it.
  vektest::run_result r = run(R"lua(
local kept = vekxx.assign('a.txt', 'KEPT')
do local w = vekxx.new('KEPT') end
do local g = vekxx.assign('b.txt', 'GONE') end
collectgarbage() collectgarbage()
print(vekxx.assigned('KEPT'), vekxx.assigned('GONE'), vekxx.assigned('kept'))
local long = vekxx.assign('a.txt', 'LONGNAME99')
print(tostring(long), long:deassign(), tostring(long), long:deassign())
local t = vekxx.assign(nil, nil, 'temp')
print(t:exists(), tostring(t):match('^#VK') ~= nil)
local l = assert(vekxx.assignl("('a.txt', \"b.txt\")"))
local h = l:open()
for line in h:lines() do io_line = (io_line or '') .. line end
print(io_line, (select(2, l:open('w'))))
h:close()
print(vekxx.assignl('(a.txt)'))
local f = vekxx.assign('fixed.dat')
print(f:open('w', 'f', 0))
print(f:open('w', 'f', -3))
print(f:exists())
local n = assert(kept:open())
print(n:read(), n:note() ~= nil)
local mark = n:note()
print(n:read(), n:point(mark), n:read(), n:read())
print(n:path() == kept:info().path, n:flush())
n:close()
print(pcall(n.note, n))
)lua");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // LONGNAME99 is cut to eight characters. The list is #VK00002 because the temporary fileref took
  // the first generated name. The refused lengths 0 and -3 leave no file behind, so exists gives
  // false. The mark is noted after record 1, so returning to it reads record 2 again, and the next
  // read gives nil at the end.
  EXPECT_EQ(r.out,
            "true false true\n"
            "LONGNAME (fileref) true (closed/deassigned) (fileref) true\n"
            "false true\n"
            "123 The list fileref #VK00002 is read as a whole; it cannot be written.\n"
            "nil The list (a.txt) is not a list of quoted paths in parentheses, such as ('a' \"b\").\n"
            "nil The file " + fs::canonical(out).string() +
                "/fixed.dat cannot be opened with fixed records of length 0; the length must be 1 or more.\n"
            "nil The file " + fs::canonical(out).string() +
                "/fixed.dat cannot be opened with fixed records of length -3; the length must be 1 or more.\n"
            "false\n"
            "1 true\n"
            "2 true 2 nil\n"
            "true true\n"
            "false file not open\n");
}

}  // namespace
