/*
 * A script destination with a tagset: the insert target answers 5083 = 1,
 * so vekplot's script view sends each picture as an image event, and the
 * tagset's do_event receives it as "image" with url, type, alt, width and
 * height; without a tagset the target answers 0 and image events are not
 * taken.  A picture whose file is missing or empty never reaches the
 * tagset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/item.h"
#include "tests/modules/graph_fixture.h"

namespace {

namespace fs = std::filesystem;

/* Writes one line per event: name|url|type|alt|width|height. */
const char probe_tagset[] = R"(
probe = {}
function attach_stream(kind, stream)
  if kind == "body" then body = xob.bind(stream) end
end
function do_event(tagset, event)
  local fields = {event.event_name}
  for _, name in ipairs({"url", "type", "alt", "width", "height"}) do
    fields[#fields + 1] = tostring(event[name])
  end
  assert(body:write(table.concat(fields, "|") .. "\n"))
end
)";

// Runs a small Lua tagset that writes every event it receives to the body file, so a test can
// compare the events as plain text. Events come either from drawing a graph or from image_event,
// which skips the view and allows paths that no real graph would have.
class GraphTagset : public vektest::graph_session_test {
 protected:
  hk::graph_settings with_tagset() {
    fs::create_directories(root_ / "scripts");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before a destination loads it.
    std::ofstream(root_ / "scripts/probe.lua") << probe_tagset;
    hk::graph_settings g = settings(hk::graph_kind::script);
    g.tagset = (root_ / "scripts/probe.lua").string();
    return g;
  }
  // Read this after graph_destination_finish, when the tagset's output has been completed.
  std::string body() const { return vektest::file_bytes(root_ / "body.out"); }

  /* 5083 as the destination's insert target answers it. */
  int32_t script_events(void *dest) {
    // Two questions are needed: the destination gives its insert target as an object, and that
    // object is then asked for 5083. Both answers are written into the item that was passed.
    vek::host_arg_item target = vek::item_of(vek::attr_insert_target, vek::item_type_object);
    EXPECT_EQ(vek::kernel_call_method(dest, nullptr, vek::method_get_attributes, 1, &target), vek::status_ok);
    vek::host_arg_item events = vek::item_of(vek::attr_script_events, vek::item_type_int);
    EXPECT_EQ(vek::kernel_call_method(target.value.ptr, nullptr, vek::method_get_attributes, 1, &events),
              vek::status_ok);
    return events.value.i;
  }

  // The items point into path, which therefore has to outlive the call. The type is handed on as
  // written: PNG here stays PNG in the body, while the view's own events say png.
  vek::status_t image_event(void *dest, const std::string &path) {
    vek::host_arg_item items[] = {
        vek::item_int(vek::attr_event_code, 28),
        vek::item_text(vek::attr_output_file, path.c_str()),
        vek::item_text(vek::attr_output_type, "PNG"),
        vek::item_text(vek::attr_alt_text, "Sales"),
        vek::item_int(vek::attr_event_width, 640),
        vek::item_int(vek::attr_event_height, 480)};
    return vek::kernel_call_method(dest, nullptr, vek::method_image_event, 6, items);
  }
};

// Both graphs are called sales, so the second file becomes sales1.png. The url is the bare file
// name, and a graph without a description reaches the tagset with alt as nil.
TEST_F(GraphTagset, EachPictureReachesDoEventAsAnImage) {
  void *dest = destination(with_tagset());
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(script_events(dest), 1);
  ASSERT_EQ(output(dest, "bar", "sales", hk::graph_kind::script), vek::status_ok);
  hk::graph_request described{vektest::example_report(), "line", "sales", "Sales by quarter", ""};
  ASSERT_EQ(hk::output_graph(*session_, dest, hk::graph_kind::script, described), vek::status_ok);
  std::string written;
  ASSERT_EQ(hk::graph_destination_finish(dest, &written), vek::status_ok);
  EXPECT_EQ(written, (root_ / "body.out").string());
  EXPECT_EQ(body(), "image|sales.png|png|nil|640|480\nimage|sales1.png|png|Sales by quarter|640|480\n");
  // With a tagset the finished document is body.out, and the index.xml of a plain script
  // destination must not appear beside it.
  EXPECT_FALSE(fs::exists(root_ / "index.xml"));
}

// The device changes the extension and the type together, while width and height stay 640 and 480
// as for a PNG.
TEST_F(GraphTagset, AVectorPictureIsAnImageEventToo) {
  hk::graph_settings g = with_tagset();
  g.device = "SVG";
  void *dest = destination(g);
  ASSERT_NE(dest, nullptr);
  ASSERT_EQ(output(dest, "line", "sales", hk::graph_kind::script), vek::status_ok);
  std::string written;
  ASSERT_EQ(hk::graph_destination_finish(dest, &written), vek::status_ok);
  EXPECT_EQ(body(), "image|sales.svg|svg|nil|640|480\n");
  EXPECT_TRUE(fs::file_size(root_ / "sales.svg") > 0);
}

// Refusals must not harm the destination: after three of them a good picture is still taken, and
// it is the single line in the body.
TEST_F(GraphTagset, AMissingOrEmptyPictureIsNeverReferenced) {
  void *dest = destination(with_tagset());
  ASSERT_NE(dest, nullptr);
  std::ofstream(root_ / "empty.png").flush();
  // Four bytes are no drawable picture, but the check asks whether the file exists and has
  // content, not whether it can be decoded.
  std::ofstream(root_ / "real.png", std::ios::binary) << "\x89PNG";
  EXPECT_EQ(image_event(dest, (root_ / "missing.png").string()), hk::status_picture_missing);
  EXPECT_EQ(image_event(dest, (root_ / "empty.png").string()), hk::status_picture_missing);
  EXPECT_EQ(image_event(dest, ""), hk::status_picture_missing);
  EXPECT_EQ(image_event(dest, (root_ / "real.png").string()), vek::status_ok);
  std::string written;
  ASSERT_EQ(hk::graph_destination_finish(dest, &written), vek::status_ok);
  EXPECT_EQ(body(), "image|real.png|PNG|Sales|640|480\n");
  EXPECT_EQ(hk::graph_destination_pictures(dest).size(), 1u);
}

// The event returns ok although nothing is recorded, so the status does not tell a caller whether
// it was taken; the answer to 5083 does. The finished document is index.xml in this case.
TEST_F(GraphTagset, WithoutATagsetImageEventsAreNotTaken) {
  void *dest = destination(settings(hk::graph_kind::script));
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(script_events(dest), 0);
  std::ofstream(root_ / "real.png", std::ios::binary) << "\x89PNG";
  EXPECT_EQ(image_event(dest, (root_ / "real.png").string()), vek::status_ok);
  EXPECT_TRUE(hk::graph_destination_pictures(dest).empty());
  std::string written;
  ASSERT_EQ(hk::graph_destination_finish(dest, &written), vek::status_ok);
  EXPECT_EQ(written, (root_ / "index.xml").string());
  EXPECT_FALSE(fs::exists(root_ / "body.out"));
}

TEST_F(GraphTagset, ATagsetIsRefusedOutsideTheScriptDestination) {
  hk::graph_settings g = with_tagset();
  // The tagset itself is valid and the kind is all that changes, so the refusal can be put down to
  // the kind.
  g.kind = hk::graph_kind::html;
  void *dest = nullptr;
  EXPECT_TRUE(vek::status_failed(hk::make_graph_destination(*session_, g, &dest)));
}

}  // namespace
