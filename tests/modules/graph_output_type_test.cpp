/*
 * A document view's choice of output type (5456) and its set-up (733):
 * type, vector flag, status, resolution, scale and size, from the device,
 * the destination's kind, requested format, supported types, resolution
 * and picture size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/dispatch.h"
#include "host/graph.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/objects.h"
#include "tests/modules/graph_fixture.h"

namespace {

// One row: the settings that steer the choice, then what the view's record and the two methods
// must show. The four numbers at the end are compared when the set-up succeeds, so the zeros in
// the failing rows are never read.
struct type_case {
  const char *device;
  const char *kind;          /* 528 */
  const char *requested;     /* 4952 */
  const char *supported;     /* 3203 */
  double resolution;
  int32_t width, height;
  /* results */
  const char *type;
  int32_t vector;
  vek::status_t choice;      /* 5456's status */
  vek::status_t setup;       /* the attach's (733's) status */
  double out_resolution, scale, out_width, out_height;
};

// Builds the chain a document view needs and exposes its record, so that a row can check what was
// chosen without drawing a graph.
class GraphOutputType : public vektest::graph_session_test,
                        public ::testing::WithParamInterface<type_case> {
 protected:
  /* A document view attached to a destination: 5456 and 733 have run. */
  vek::status_t attach(const type_case &c, void **view) {
    // The graph kind is document for every row. The row's own kind is the separate
    // destination_kind value, which may be HTML or RTF while the view stays a GENDOC one.
    hk::graph_settings g = settings(hk::graph_kind::document);
    g.device = c.device;
    g.destination_kind = c.kind;
    g.requested_format = c.requested;
    g.supported = c.supported;
    g.resolution = c.resolution;
    g.width = c.width;
    g.height = c.height;
    void *dest = destination(g);
    void *t = nullptr, *item = nullptr;
    EXPECT_EQ(hk::create_host_object(*session_, "template", "TarnGraph", {}, &t), vek::status_ok);
    EXPECT_EQ(hk::make_graph_item(*session_, "g", "", &item), vek::status_ok);
    // The destination receives its item and template before the view is attached, because the
    // attach runs the choice and the set-up at once.
    hk::graph_destination_begin(dest, item, t);
    EXPECT_EQ(hk::create_host_object(*session_, "GENDOC", "TarnGraphView", {}, view), vek::status_ok);
    vek::host_arg_item items[] = {vek::item_object(vek::attr_view_output, dest)};
    return vek::kernel_call_method(*view, nullptr, vek::method_view_attach, 1, items);
  }

  // The view pointer is the start of the whole object. The record belongs to the QEL.VIEW part of
  // it, so that class's offset is added, not the offset of the GENDOC class the view was created
  // as.
  const vek::graph_view_record *record(void *view) {
    hk::host_class *c = session_->objects().find("QEL", "VIEW");
    return reinterpret_cast<const vek::graph_view_record *>(static_cast<char *>(view) +
                                                            c->record.instance_offset);
  }
};

// The type and vector flag are checked even when the set-up fails, since the choice comes before
// the geometry: the row with 0 dpi still has to end with PNG.
TEST_P(GraphOutputType, ChoosesTypeResolutionAndSize) {
  const type_case &c = GetParam();
  void *view = nullptr;
  EXPECT_EQ(attach(c, &view), c.setup);
  const vek::graph_view_record *r = record(view);
  ASSERT_NE(r->output_type, nullptr);
  // The type is counted text, so its length comes from the record.
  EXPECT_EQ(std::string(r->output_type, static_cast<size_t>(r->output_type_length)), c.type);
  EXPECT_EQ(r->vector, c.vector);
  if (!vek::status_failed(c.setup)) {
    EXPECT_DOUBLE_EQ(r->resolution, c.out_resolution);
    EXPECT_DOUBLE_EQ(r->scale, c.scale);
    EXPECT_DOUBLE_EQ(r->width, c.out_width);
    EXPECT_DOUBLE_EQ(r->height, c.out_height);
  }
  // The attach returns the set-up's status, which hides that of the choice. Calling 5456 once more
  // shows it: for GIF the attach gives 0 while the choice gives device_unsupported.
  EXPECT_EQ(vek::kernel_call_method(view, nullptr, vek::method_choose_output_type, 0, nullptr),
            c.choice);
}

// The top bit is clear in the first code and set in the second. An unsupported device still falls
// back to a usable type, whereas bad geometry fails the attach.
constexpr vek::status_t device_unsupported = vek::status_code(0x0012225Du);
constexpr vek::status_t bad_geometry = vek::status_code(0x80122254u);

