/*
 * The tagset's stream methods, its requests for new output files, the
 * methods it passes on to the output layer, the event objects it keeps,
 * the tables it hands the script, and its end.
 */
#include <string>
#include <vector>

#include "tests/modules/tagset_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// Sends requests to a running tagset and checks both ends: what the script's callbacks recorded,
// and which calls with which items arrived at the output data and event output objects. The
// fixture keeps those calls in lists that tests clear between cases, and output_data_status_ sets
// what the output data answers. The script is started anew for each test, so recorded text begins
// empty; an event has to be dispatched before anything can reach the event output object.
constexpr status_t status_bad_kind = vek::status_code(0x801223B7u);
constexpr status_t status_no_output_data = vek::status_code(0x801223B6u);
constexpr status_t status_no_event_output = vek::status_code(0x801223B5u);
// Not a status the tagset makes: the test has the output data return it, to see it come back
// unchanged.
constexpr status_t status_refused = vek::status_code(0x80001040u);

// The callbacks record whether they were given the script's own table by comparing it with
// streams. The entries are sorted because pairs has no fixed order.
const char *streams_script = R"(
streams = {}
function push_stream(kind) record("push", kind) end
function detach_stream(kind) record("detach", kind) end
local function entries(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  for i, k in ipairs(keys) do keys[i] = k .. "=" .. t[k] end
  return table.concat(keys, ",")
end
function merge_options(tagset, options) record("merge", tagset == streams, entries(options)) end
function set_byvars(tagset, byvars) record("byvars", tagset == streams, entries(byvars)) end
function do_event() end
)";

class tagset_streams_test : public tagset_test {
 protected:
  void SetUp() override {
    // The base has to be set up first, since start() relies on the fixture being ready.
    tagset_test::SetUp();
    ASSERT_EQ(start("streams", streams_script), vek::status_ok);
  }
};

TEST_F(tagset_streams_test, StreamMethodsHandTheScriptTheKindsName) {
  // Serves for its address alone, as some object to attach.
  int stream = 0;
  struct stream_case {
    uint32_t method;
    int32_t kind;
    status_t expected;
    const char *seen;
  };
  // Kinds 1 to 9 are accepted; 0, 10 and -1 stand just outside or below zero and are refused. A
  // null in the last column means the script must not be called.
  const stream_case cases[] = {
      {vek::method_attach_stream, 1, vek::status_ok, "attach body true"},
      {vek::method_push_stream, 2, vek::status_ok, "push contents"},
      {vek::method_push_stream, 7, vek::status_ok, "push data"},
      {vek::method_detach_stream, 8, vek::status_ok, "detach default"},
      {vek::method_detach_stream, 9, vek::status_ok, "detach fundamental"},
      {vek::method_push_stream, 0, status_bad_kind, nullptr},
      {vek::method_attach_stream, 10, status_bad_kind, nullptr},
      {vek::method_detach_stream, -1, status_bad_kind, nullptr},
  };
  std::string expected;
  for (const stream_case &c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " kind " + std::to_string(c.kind));
    std::vector<host_arg_item> items = {vek::item_int(0, c.kind)};
    if (c.method == vek::method_attach_stream) items.push_back(vek::item_object(0, &stream));
    session().inserts().clear();
    EXPECT_EQ(send(c.method, items), c.expected);
    // For a refused kind the insert left for the message is the number itself as text, such as
    // "-1".
    if (c.seen) expected += std::string(expected.empty() ? "" : "\n") + c.seen;
    else EXPECT_EQ(session().inserts().peek(), std::vector<std::string>{std::to_string(c.kind)});
  }
  // Compared after all cases, so a refused kind that had reached the script would show as a line
  // too many.
  EXPECT_EQ(seen(), expected);
}

