/*
 * Graph file names through the html destination and the real print
 * service: counts, cleaned names, the grf extension, an existing graph
 * kept when a render fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/modules/graph_fixture.h"

namespace {

namespace fs = std::filesystem;
using GraphNaming = vektest::graph_session_test;

struct naming_case {
  std::vector<std::string> names;
  std::vector<std::string> files;   /* in order */
  int cleaned;                      /* message 600s */
};

class GraphNames : public vektest::graph_session_test,
                   public ::testing::WithParamInterface<naming_case> {};

TEST_P(GraphNames, EachGraphHasAFileOfItsOwn) {
  const naming_case &c = GetParam();
  void *dest = destination(settings());
  for (const std::string &name : c.names) EXPECT_EQ(output(dest, "bar", name), vek::status_ok) << name;
  std::vector<std::string> files;
  for (const hk::graph_picture &p : hk::graph_destination_pictures(dest))
    files.push_back(fs::path(p.path).filename().string());
  EXPECT_EQ(files, c.files);
  for (const std::string &f : c.files) EXPECT_GT(fs::file_size(root_ / f), 100u) << f;
  EXPECT_EQ(messages(600), c.cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphNames,
    ::testing::Values(
        naming_case{{"Plot", "Plot", "Plot"}, {"Plot.png", "Plot1.png", "Plot2.png"}, 0},
        /* A base name another graph took counts on. */
        naming_case{{"Plot", "Plot", "Plot1"}, {"Plot.png", "Plot1.png", "Plot11.png"}, 0},
        naming_case{{"Plot", "Plot1", "Plot"}, {"Plot.png", "Plot1.png", "Plot2.png"}, 0},
        /* Bytes a file name cannot take become "_": never outside the folder. */
        naming_case{{"sales/2026"}, {"sales_2026.png"}, 1},
        naming_case{{"../up"}, {"___up.png"}, 1},
        naming_case{{"a;b|c$(d)"}, {"a_b_c__d_.png"}, 1},
        naming_case{{"with space-dash_"}, {"with space-dash_.png"}, 0}),
    [](const ::testing::TestParamInfo<naming_case> &info) { return "case" + std::to_string(info.index); });

TEST_F(GraphNaming, TheGrfFlagDrawsAPngUnderItsOwnName) {
  hk::graph_settings g = settings();
  g.grf = true;
  void *dest = destination(g);
  ASSERT_EQ(output(dest, "bar", "Plot"), vek::status_ok);
  EXPECT_TRUE(fs::exists(root_ / "Plot.grf"));
  EXPECT_FALSE(fs::exists(root_ / "Plot.png"));
  EXPECT_EQ(vektest::file_bytes(root_ / "Plot.grf").substr(1, 3), "PNG");
  /* Nothing else is left in the folder. */
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(GraphNaming, AFailedRenderKeepsAnExistingGraphAndLeavesNoNewFile) {
  write("Plot.png", "an earlier graph");
  void *dest = destination(settings());
  EXPECT_TRUE(vek::status_failed(output(dest, "nosuchchart", "Plot")));
  EXPECT_EQ(vektest::file_bytes(root_ / "Plot.png"), "an earlier graph");
  EXPECT_TRUE(vek::status_failed(output(dest, "nosuchchart", "Other")));
  EXPECT_FALSE(fs::exists(root_ / "Other.png"));
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
}

TEST_F(GraphNaming, ANameTooLongForItsBufferIsRefused) {
  void *dest = destination(settings());
  /* Never cut: two cut names would share a file. */
  EXPECT_EQ(output(dest, "bar", std::string(260, 'n')), vek::status_code(0x80122253u));
  /* A name that fits, but not with its folder: the path is refused. */
  EXPECT_TRUE(vek::status_failed(output(dest, "bar", std::string(250, 'n'))));
  EXPECT_EQ(output(dest, "bar", std::string(200, 'n')), vek::status_ok);
  EXPECT_EQ(hk::graph_destination_pictures(dest).size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

}  // namespace
