/*
 * How a graph image starts the print service: the exact command line and
 * environment (read back by a recording program), the program's place,
 * and the failures that leave nothing referenced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/launch.h"
#include "hostkernel/json.h"
#include "hostkernel/settings.h"
#include "tests/modules/graph_fixture.h"

namespace {

namespace fs = std::filesystem;

// Replaces the print service with a program of the test's choice, so that a test can see how it is
// started or make it fail. Programs are linked in under the name the image looks for, and
// NUV_OR_PRINT is pointed at their folder.
class GraphPrintService : public vektest::graph_session_test {
 protected:
  /* A folder whose TarnPrint.exe is the given program. */
  std::string service_of(const std::string &program) {
    fs::path folder = root_ / "service";
    fs::create_directories(folder);
    // Throws if the link is already there, so a test calls this once and removes the link itself
    // before it puts another program in place.
    fs::create_symlink(program, folder / "TarnPrint.exe");
    ::setenv("NUV_OR_PRINT", folder.c_str(), 1);
    return folder.string();
  }
  // The program is a shell script, which needs its execute permission before it can be started
  // through the link.
  std::string script(const std::string &name, const std::string &text) {
    std::string path = write(name, "#!/bin/sh\n" + text + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  /* The recording program's line in the log. */
  std::string recorded() const {
    // Searching backwards from position 0 can match just at the start, so this is a test for a
    // prefix. The first such record is returned, or an empty string when the recorder never ran.
    for (const auto &r : session_->log().records())
      if (r.text.rfind("{\"argv\":", 0) == 0) return r.text;
    return {};
  }
};

// The request says BAR and the program must receive bar. The output file is passed without an
// extension, and the environment must be empty although this process has at least NUV_OR_PRINT
// set.
TEST_F(GraphPrintService, TheCommandLineIsExactlyTheOptionsAndTheEnvironmentIsEmpty) {
  service_of(VEK_TEST_LAUNCH_RECORDER);
  hk::graph_settings g = settings();
  g.resolution = 150;
  void *dest = destination(g);
  /* The recorder writes no picture: the graph fails and is not referenced. */
  EXPECT_EQ(output(dest, "BAR", "Plot"), hk::status_picture_missing);
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  // This is the beginning of the recorder's line, up to and including the empty environment. What
  // the recorder writes after that is not compared, so the line is cut to this length below.
  const std::string expected =
      "{\"argv\":[\"-report\",\"" + vektest::example_report() + "\",\"-ve\",\"bar\",\"-kpiindex\",\"1\","
      "\"-outfile\",\"" + (root_ / "Plot").string() + "\",\"-outtype\",\"image\",\"-width\",\"640\","
      "\"-height\",\"480\",\"-dpi\",\"150\",\"-locale\",\"en_US\",\"-section\",\"1\"],\"environ\":[],";
  EXPECT_EQ(recorded().substr(0, expected.size()), expected);
}

// SetUp has NUV_OR_PRINT pointing at a working service, yet a request with a version must use the
// folder beside VekCoreHome. The version becomes one folder name in that path, so values that
// would climb out of it are refused before any start is tried.
TEST_F(GraphPrintService, AVersionUnderTheCoreHomeNamesTheProgramAndIsChecked) {
  ::setenv("VEKROOT", (root_ / "apps/VekCoreHome/9.4").c_str(), 1);
  /* The document view hands the image the template's version. */
  hk::graph_settings g = settings(hk::graph_kind::document);
  g.device = "PNG";
  void *dest = destination(g);
  EXPECT_EQ(output(dest, "bar", "Plot", hk::graph_kind::document, "../x"),
            vek::status_code(0x80122255u));
  EXPECT_EQ(output(dest, "bar", "Plot", hk::graph_kind::document, ".."),
            vek::status_code(0x80122255u));
  /* A plain version names a program that is not there: the start fails. */
  EXPECT_EQ(output(dest, "bar", "Plot", hk::graph_kind::document, "7.1"),
            vek::status_launch_not_started);
  // The failed start has to name the program it tried. The path is looked for anywhere among the
  // inserts, so their order is left open.
  const std::string program = (root_ / "apps/VEKOrreryPrintService/7.1/TarnPrint.exe").string();
  std::vector<std::string> inserts = session_->inserts().peek();
  EXPECT_NE(std::find(inserts.begin(), inserts.end(), program), inserts.end());
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  ::unsetenv("VEKROOT");
}

// An empty value, one of 300 characters and a variable that is not set must all end in the same
// status, and each time before a picture is written.
TEST_F(GraphPrintService, AMissingServiceFolderFails) {
  void *dest = destination(settings());
  for (const std::string &value : {std::string(), std::string(300, 'd')}) {
    ::setenv("NUV_OR_PRINT", value.c_str(), 1);
    EXPECT_EQ(output(dest, "bar", "Plot"), vek::status_code(0x80122256u)) << value.size();
  }
  ::unsetenv("NUV_OR_PRINT");
  EXPECT_EQ(output(dest, "bar", "Plot"), vek::status_code(0x80122256u));
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  EXPECT_FALSE(fs::exists(root_ / "Plot.png"));
}

// Two failures must stay distinguishable: a program that ends with a non-zero exit status, and one
// that does not end by itself.
TEST_F(GraphPrintService, AFailingOrHangingProgramFailsTheGraph) {
  service_of(script("fails.sh", "echo cannot draw; exit 1"));
  void *dest = destination(settings());
  EXPECT_EQ(output(dest, "bar", "Plot"), vek::status_launch_exit_status);
  // The link has to go first, because creating one over an existing name throws.
  fs::remove(root_ / "service" / "TarnPrint.exe");
  // With exec the shell turns into the sleep, so there is one process to stop and no child is left
  // running.
  fs::create_symlink(script("hangs.sh", "exec sleep 30"), root_ / "service" / "TarnPrint.exe");
  // The limit has to run out before the 30 seconds of sleep do, or the status below would be
  // another. It is set after the destination was made and still applies to the next start.
  session_->settings().set_integer(std::u16string(vek::launch_time_limit_setting), 200);
  EXPECT_EQ(output(dest, "bar", "Plot"), vek::status_launch_time_limit);
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  EXPECT_FALSE(fs::exists(root_ / "Plot.png"));
}

// The extension is the device name in lower case, so JPEG gives Plot.jpeg, not Plot.jpg. Each
// device has its own destination, so the second Plot is not counted up to Plot1.
TEST_F(GraphPrintService, OtherRasterTypesAreConvertedFromAPng) {
  struct convert_case {
    const char *device;
    const char *file;
    const char *kind;   /* what file(1) says first */
  };
  for (const convert_case &c : {convert_case{"GIF", "Plot.gif", "GIF image data"},
                                convert_case{"JPEG", "Plot.jpeg", "JPEG image data, JFIF"}}) {
    hk::graph_settings g = settings();
    g.device = c.device;
    void *dest = destination(g);
    ASSERT_EQ(output(dest, "bar", "Plot"), vek::status_ok) << c.device << session_->log().text();
    // With -b the tool leaves out the file name, so its answer starts with the type it found in
    // the bytes. That proves a conversion, where a renamed PNG would fail.
    auto f = vektest::run_program("/usr/bin/file", {"-b", (root_ / c.file).string()});
    EXPECT_EQ(f.out.rfind(c.kind, 0), 0u) << f.out;
  }
}

// The module folder is fixed when a session is made, so the fixture's session is replaced by one
// that looks in a folder holding a single link. Drawing the PNG could still work there; turning it
// into a GIF cannot, and no half-finished Plot.gif may remain.
TEST_F(GraphPrintService, ARasterTypeWithoutTheConverterFails) {
  /* A module folder that holds vekplot but not the converter. */
  fs::path modules = root_ / "modules";
  fs::create_directories(modules);
  fs::create_symlink(fs::path(VEK_TEST_MODULE_DIR) / "vekplot.so", modules / "vekplot.so");
  session_.reset();
  hk::session_options o = vektest::module_session_options();
  o.output_dir = root_.string();
  o.module_dir = modules.string();
  session_ = std::make_unique<hk::session>(o);
  std::string error;
  ASSERT_NE(session_->load_module("vekplot", &error), nullptr) << error;
  hk::graph_settings g = settings();
  g.device = "GIF";
  void *dest = destination(g);
  EXPECT_EQ(output(dest, "bar", "Plot"), vek::status_code(0x80122257u));
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  EXPECT_FALSE(fs::exists(root_ / "Plot.gif"));
}

TEST_F(GraphPrintService, GraphFilesAreAnnouncedWithTheirContentType) {
  void *dest = destination(settings());
  ASSERT_EQ(output(dest, "bar", "Plot"), vek::status_ok);
  // One graph gives one entry, and the default device announces a PNG.
  EXPECT_EQ(hk::graph_destination_content_types(dest), std::vector<std::string>{"image/png"});
}

// The view is called directly, without a destination, because the item count alone must be enough
// to refuse the call.
TEST_F(GraphPrintService, AReferenceWithTooFewItemsFails) {
  void *view = nullptr;
  ASSERT_EQ(hk::create_host_object(*session_, "MARKUP", "TarnGraphView", {}, &view), vek::status_ok);
  vek::host_arg_item items[] = {vek::item_text(vek::attr_name, "Plot.png"),
                                vek::item_text(vek::attr_description, "")};
  EXPECT_EQ(vek::kernel_call_method(view, nullptr, vek::method_reference_markup, 2, items),
            vek::status_code(0x80122258u));
}

}  // namespace
