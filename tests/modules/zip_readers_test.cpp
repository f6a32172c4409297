/*
 * vekunzip's two readers over archives that zip makes: every kind of
 * entry read in order and by name, extracted and compared with the files
 * archived, and the information table against zipinfo -v.
 */
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/zip_fixture.h"

namespace {

using vektest::zip_test;

// Reads archives made by zip with both of vekunzip's readers and checks contents, information and
// error messages. The fixture's small tree under src/ is the reference: scripts extract or
// describe the entries, and the C++ side compares the results with the source files or with facts
// parsed from zipinfo -v. Scripts print one line per finding and the output is compared whole or
// line by line, so a changed print in a script needs the matching change in the expected text.
// Archives are reused under the name t.zip, which is removed before zip makes the next one.
class ZipReaders : public zip_test {};

/* Extracts every entry with both readers into x_seq and x_dir, then by
 * name (direct: entry, open, extract) into x_name; prints a line for
 * each failure. */
const char *const extract_all = R"(
local name = ...
local z = assert(vekunzip.open(name))
for e in z:entries() do
  local ok, m = z:extract_entry(e, 'x_seq')
  if not ok then print('seq', tostring(e), m) end
end
assert(z:close())
local d = assert(vekunzip.opendir(name))
local names = {}
for e in d:readdir() do
  names[#names + 1] = tostring(e)
  assert(e:open())
  local ok, m = d:extract_entry(e, 'x_dir')
  if not ok then print('dir', tostring(e), m) end
end
for _, n in ipairs(names) do
  local e = assert(d:entry(n))
  assert(e:open())
  if not e:info().is_directory then
    local ok, m = d:extract(n, 'x_name')
    if not ok then print('name', n, m) end
  end
end
assert(d:close())
print('done')
)";

TEST_F(ZipReaders, ReadEveryKindOfArchiveZipMakesInOrderAndByName) {
  make_tree();
  struct archive {
    std::string label;
    std::string command;       /* run in out(), makes t.zip */
    std::string seq_failures;  /* what the sequential reader cannot read */
    std::vector<std::string> files;   /* archive names, compared with src/NAME */
  };
  // A pipe cannot be rewound, so in the last two cases zip puts sizes and CRC after the data. In
  // the bzip2 case the direct reader must still extract all the files; the sequential one fails on
  // the two listed and reads the others. An empty file list marks the archive whose one entry is
  // named "-".
  const std::vector<archive> cases = {
      {"deflated", "(cd src && zip -q -r ../t.zip .)", "", tree_files()},
      {"stored", "(cd src && zip -q -r -0 ../t.zip .)", "", tree_files()},
      {"bzip2", "(cd src && zip -q -r -Z bzip2 ../t.zip .)",
       "seq noise.bin The zip entry noise.bin cannot be read here: the compression method 12 is not supported.\n"
       "seq sub/lines.txt The zip entry sub/lines.txt cannot be read here: the compression method 12 is not supported.\n",
       tree_files()},
      {"descriptors", "(cd src && zip -q -r - . | cat > ../t.zip)", "", tree_files()},
      {"zip64 stream", "cat src/sub/lines.txt | zip -q - - | cat > t.zip", "", {}},
  };
  for (const archive &c : cases) {
    SCOPED_TRACE(c.label);
    // zip adds to an archive that exists, so entries of the case before would stay in t.zip.
    // Removing it also makes the existence check below speak for this command.
    std::filesystem::remove_all(out() / "t.zip");
    for (const char *d : {"x_seq", "x_dir", "x_name"}) {
      std::filesystem::remove_all(out() / d);
      std::filesystem::create_directories(out() / d);
    }
    sh(c.command);
    ASSERT_TRUE(std::filesystem::exists(out() / "t.zip"));
    // extract_all takes its archive name from "...", so it is wrapped in a function that is called
    // with t.zip.
    vektest::run_result r = run(std::string("local f = function(...) ") + extract_all + " end f('t.zip')");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // An exact comparison: a failure line from the direct or by-name pass breaks it, and a script
    // that stops early lacks "done".
    EXPECT_EQ(r.out, c.seq_failures + "done\n");
    for (const std::string &f : c.files) {
      SCOPED_TRACE(f);
      const std::string want = get("src/" + f);
      EXPECT_EQ(get("x_dir/" + f), want);
      EXPECT_EQ(get("x_name/" + f), want);
      // The failure text doubles as the list of failed files by a plain substring search. A file
      // named lines.txt would count as failed because sub/lines.txt is in the text, so new names
      // must not be part of it by accident.
      if (c.seq_failures.find(f) == std::string::npos) {
        EXPECT_EQ(get("x_seq/" + f), want);
      } else {
        EXPECT_FALSE(std::filesystem::exists(out() / "x_seq" / f));
      }
    }
    if (c.files.empty()) {
      /* The one entry of a stream, named "-". */
      EXPECT_EQ(get("x_seq/-"), get("src/sub/lines.txt"));
      EXPECT_EQ(get("x_dir/-"), get("src/sub/lines.txt"));
    } else {
      // The folder none is empty, so no file's path could have created it; its own entry has to be
      // extracted. x_name is left out because the by-name pass skips folders.
      EXPECT_TRUE(std::filesystem::is_directory(out() / "x_seq/sub/none"));
      EXPECT_TRUE(std::filesystem::is_directory(out() / "x_dir/sub/none"));
    }
    /* Nothing is left half-written beside the files. */
    EXPECT_EQ(sh("find x_seq x_dir x_name -name '*.part*' | wc -l"), "0\n");
  }
}

/* zipinfo -v, entry by entry: name to its facts as the info table gives
 * them. */
std::map<std::string, std::string> zipinfo_facts(const std::string &text) {
  static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  std::map<std::string, std::string> facts;
  std::istringstream in(text);
  std::string line, name, method, crc, packed, size, version, dos, ut;
  // Takes what follows the first colon and its blanks. The line must have a value: with nothing
  // after the colon the search gives npos and substr throws.
  auto value = [&](const std::string &l) { return l.substr(l.find_first_not_of(' ', l.find(':') + 1)); };
  // Turns the fields gathered so far into one fact line, in the order that the Lua side prints.
  // "2026 Dec 29 22:35:35" becomes 29dec2026:22:35:35.00, and the hex CRC 352441c2 becomes
  // 891568578.
  auto flush = [&]() {
    // The first entry's header arrives before there is a name, so there is nothing to store yet.
    if (name.empty()) return;
    std::string when = ut.empty() ? dos : ut;   /* "2026 Dec 29 22:35:35" */
    std::istringstream w(when);
    std::string year, month, day, time;
    w >> year >> month >> day >> time;
    for (char &ch : month) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    (void)months;
    if (day.size() == 1) day = "0" + day;
    facts[name] = method + " " + size + " " + packed + " " + std::to_string(std::stoul(crc, nullptr, 16)) +
                  " " + version + " " + day + month + year + ":" + time + ".00";
    // ut must be emptied, or an entry without that field would take the time of the one before it.
    // The other fields are simply overwritten.
    name.clear();
    ut.clear();
  };
  bool name_next = false;
  while (std::getline(in, line)) {
    if (line.rfind("Central directory entry #", 0) == 0) {
      flush();
      name_next = true;
      continue;
    }
    // The name is the first indented line after the header that has no dashes run, so an archive
    // name containing "----" would be missed.
    if (name_next && line.size() > 2 && line[0] == ' ' && line.find("----") == std::string::npos) {
      name = line.substr(2);
      name_next = false;
    }
    if (line.find("compression method:") != std::string::npos) {
      std::string m = value(line);
      /* The method as a number when it is neither stored nor deflated. */
      method = m == "none (stored)" ? "stored" : m == "deflated" ? "deflated" : m == "bzipped" ? "12" : m;
    }
    if (line.find("minimum software version required to extract:") != std::string::npos)
      version = value(line) == "4.5" ? "zip64" : "deflate";
    if (line.find("32-bit CRC value (hex):") != std::string::npos) crc = value(line);
    // The two leading blanks keep this from matching "uncompressed size:", which contains the same
    // words. The cut at the first blank drops the unit after the number.
    if (line.find("  compressed size:") != std::string::npos) packed = value(line).substr(0, value(line).find(' '));
    if (line.find("uncompressed size:") != std::string::npos) size = value(line).substr(0, value(line).find(' '));
    if (line.find("(DOS date/time):") != std::string::npos) dos = value(line);
    // Of the lines with this label, the one marked local is used. Cutting its last word leaves the
    // same form as the DOS time, so flush can split either.
    if (line.find("(UT extra field modtime):") != std::string::npos && line.find("local") != std::string::npos) {
      ut = value(line);
      ut = ut.substr(0, ut.rfind(' '));
    }
  }
  // No header follows the last entry, so it would be lost without this call.
  flush();
  return facts;
}

TEST_F(ZipReaders, InformationAgreesWithZipinfo) {
  make_tree();
  // Each line has the form name=facts|folder date comment, which the loop below takes apart at the
  // first = and the first |.
  const char *const info_lines = R"(
local function line(e)
  local i = assert(e:info())
  print(tostring(e) .. '=' .. i.method .. ' ' .. i.size .. ' ' .. i.packed .. ' ' .. i.crc .. ' ' ..
        i.version .. ' ' .. i.modified .. '|' .. tostring(i.is_directory) .. ' ' ..
        tostring(i.modified_dt ~= nil) .. ' ' .. tostring(i.comment))
end
local z = assert(vekunzip.open('t.zip'))
for e in z:entries() do
  z:skip(1e12)   -- read through: a descriptor's sizes are known at the end
  line(e)
end
z:close()
local d = assert(vekunzip.opendir('t.zip'))
for e in d:readdir() do line(e) end
d:close()
)";
  const std::vector<std::string> commands = {"(cd src && TZ=UTC zip -q -r ../t.zip .)",
                                             "(cd src && zip -q -r -Z bzip2 ../t.zip .)",
                                             "cat src/a.txt | zip -q - - | cat > t.zip"};
  for (const std::string &command : commands) {
    SCOPED_TRACE(command);
    std::filesystem::remove(out() / "t.zip");
    sh(command);
    std::map<std::string, std::string> want = zipinfo_facts(sh("zipinfo -v t.zip"));
    // With no facts and no printed lines the loop and the count would both agree, so an empty
    // table has to stop the test.
    ASSERT_FALSE(want.empty());
    vektest::run_result r = run(info_lines);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
      ++count;
      ASSERT_NE(line.find('|'), std::string::npos) << line;
      std::string name = line.substr(0, line.find('='));
      // For a.txt the name has 5 characters, so the facts start at 6, after the =, and end just
      // before the |.
      std::string facts = line.substr(name.size() + 1, line.find('|') - name.size() - 1);
      SCOPED_TRACE(name);
      // An unknown name makes want[name] add an empty string, so it fails here and also raises the
      // count expected at the end.
      EXPECT_EQ(facts, want[name]);
      bool folder = !name.empty() && name.back() == '/';
      EXPECT_EQ(line.substr(line.find('|')), std::string(folder ? "|true" : "|false") + " true nil");
    }
    // Both readers print the full list, hence twice the number of entries.
    EXPECT_EQ(count, 2 * want.size());
  }
}