TEST_F(tagset_streams_test, ANewOutputFileIsAskedOfTheOutputData) {
  struct file_case {
    const char *what;
    std::vector<host_arg_item> items;
    int32_t kind;
    const char *content_type;
    size_t sent;
  };
  // The list item made below points to this array, which therefore has to live as long as the
  // cases do.
  host_arg_item tail[2] = {vek::item_text(784, "only when given"), vek::item_text(3324, "pages")};
  // Names of kinds are compared without regard to case or trailing blanks, so "Body " gives 1.
  // Names that are not recognised give 9, and so does default, although the stream methods call
  // kind 8 by that name. In the last case code is overruled by pages from the continuation, which
  // gives 3.
  const file_case cases[] = {
      {"no kind, no content type", {vek::item_text(0, "a.xml")}, 9,
       "application/xml;charset=utf-8", 6},
      {"Body with a trailing blank",
       {vek::item_text(0, "b.html"), vek::item_text(3324, "Body "),
        vek::item_text(4759, "text/html")},
       1, "text/html", 6},
      {"data", {vek::item_text(0, "c.csv"), vek::item_text(3324, "DATA")}, 7,
       "application/xml;charset=utf-8", 6},
      {"default is not kind 8", {vek::item_text(0, "d"), vek::item_text(3324, "default")}, 9,
       "application/xml;charset=utf-8", 6},
      {"fundamental", {vek::item_text(0, "d"), vek::item_text(3324, "fundamental")}, 9,
       "application/xml;charset=utf-8", 6},
      {"an unknown kind", {vek::item_text(0, "d"), vek::item_text(3324, "sidebar")}, 9,
       "application/xml;charset=utf-8", 6},
      {"the last kind wins, 784 behind a continuation",
       {vek::item_text(0, "e"), vek::item_text(3324, "code"), vek::item_text(1993, "t1993"),
        vek::item_text(791, "t791"), vek::item_list(vek::attr_continuation, tail, 2)},
       3, "application/xml;charset=utf-8", 7},
  };
  for (const file_case &c : cases) {
    SCOPED_TRACE(c.what);
    output_data_calls_.clear();
    std::vector<host_arg_item> items = c.items;
    EXPECT_EQ(send(vek::method_tagset_new_output_file, items), vek::status_ok);
    ASSERT_EQ(output_data_calls_.size(), 1u);
    const recorded_call &sent = output_data_calls_[0];
    EXPECT_EQ(sent.method, vek::method_new_output_file);
    ASSERT_EQ(sent.items.size(), c.sent);
    // The order in which the items are sent is fixed. Id 784 comes last and only when it was
    // given, which makes seven items instead of six; 1993 and 791 are sent as empty texts when
    // they were not given.
    const uint16_t ids[] = {164, vek::attr_path, vek::attr_content_type, vek::attr_stream_kind,
                            1993, 791, 784};
    for (size_t i = 0; i < c.sent; ++i) EXPECT_EQ(sent.items[i].id, ids[i]) << i;
    EXPECT_EQ(sent.items[0].i, 1);
    // The text is rebuilt from pointer and length, because an item's text is measured by its
    // count.
    EXPECT_EQ(sent.items[1].text,
              std::string(static_cast<const char *>(c.items[0].pointer),
                          c.items[0].value.counted.length));
    EXPECT_EQ(sent.items[2].text, c.content_type);
    EXPECT_EQ(sent.items[3].type, vek::item_type_int);
    EXPECT_EQ(sent.items[3].i, c.kind);
    if (c.sent == 7) {
      EXPECT_EQ(sent.items[4].text, "t1993");
      EXPECT_EQ(sent.items[5].text, "t791");
      EXPECT_EQ(sent.items[6].text, "only when given");
    } else {
      EXPECT_EQ(sent.items[4].type, vek::item_type_text);
      EXPECT_EQ(sent.items[4].text, "");
      EXPECT_EQ(sent.items[5].text, "");
    }
  }
  output_data_status_ = status_refused;
  EXPECT_EQ(send(vek::method_tagset_new_output_file, {vek::item_text(0, "../x")}), status_refused);
}

TEST_F(tagset_streams_test, ForwardedMethodsReachTheOutputLayerWithTheirItems) {
  // This event makes the tagset keep the event output object, which the body reset and the current
  // style below depend on.
  std::vector<host_arg_item> first = event("first");
  ASSERT_EQ(dispatch(first, nullptr, event_output_), vek::status_ok);
  const std::string before = seen();
  for (uint32_t method : {vek::method_flush_output, vek::method_close_output_file}) {
    output_data_calls_.clear();
    // A status that is not ok shows that the tagset passes on the output data's answer; with ok, a
    // status of its own making could not be told apart.
    output_data_status_ = vek::status_code(0x00000012u);
    EXPECT_EQ(send(method, {vek::item_int(3324, 2), vek::item_text(0, "x")}),
              output_data_status_);
    ASSERT_EQ(output_data_calls_.size(), 1u);
    EXPECT_EQ(output_data_calls_[0].method, method);
    ASSERT_EQ(output_data_calls_[0].items.size(), 2u);
    EXPECT_EQ(output_data_calls_[0].items[0].id, 3324);
    EXPECT_EQ(output_data_calls_[0].items[1].text, "x");
  }

  /* 5467: the output data first; only when it succeeds, the event output
   * object becomes the body stream. */
  output_data_status_ = vek::status_code(0x80001041u);
  // When the output data refuses, the script must not be told of a new body, so the recorded text
  // stays as it was.
  EXPECT_EQ(send(vek::method_reset_body, {}), output_data_status_);
  EXPECT_EQ(seen(), before);
  output_data_status_ = vek::status_ok;
  EXPECT_EQ(send(vek::method_reset_body, {}), vek::status_ok);
  // The event recorded nothing, as do_event is empty here; the condition covers both forms, with
  // and without a newline before the new line.
  EXPECT_EQ(seen(), before.empty() ? "attach body true" : before + "\nattach body true");

  std::vector<host_arg_item> current = {vek::item_text(0, "")};
  EXPECT_EQ(send(vek::method_current_style, current), vek::status_ok);
  ASSERT_EQ(event_output_calls_.size(), 1u);
  // The current style is asked of the event output object, unlike the forwarded methods above,
  // which go to the output data.
  EXPECT_EQ(event_output_calls_[0].method, vek::method_current_style);
}

