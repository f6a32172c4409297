/*
 * vekxc member streams and vekxhl library references through vekhost run:
 * streams read back in several sizes against cmp, short reads, modes,
 * refused names; librefs compared, walked by level and listed.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using vektest::read_file;

class MemberStreams : public ::testing::Test {
 protected:
  MemberStreams() {
    char name[] = "/tmp/vek-xc-XXXXXX";
    root = mkdtemp(name);
    fs::create_directories(root / "out" / "lib");
  }
  ~MemberStreams() override { fs::remove_all(root); }

  vektest::run_result run(const std::string &script) {
    std::ofstream(root / "t.lua") << script;
    return vektest::run_vekhost({"run", "--out", (root / "out").string(), (root / "t.lua").string()});
  }

  fs::path root;
};

TEST_F(MemberStreams, CopiesInEverySizeMatchTheMemberByteForByte) {
  std::string data(100000, '\0');
  std::mt19937 random(7);
  for (char &c : data) c = static_cast<char>(random());
  std::ofstream(root / "out" / "lib" / "source.bin", std::ios::binary) << data;
  for (int size : {1, 7, 100, 4096}) {
    SCOPED_TRACE(size);
    const std::string copy = "copy" + std::to_string(size);
    vektest::run_result r = run(
        "assert(vekxhl.assign('data', 'lib'))\n"
        "local i = assert(vekxc.open('data.source.bin', 'r'))\n"
        "local o = assert(vekxc.open('data." + copy + ".bin', 'w'))\n"
        "local n = 0\n"
        "while true do\n"
        "  local s = i:read(" + std::to_string(size) + ")\n"
        "  if not s then break end\n"
        "  n = n + 1\n"
        "  assert(o:write(s))\n"
        "end\n"
        "print(n, i:note(), tostring(i))\n"
        "i:close() o:close()\n");
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const int reads = (100000 + size - 1) / size;
    EXPECT_EQ(r.out, std::to_string(reads) + " 100000 data.source.BIN\n");
    const std::string cmp = "cmp -s " + (root / "out" / "lib" / "source.bin").string() + " " +
                            (root / "out" / "lib" / (copy + ".bin")).string();
    EXPECT_EQ(std::system(cmp.c_str()), 0);
  }
}

TEST_F(MemberStreams, ReadsModesAndRefusals) {
  std::ofstream(root / "out" / "lib" / "m.txt") << "abcdefghij";
  vektest::run_result r = run(R"lua(
assert(vekxhl.assign('lib', 'lib'))
local s = assert(vekxc.open('lib.m.txt', 'r'))
print(s:read(4), s:read(0), s:note(), s:read(100), s:read(1))
print(s:point(2), s:read(3), s:note())
print(pcall(s.read, s, -1))
print(pcall(s.read, s, 2^31))
print(s:write('x'))
print(s:close(), pcall(s.read, s, 1))
print(pcall(s.close, s))
local u = assert(vekxc.open('lib.m.txt', 'r+'))
u:point(3) u:write('XY') u:close()
local w = assert(vekxc.open('lib.new.txt', 'w+'))
w:write('12345') w:point(1) print(w:read(3)) w:close()
print(vekxc.open('lib.absent', 'r'))
print(vekxc.open('lib.absent', 'r+'))
local p = assert(vekxc.open('lib.plain.txt')) p:write('p') p:close()
for _, name in ipairs{'lib../../x', 'lib.a/b', 'lib.a\\b', 'lib...', 'lib.x.a/b', 'lib.a\0b', 'lib..', '.'} do
  print(vekxc.open(name, 'w'))
end
print(pcall(vekxc.open, 'a.b.c.d'))
print(pcall(vekxc.open, 'x', 'R'))
print(pcall(vekxc.open, 'x', 'r', 5))
print(tostring(assert(vekxc.open('scratchy', 'w'))))
)lua");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "abcd  4 efghij nil\n"
            "2 cde 5\n"
            "false bad argument #2 to '?' (byte count out of range)\n"
            "false bad argument #2 to '?' (byte count out of range)\n"
            "nil The file " + fs::canonical(root / "out" / "lib").string() +
                "/m.txt is not open for writing.\n"
            "true false stream not open\n"
            "false stream not open\n"
            "234\n"
            "nil The file or member LIB.absent does not exist.\n"
            "nil The file or member " + fs::canonical(root / "out" / "lib").string() +
                "/absent does not exist.\n"
            "nil The name ./../x is not a valid member name.\n"
            "nil The name a/b is not a valid member name.\n"
            "nil The name a\\b is not a valid member name.\n"
            "nil The name .. is not a valid member name.\n"
            "nil The name x.A/B is not a valid member name.\n"
            "nil The name a\0b is not a valid member name.\n"s +
            "nil The name . is not a valid member name.\n"
            "nil The name . is not a valid member name.\n"
            "false bad argument #1 to '?' (: invalid filename)\n"
            "false bad argument #2 to '?' (: unknown value in mode string)\n"
            "false bad argument #3 to '?' (table expected, got number)\n"
            ".scratchy\n");
  EXPECT_EQ(read_file(root / "out" / "lib" / "m.txt"), "abcXYfghij");
  EXPECT_EQ(read_file(root / "out" / "lib" / "new.txt"), "12345");
  EXPECT_EQ(read_file(root / "out" / "lib" / "plain.txt"), "p");
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(root / "out" / "lib")) names.push_back(e.path().filename());
  EXPECT_EQ(names.size(), 3u);   /* nothing made by the refused names */
}