TEST_F(ZipReaders, OpenRefusesWhatIsNoArchiveAndKeepsFilerefsItWasGiven) {
  make_tree();
  sh("(cd src && zip -q -r ../t.zip .)");
  // A fileref assigned by the script must outlive the archive opened through it, so assigned still
  // gives true after z:close(). The record lengths 0, -5, 1e12 and 1 are accepted and must not
  // change what is read.
  vektest::run_result r = run(R"(
for _, opener in ipairs{'open', 'opendir'} do
  print(select(2, vekunzip[opener]('missing.zip')))
  print(select(2, vekunzip[opener]('src')))
  local f = vekxx.assign('t.zip', 'ZIPIN')
  local refs = {}
  local z = assert(vekunzip[opener]('ZIPIN'))
  print(tostring(z):match('[^/]*$'))
  z:close()
  print(vekxx.assigned('ZIPIN'))
  f:deassign()
  refs[1] = vekxx.assign('nothere.zip', 'ZIPNO')
  print(select(2, vekunzip[opener]('ZIPNO')))
  refs[2] = vekxx.assign('src', 'ZIPDIR')
  print(select(2, vekunzip[opener]('ZIPDIR')))
  refs[1]:deassign()
  refs[2]:deassign()
  print(select(2, vekunzip[opener]('a.txt')) ~= nil)
  print(pcall(z.read, z))
end
print(pcall(vekunzip.open, 't.zip', {reclen = 'x'}))
for _, reclen in ipairs{0, -5, 1e12, 1} do
  local z = assert(vekunzip.open('t.zip', {reclen = reclen}))
  local n = 0
  for e in z:entries() do
    while true do local d = z:read(333) if not d then break end n = n + #d end
  end
  z:close()
  print(reclen, n)
end
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // Both openers must give the same text, so it is expected twice. The fileref names are padded to
  // eight characters in the messages.
  std::string per_opener =
      "The zip archive missing.zip does not exist.\n"
      "The zip archive src is not a file.\n"
      "t.zip\n"
      "true\n"
      "The fileref ZIPNO    is assigned, but its file does not exist.\n"
      "The fileref ZIPDIR   is assigned, but it does not name a file.\n"
      "true\n"
      "false bad argument #1 to '?' (zip file is closed)\n";
  // 308900 is the size of the whole tree: 6 for a.txt, 0 for empty, 200000 for noise.bin and
  // 108894 for sub/lines.txt.
  EXPECT_EQ(r.out, per_opener + per_opener +
                       "false record length must be a number, got string\n"
                       "0 308900\n-5 308900\n1000000000000 308900\n1 308900\n");
}

}  // namespace

