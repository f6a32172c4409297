/*
 * The CATALOG engine that graph pictures of a catalog place are assigned
 * with: LIB.CAT.NAME.TYPE names cat/name.type in the folder of libref LIB.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "hostkernel/files.h"
#include "tests/modules/graph_fixture.h"

namespace {

namespace fs = std::filesystem;
using GraphCatalog = vektest::graph_session_test;

// Each entry is assigned to the same fileref in turn, so the second accepted entry must replace
// the first: find has to return the path of the entry just assigned. The accepted names differ in
// case, yet both must give a lower-case path, as WORK.GRAPHS.PLOT.PNG gives work/graphs/plot.png.
TEST_F(GraphCatalog, AnEntryIsAFileOfItsLibrefsFolder) {
  fs::create_directories(root_ / "work");
  hk::session_files &files = session_->files();
  ASSERT_EQ(files.assign_libref("WORK    ", (root_ / "work").string(), 0), vek::status_ok);
  struct entry_case {
    const char *entry;
    bool assigned;
    const char *path;   /* below the folder */
  };
  // The refused entries are an unassigned libref, a libref of 12 letters, a name of three parts,
  // and two names whose slash would add a level to the path.
  for (const entry_case &c : {entry_case{"WORK.GRAPHS.PLOT.PNG", true, "work/graphs/plot.png"},
                              entry_case{"work.graphs.plot1.svg", true, "work/graphs/plot1.svg"},
                              entry_case{"NOLIB.GRAPHS.PLOT.PNG", false, nullptr},
                              entry_case{"WORKWORKWORK.GRAPHS.PLOT.PNG", false, nullptr},
                              entry_case{"WORK.GRAPHS.PLOT", false, nullptr},
                              entry_case{"WORK.../x.PNG", false, nullptr},
                              entry_case{"WORK.GR/APHS.PLOT.PNG", false, nullptr}}) {
    char fileref[9] = "ZUBIMGCT";
    vek::status_t status = files.assign(fileref, "CATALOG ", c.entry, false);
    EXPECT_EQ(!vek::status_failed(status), c.assigned) << c.entry;
    if (!c.assigned) continue;
    const hk::fileref_entry *e = files.find("ZUBIMGCT");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path(), (root_ / c.path).string());
    // The test made just the work folder, so graphs below it has to come from the assignment
    // itself.
    EXPECT_TRUE(fs::is_directory(root_ / "work/graphs"));
  }
}

}  // namespace