TEST_F(tagset_streams_test, ForwardersWithoutTheirObjectFailCleanly) {
  // No event has been dispatched in this test, so the tagset has no event output object yet.
  EXPECT_EQ(send(vek::method_current_style, {vek::item_text(0, "")}), status_no_event_output);
  end_tagset();
  // This tagset is made without output data and runs no script: the missing object is reported all
  // the same.
  tagset_ = make_tagset(false);
  ASSERT_NE(tagset_, nullptr);
  EXPECT_EQ(tagset_instance()->output_data_object, nullptr);
  for (uint32_t method : {vek::method_flush_output, vek::method_close_output_file,
                          vek::method_reset_body, vek::method_tagset_new_output_file})
    EXPECT_EQ(send(method, {vek::item_text(0, "x")}), status_no_output_data) << method;
  EXPECT_TRUE(output_data_calls_.empty());
}

TEST_F(tagset_streams_test, EventObjectsAreKeptInTheEventCollection) {
  /* Event objects of their own: the collection may end what it holds. */
  void *events[2] = {};
  for (void *&event : events) {
    host_arg_item make[4] = {vek::item_text(vek::attr_family, "TEST"),
                             vek::item_text(vek::attr_class, "PROBE"),
                             vek::item_object(vek::attr_out, nullptr),
                             vek::item_pointer(vek::attr_environment, &environment())};
    ASSERT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                      vek::method_create_object, 4, make),
              vek::status_ok);
    // The new object comes back in the item that was passed with a null pointer.
    event = make[2].value.ptr;
    EXPECT_EQ(send(vek::method_add_event_object, {vek::item_object(0, event)}), vek::status_ok);
  }
  void *collection = tagset_instance()->event_collection;
  host_arg_item count = vek::item_int(vek::attr_count, 0);
  ASSERT_EQ(vek::object_call_fixed(collection, vek::method_get_attributes, 1, &count),
            vek::status_ok);
  EXPECT_EQ(count.value.i, 2);
  // The collection counts from 1, so asking for 2 gives the second object, events[1].
  host_arg_item ask[2] = {vek::item_int(0, 2), vek::item_object(0, nullptr)};
  ASSERT_EQ(vek::kernel_call_method(collection, nullptr, vek::method_find, 2, ask),
            vek::status_ok);
  EXPECT_EQ(ask[1].value.ptr, events[1]);
}

TEST_F(tagset_streams_test, MergeOptionsAndSetByvarsHandTheScriptTheCollectionAsATable) {
  host_arg_item make[4] = {vek::item_text(vek::attr_family, "Collection"),
                           vek::item_text(vek::attr_class, "AssociativeArray"),
                           vek::item_object(vek::attr_out, nullptr),
                           vek::item_pointer(vek::attr_environment, &environment())};
  ASSERT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                    vek::method_create_object, 4, make),
            vek::status_ok);
  void *map = make[2].value.ptr;
  // Width goes in before colour and the expected text has them the other way round, since the
  // script sorts the keys.
  for (const auto &[key, value] : {std::pair{"width", "12"}, std::pair{"colour", "red"}}) {
    host_arg_item entry[2] = {vek::item_text(0, key), vek::item_text(0, value)};
    ASSERT_EQ(vek::kernel_call_method(map, nullptr, vek::method_insert, 2, entry), vek::status_ok);
  }
  EXPECT_EQ(send(vek::method_merge_options, {vek::item_object(0, map)}), vek::status_ok);
  // The same collection is handed over a second time, which shows that the first call left its
  // entries in place.
  EXPECT_EQ(send(vek::method_set_byvars, {vek::item_object(0, map)}), vek::status_ok);
  EXPECT_EQ(seen(), "merge true colour=red,width=12\nbyvars true colour=red,width=12");
  // The tagset turned the collection into a table and did not take it over, so the test ends it.
  vek::object_term(map);
}

}  // namespace
}  // namespace vektest