namespace {

TEST_F(ZipReaders, SkipCountsWhatItPassesAndDroppedObjectsAreFinished) {
  put("src/a.txt", "hello\n");
  sh("(cd src && zip -q ../t.zip a.txt)");
  // On "hello\n", skip(2) passes he, read(2) gives ll, and skip(100) counts just the 2 bytes left;
  // after that read gives nil and skip 0. The writer w is dropped with its entry still open, so
  // dropped.zip becomes readable only if collection finishes both the entry and the archive.
  vektest::run_result r = run(R"(
local z = assert(vekunzip.open('t.zip'))
z:entries()(z)
print(z:skip(2), z:read(2), z:skip(100), z:read(), z:skip())
local d = assert(vekunzip.opendir('t.zip'))
assert(d:entry('a.txt'):open())
print(d:skip(2), d:read(2), d:skip(100), d:read(), d:skip())
-- dropped without close: collection finishes them
local w = assert(vekzip.open('dropped.zip'))
assert(w:open('kept.txt'))
assert(w:write('kept'))
w, z, d = nil, nil, nil
collectgarbage()
print(vekunzip.open('dropped.zip') ~= nil)
)");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "2 ll 2 nil 0\n2 ll 2 nil 0\ntrue\n");
  EXPECT_EQ(sh("unzip -p dropped.zip kept.txt"), "kept");
}

}  // namespace