TEST_F(MemberStreams, LibrefsCompareWalkAndList) {
  fs::create_directories(root / "out" / "second");
  std::ofstream(root / "out" / "lib" / "m.txt") << "first";
  std::ofstream(root / "out" / "second" / "m.txt") << "second";
  std::ofstream(root / "out" / "second" / "only.txt") << "only";
  vektest::run_result r = run(R"lua(
local one = assert(vekxhl.assign('ONE', 'lib'))
local two = assert(vekxhl.assign('twoNamesLong', './lib/', 'rt'))
local both = assert(vekxhl.assign('both', "('lib', 'second')", 'sX'))
print(tostring(one), tostring(two), one == two, one == both)
local t = two:info()
print(t.libname, t.engine, t.format, t.flags, t.levels)
local b = both:info()
print(b.flags, b.levels)
for level in both:levels() do print(level.libname, (level.physical_name:gsub('.*/', ''))) end
for n in vekxhl.names() do print(n.libname, n.flags) end
local s = vekxc.open('both.m.txt', 'r') print(s:read(10)) s:close()
s = vekxc.open('both.only.txt', 'r') print(s:read(10)) s:close()
print(vekxc.open('twonames.x', 'w'))
print(vekxhl.new('none'))
print(vekxhl.new('ONE') == one)
print(one:deassign(), one:deassign(), one:info())
print(vekxhl.assign('scratch', 'lib'))
print(vekxhl.new('scratch'):deassign())
print(vekxhl.assign('bad name', 'lib'))
print(vekxhl.assign('x', '/etc'))
)lua");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "one (libname) twonames (libname) true false\n"
            "twonames base dir rt nil\n"
            "sc 2\n"
            "both lib\n"
            "both second\n"
            "both sc\n"
            "one \n"
            "scratch \n"
            "twonames rt\n"
            "first\n"
            "only\n"
            "nil The libref TWONAMES is read-only; its member x is not written.\n"
            "nil The libref NONE is not assigned.\n"
            "true\n"
            "true true nil The libref (blank) is not assigned.\n"
            "nil The libref SCRATCH is the session's temporary library; it is neither deassigned "
            "nor reassigned.\n"
            "nil The libref SCRATCH is the session's temporary library; it is neither deassigned "
            "nor reassigned.\n"
            "nil The libref name BAD NAME is not valid: 1 to 8 letters, digits or _, not a digit "
            "first.\n"
            "nil The path /etc lies outside the folders of this session.\n");
}

}  // namespace
