/*
 * The output folder's files: names that would leave the folder are
 * refused, a file named twice is never cut, and writers of one file keep
 * their order.
 */
#include <unistd.h>

#include "hostkernel/classes/output_files.h"
#include "hostkernel/classes/output_layer.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

using outtest::OutputTest;

class OutputFiles : public OutputTest {
 protected:
  /* Links inside the output folder that lead out of it. */
  void link_outside() {
    { std::ofstream(outside / "far.txt") << "outside"; }
    // ASSERT_EQ leaves the function with a plain return, so this helper has to return void.
    ASSERT_EQ(symlink(outside.path().c_str(), (out / "up").c_str()), 0);
    ASSERT_EQ(symlink((outside / "far.txt").c_str(), (out / "far.txt").c_str()), 0);
  }

  outtest::temp_folder outside;
  // Built from the folder of the base class, which is constructed before the members of this one.
  hk::output_files files{out.path()};
};

TEST_F(OutputFiles, RefusesNamesThatLeaveTheFolder) {
  link_outside();
  // An absolute name is refused even when it points into the folder, and "sub/.." and "sub/"
  // because they name no file in it. The name with a zero byte is built with its length, as a C
  // string would stop at "a".
  const std::string refused[] = {
      "",
      "/etc/passwd",
      out / "inside-but-absolute.txt",
      "..",
      "../escape.txt",
      "sub/../../escape.txt",
      "sub/..",
      "sub/",
      std::string("a\0b", 3),
      "up/escape.txt",      /* a link to a folder outside */
      "far.txt",            /* a link to a file outside */
  };
  for (const std::string &name : refused) {
    // Starts with a text so that finding it empty proves that resolve cleared it; a caller that
    // ignores the status is then left without a path.
    std::string path = "unchanged";
    vek::status_t status = files.resolve(name, &path);
    EXPECT_EQ(status, hk::status_output_path_refused) << "'" << name << "'";
    EXPECT_TRUE(path.empty()) << "'" << name << "'";
    s.inserts().clear();
  }
  EXPECT_EQ(outtest::read_file(outside / "far.txt"), "outside");
}

TEST_F(OutputFiles, RefusalNamesTheFileInItsMessage) {
  std::string path;
  vek::status_t status = files.resolve("../x.csv", &path);
  std::string message = status_message(status);
  EXPECT_NE(message.find("ERROR:"), std::string::npos) << message;
  EXPECT_NE(message.find("'../x.csv'"), std::string::npos) << message;
}

TEST_F(OutputFiles, AcceptsNamesInsideTheFolder) {
  const std::pair<const char *, const char *> accepted[] = {
      {"a.txt", "a.txt"},
      {"./b.txt", "b.txt"},
      {"sub/dir/c.txt", "sub/dir/c.txt"},
      {"sub//d.txt", "sub/d.txt"},
      {"sub/./e.txt", "sub/e.txt"},
  };
  // The temporary folder may itself be reached through a link. resolve gives back a path with
  // links and dots worked out, so the expected folder is put into the same form before the two are
  // compared.
  std::string folder = std::filesystem::weakly_canonical(out.path()).string();
  for (const auto &[name, where] : accepted) {
    std::string path;
    EXPECT_EQ(files.resolve(name, &path), vek::status_ok) << name;
    EXPECT_EQ(path, folder + "/" + where) << name;
  }
}

TEST_F(OutputFiles, WritesMakeTheFoldersAFileNeeds) {
  std::string path;
  ASSERT_EQ(files.resolve("deep/er/table.csv", &path), vek::status_ok);
  auto f = files.file(path, "deep/er/table.csv");
  // Resolving a name and taking its file leave the disk alone; the folders "deep" and "deep/er"
  // appear with the first write.
  EXPECT_FALSE(outtest::exists(out / "deep")) << "nothing is made before the first write";
  ASSERT_EQ(f->write("a,b\n", 4), vek::status_ok);
  // Written text may still be held in memory, so it is flushed before the file is read back.
  f->flush();
  EXPECT_EQ(outtest::read_file(out / "deep/er/table.csv"), "a,b\n");
}

TEST_F(OutputFiles, ADanglingLinkIsNotFollowedOutOfTheFolder) {
  outtest::temp_folder outside;
  std::string target = outside / "made-outside.txt";
  ASSERT_EQ(symlink(target.c_str(), (out / "dangling.txt").c_str()), 0);
  std::string path;
  vek::status_t status = files.resolve("dangling.txt", &path);
  // Either outcome is accepted: resolve refuses the name, or it accepts it and the write then
  // fails. In both cases the link's target must not come into being, which is checked last.
  if (status == vek::status_ok) {
    auto f = files.file(path, "dangling.txt");
    EXPECT_EQ(f->write("x", 1), hk::status_output_write_failed);
  }
  EXPECT_FALSE(outtest::exists(target));
}

TEST_F(OutputFiles, AFileOpenedAgainIsAppendedToNotCut) {
  std::string path;
  ASSERT_EQ(files.resolve("t1.csv", &path), vek::status_ok);
  {
    auto first = files.file(path, "t1.csv");
    ASSERT_EQ(first->write("one\n", 4), vek::status_ok);
  } /* closed when the last holder lets go */
  // No holder is left at this point, so the file is opened anew. The files object has to remember
  // that it wrote to this path before; without that, this would count as a first write and "one"
  // would be lost.
  auto again = files.file(path, "t1.csv");
  ASSERT_EQ(again->write("two\n", 4), vek::status_ok);
  // Closing is not final: the next write opens the file again and goes on at its end.
  again->close();
  ASSERT_EQ(again->write("three\n", 6), vek::status_ok);
  again->flush();
  EXPECT_EQ(outtest::read_file(out / "t1.csv"), "one\ntwo\nthree\n");
}

// The other side of the rule above: text from before this files object's first write is dropped,
// and only what it wrote itself is kept. "new" is shorter than "stale text", so a write over the
// old bytes without emptying the file would leave a tail.
TEST_F(OutputFiles, AFileThatExistedBeforeIsEmptiedOnItsFirstWrite) {
  { std::ofstream(out / "old.txt") << "stale text"; }
  std::string path;
  ASSERT_EQ(files.resolve("old.txt", &path), vek::status_ok);
  auto f = files.file(path, "old.txt");
  ASSERT_EQ(f->write("new", 3), vek::status_ok);
  f->flush();
  EXPECT_EQ(outtest::read_file(out / "old.txt"), "new");
}

TEST_F(OutputFiles, HoldersOfOneFileShareItAndKeepTheirOrder) {
  std::string a, b;
  ASSERT_EQ(files.resolve("shared.txt", &a), vek::status_ok);
  ASSERT_EQ(files.resolve("./shared.txt", &b), vek::status_ok);
  auto first = files.file(a, "shared.txt");
  auto second = files.file(b, "./shared.txt");
  // Both spellings resolve to one path, and the path decides which file object is handed out. Two
  // objects with buffers of their own could put the text on disk as "111222" instead of in the
  // order of the writes.
  EXPECT_EQ(first.get(), second.get());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(first->write("1", 1), vek::status_ok);
    ASSERT_EQ(second->write("2", 1), vek::status_ok);
  }
  files.flush_all();
  EXPECT_EQ(outtest::read_file(out / "shared.txt"), "121212");
}

}  // namespace