// The scale is the output resolution divided by 96, so 192 dpi gives 2.0 and 150 gives 1.5625. PNG
// keeps its resolution and size, while PDF and PS go to 150 dpi and SVG to 96 with the size
// converted: 1200 by 900 at 300 dpi becomes 600 by 450 as PDF (1200 * 150 / 300) and 384 by 288 as
// SVG. The last row fails by the same sum, since 16384 at 1 dpi would become 2457600.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphOutputType,
    ::testing::Values(
        /* device, kind, requested, supported, dpi, w, h -> type, vector, 5456, 733, dpi, scale, w, h */
        type_case{"", "MEASURED", "", "PNG,SVG", 96, 640, 480, "PNG", 0, 0, 0, 96, 1.0, 640, 480},
        type_case{"STATIC", "HTML", "SVG", "PNG,SVG", 96, 640, 480, "PNG", 0, 0, 0, 96, 1.0, 640, 480},
        type_case{"STATIC", "RTF", "EMF", "PNG", 96, 640, 480, "PNG", 0, 0, 0, 96, 1.0, 640, 480},
        /* The requested format is not looked up in the supported list. */
        type_case{"STATIC", "RTF", "PDF", "PNG", 300, 1200, 900, "PDF", 1, 0, 0, 150, 1.5625, 600, 450},
        /* "PS" occurs inside "EPSI": listed, and a vector type. */
        type_case{"PS", "PRINTER", "", "EPSI,PNG", 96, 640, 480, "PS", 1, 0, 0, 150, 1.5625, 1000, 750},
        type_case{"GIF", "HTML", "", "PNG,SVG", 96, 640, 480, "PNG", 0, device_unsupported, 0, 96, 1.0, 640, 480},
        type_case{"VEKEMF", "RTF", "", "EMF,PNG", 96, 640, 480, "EMF", 1, 0, 0, 96, 1.0, 640, 480},
        type_case{"JPEG", "HTML", "", "PNG,JPG", 96, 640, 480, "JPEG", 0, 0, 0, 96, 1.0, 640, 480},
        type_case{"SVG", "HTML", "", "PNG,SVG", 300, 1200, 900, "SVG", 1, 0, 0, 96, 1.0, 384, 288},
        type_case{"PNG", "HTML", "", "PNG", 192, 640, 480, "PNG", 0, 0, 0, 192, 2.0, 640, 480},
        /* Resolutions and sizes that cannot be drawn fail the set-up. */
        type_case{"PNG", "HTML", "", "PNG", 0, 640, 480, "PNG", 0, 0, bad_geometry, 0, 0, 0, 0},
        type_case{"PNG", "HTML", "", "PNG", 20000, 640, 480, "PNG", 0, 0, bad_geometry, 0, 0, 0, 0},
        type_case{"PNG", "HTML", "", "PNG", 96, 40000, 480, "PNG", 0, 0, bad_geometry, 0, 0, 0, 0},
        /* A vector type at a low resolution grows past the largest side. */
        type_case{"PDF", "RTF", "", "PDF", 1, 16384, 480, "PDF", 1, 0, bad_geometry, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<type_case> &info) { return "case" + std::to_string(info.index); });

using GraphSupportedList = vektest::graph_session_test;

// The list begins with a comma, so its first entry is empty, and PNG behind it must not be taken
// instead. The attach still succeeds, and the note is seen in the status of the choice.
TEST_F(GraphSupportedList, AnEmptyFirstEntryIsANoteAndChoosesNothing) {
  hk::graph_settings g = settings(hk::graph_kind::document);
  g.supported = ",PNG";
  void *dest = destination(g);
  void *t = nullptr, *item = nullptr, *view = nullptr;
  ASSERT_EQ(hk::create_host_object(*session_, "template", "TarnGraph", {}, &t), vek::status_ok);
  ASSERT_EQ(hk::make_graph_item(*session_, "g", "", &item), vek::status_ok);
  hk::graph_destination_begin(dest, item, t);
  ASSERT_EQ(hk::create_host_object(*session_, "GENDOC", "TarnGraphView", {}, &view), vek::status_ok);
  vek::host_arg_item items[] = {vek::item_object(vek::attr_view_output, dest)};
  ASSERT_EQ(vek::kernel_call_method(view, nullptr, vek::method_view_attach, 1, items), vek::status_ok);
  EXPECT_EQ(vek::kernel_call_method(view, nullptr, vek::method_choose_output_type, 0, nullptr),
            vek::status_code(0x0012225Cu));
  // One message comes from the choice made inside the attach and one from the direct call.
  EXPECT_EQ(messages(604), 2);
}

}  // namespace
