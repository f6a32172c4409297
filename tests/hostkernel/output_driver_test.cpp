/*
 * The event driver against a stand-in tagset class that records what it is
 * sent: creation with the output-data object, the run, the body stream,
 * one dispatch per event with its positional lists and the event's style
 * pushed, every event dispatched when some fail, and the end.
 */
#include <cstring>

#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/event_output.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/classes/streams.h"
#include "hostkernel/event_driver.h"
#include "hostkernel/names.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

using vek::host_arg_item;

// Runs the event driver against a tagset class made of plain functions that write what they
// receive into one global record. The fixture defines that class before each test; the driver's
// start then constructs it, runs its script and attaches the body stream. Each dispatch arrives as
// two positional lists followed by items found by id, and the tests compare the copies taken
// during the call. Other lines reach the tagset through a shared handler that reads collections on
// the spot, since they are ended after the call.
std::string text(const host_arg_item &item) {
  if (vek::item_type_canonical(item.type) != vek::item_type_text) return "<not a text>";
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

// What one dispatch carried, copied out during the call. The -1 and empty defaults remain where
// the event sent nothing, while variables keeps the bare address of the driver's list so that a
// test can look at it afterwards.
struct dispatch_record {
  std::string event_name;
  uint16_t event_name_id = 0;
  int32_t variable_count = 0;
  int32_t option_count = 0;
  std::string state;
  int32_t row = -1;
  std::string background;
  std::string style;
  int32_t depth = -1;
  void *event_output = nullptr;
  int32_t style_item_count = -1;
  host_arg_item *variables = nullptr;
  bool options_present = false;
};

/* What a method other than the dispatch was handed: a collection's entries
 * as key=value texts, read through its iterator as the tagset reads them,
 * or an integer. */
struct handed_record {
  uint32_t method = 0;
  std::string entries;
  int32_t kind = 0;
};

// Global because the installed methods are plain functions with no fixture to reach; SetUp
// replaces it with a fresh one.
struct tagset_record {
  std::vector<handed_record> handed;
  void *constructed_with = nullptr;
  void *server = nullptr;
  std::string run_name;
  std::vector<std::pair<int32_t, void *>> attached;
  std::vector<dispatch_record> dispatches;
  bool ended = false;
} record;

// Static, so the pointer left in the variable list stays readable after the call and the driver is
// seen to clear it, not merely to leave it dangling.
char module_name_buffer[33];

// Variables and options are found by position in their lists, so tests turn names into indexes
// first.
int32_t var(const char *name) { return hk::event_variable_index(name); }
int32_t option(const char *name) {
  return hk::event_option_index(static_cast<uint32_t>(hk::name_id(name)));
}

// The parent constructor runs first, and a failure there is returned before anything is recorded
// or the items are changed.
vek::status_t tagset_new(void *context, vek::method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  vek::status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                                 static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  // The output-data object comes twice, as the second positional item and under attr_server; both
  // are kept so a test can compare them.
  if (count > 1 && items[1].type == vek::item_type_object) record.constructed_with = items[1].value.ptr;
  if (host_arg_item *server = vek::find_item(items, static_cast<int32_t>(count), vek::attr_server))
    record.server = server->value.ptr;
  items[0].id = vek::attr_out;
  return status;
}

vek::status_t tagset_run(void *, vek::method_binding *, int64_t, int64_t count, host_arg_item *items) {
  record.run_name = count > 0 ? text(items[0]) : "";
  return vek::status_ok;
}

vek::status_t tagset_attach(void *, vek::method_binding *, int64_t, int64_t, host_arg_item *items) {
  record.attached.emplace_back(items[0].value.i, items[1].value.ptr);
  return vek::status_ok;
}

// Takes the variables from the first item and the options from the second, each a pointer with a
// counted length. The event output is inspected here because the event's style is on its stack
// only during the call.
vek::status_t tagset_do_event(void *, vek::method_binding *, int64_t, int64_t count,
                              host_arg_item *items) {
  dispatch_record d;
  host_arg_item *vars = static_cast<host_arg_item *>(items[0].pointer);
  host_arg_item *opts = static_cast<host_arg_item *>(items[1].pointer);
  d.variables = vars;
  d.variable_count = items[0].value.counted.length;
  d.option_count = items[1].value.counted.length;
  d.event_name = text(vars[hk::event_var_event_name]);
  d.event_name_id = vars[hk::event_var_event_name].id;
  // An id of 0 marks a position the event did not set, so the record's default stays.
  if (vars[var("state")].id) d.state = text(vars[var("state")]);
  if (vars[var("row")].id) d.row = vars[var("row")].value.i;
  d.options_present = opts != nullptr;
  if (opts && opts[option("background")].id) d.background = text(opts[option("background")]);
  // From the third item on, position means nothing and entries are recognised by their id.
  vek::for_each_item(items + 2, static_cast<int32_t>(count - 2), [&](host_arg_item &item) {
    if (item.id == hk::attr_event_output) d.event_output = item.value.ptr;
    if (item.id == hk::attr_style_items) d.style_item_count = item.value.counted.length;
  });
  if (hk::event_output_state *eo = hk::event_output_of(d.event_output)) {
    d.depth = eo->depth();
    d.style = eo->current_style();
  }
  /* As the tagset does: the event name now points at a buffer of the call. */
  std::snprintf(module_name_buffer, sizeof module_name_buffer, "%s", d.event_name.c_str());
  vars[hk::event_var_event_name] = vek::item_text(3164, module_name_buffer);
  // Decided before the record is moved away, since the move may empty the name. An event called
  // "boom" is how a test asks for a failure.
  bool fail = d.event_name == "boom";
  record.dispatches.push_back(std::move(d));
  return fail ? vek::status_code(0x801223A4u) : vek::status_ok;
}

// Asks the collection for an iterator and writes the entries as key=value; in iteration order, so
// a test can check content and order with one string.
std::string entries_of(void *collection) {
  host_arg_item made = vek::item_object(0, nullptr);
  if (vek::status_failed(vek::kernel_call_method(collection, nullptr, vek::method_iterate, 1, &made)))
    return "<no iterator>";
  std::string entries;
  for (;;) {
    // The value is requested as text, so numbers arrive already formatted, 0.25 as "0.25".
    host_arg_item asked[3] = {vek::item_query(vek::attr_iter_at_end),
                              vek::item_query(vek::attr_iter_key),
                              vek::item_of(vek::attr_iter_value, vek::item_type_text)};
    // The end is asked for alone and first; key and value are read only when there is a current
    // entry, which also makes an empty collection give an empty string.
    vek::object_call_fixed(made.value.ptr, vek::method_get_attributes, 1, asked);
    if (asked[0].value.i != 0) break;
    vek::object_call_fixed(made.value.ptr, vek::method_get_attributes, 2, asked + 1);
    entries += text(asked[1]) + "=" + text(asked[2]) + ";";
    vek::kernel_call_method(made.value.ptr, nullptr, vek::method_advance, 0, nullptr);
  }
  // The reader ends the iterator it asked for; the collection itself is left to the caller.
  vek::object_term(made.value.ptr);
  return entries;
}

// Installed under four method ids; the id passed in tells which one was called. A collection is
// read at once because it does not outlive the call.
vek::status_t tagset_handed(void *, vek::method_binding *, int64_t id, int64_t count,
                            host_arg_item *items) {
  handed_record h;
  h.method = static_cast<uint32_t>(id);
  if (count > 0 && items[0].type == vek::item_type_object) h.entries = entries_of(items[0].value.ptr);
  if (count > 0 && items[0].type == vek::item_type_int) h.kind = items[0].value.i;
  record.handed.push_back(std::move(h));
  return vek::status_ok;
}

vek::status_t tagset_term(void *object, vek::method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  // Noted before the parent's termination runs, so the flag shows that the call arrived whatever
  // the parent returns.
  record.ended = true;
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count), items);
}

class Driver : public outtest::OutputTest {
 protected:
  void SetUp() override {
    // The record outlives each test, so without this the dispatches of the previous one would be
    // counted again.
    record = tagset_record{};
    hk::host_class *c = s.objects().define("QEL", "LUATAGSET", "BASE.OBJECT", 0, 0, nullptr);
    s.objects().install(c, vek::method_new, tagset_new, vek::install_kind_constructor);
    s.objects().install(c, vek::method_run_script, tagset_run, vek::install_kind_method);
    s.objects().install(c, hk::method_attach_stream, tagset_attach, vek::install_kind_method);
    s.objects().install(c, hk::method_do_event, tagset_do_event, vek::install_kind_method);
    s.objects().install(c, vek::method_term, tagset_term, vek::install_kind_method);
    for (uint32_t id : {vek::method_merge_options, vek::method_set_byvars, vek::method_push_stream,
                        vek::method_detach_stream})
      s.objects().install(c, id, tagset_handed, vek::install_kind_method);
  }
  // Builds an event with a name; lists and style left out stay empty, which the driver must treat
  // as not sent.
  hk::output_event event(const char *name, std::vector<hk::event_setting> vars = {},
                         std::vector<hk::event_setting> options = {}, const char *style = "") {
    hk::output_event e;
    e.name = name;
    e.vars = std::move(vars);
    e.options = std::move(options);
    e.style = style;
    return e;
  }
  // Built before SetUp defines the tagset class, so the class can be looked up no earlier than
  // start.
  hk::event_driver driver{s};
};

TEST_F(Driver, StartMakesTheTagsetRunsItsScriptAndGivesItTheBody) {
  ASSERT_EQ(driver.start("csv"), vek::status_ok);
  EXPECT_NE(driver.output_data(), nullptr);
  EXPECT_EQ(record.constructed_with, driver.output_data());
  EXPECT_EQ(record.server, driver.output_data());
  // The script name is the given name with "tagsets." in front.
  EXPECT_EQ(record.run_name, "tagsets.csv");
  ASSERT_EQ(record.attached.size(), 1u);
  EXPECT_EQ(record.attached[0].first, hk::stream_kind_body);
  hk::stream_state *body = hk::stream_of(record.attached[0].second);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->file().name(), "body.out");
}

TEST_F(Driver, EachEventIsSentWithItsListsAndItsStylePushed) {
  ASSERT_EQ(driver.start("html"), vek::status_ok);
  ASSERT_EQ(driver.dispatch(event("table", {{var("state"), std::string("start")}, {var("row"), 3}},
                                  {{option("background"), std::string("#fff3c4")}}, "header")),
            vek::status_ok);
  ASSERT_EQ(driver.dispatch(event("row")), vek::status_ok);

  ASSERT_EQ(record.dispatches.size(), 2u);
  const dispatch_record &first = record.dispatches[0];
  // The count covers the whole positional list, although only state and row were set beside the
  // name.
  EXPECT_EQ(first.variable_count, hk::event_variable_count);
  EXPECT_EQ(first.option_count, hk::event_option_count);
  EXPECT_EQ(first.event_name, "table");
  EXPECT_EQ(first.event_name_id, 3164);
  EXPECT_EQ(first.state, "start");
  EXPECT_EQ(first.row, 3);
  EXPECT_EQ(first.background, "#fff3c4") << "the event's own option wins over the element's";
  EXPECT_EQ(first.event_output, driver.event_output());
  // One style pushed for this event; the next event has no style and sees depth 0.
  EXPECT_EQ(first.depth, 1);
  EXPECT_EQ(first.style, "header");
  EXPECT_EQ(first.style_item_count, 1);

  const dispatch_record &second = record.dispatches[1];
  EXPECT_EQ(second.depth, 0);
  EXPECT_EQ(second.background, "");
  EXPECT_FALSE(second.options_present) << "an event without options goes without the list";
  EXPECT_EQ(second.option_count, 0);
  EXPECT_EQ(second.style_item_count, 0) << "nothing of the earlier event carries over";
  // Outside a dispatch the stack is empty again, so the driver took back the style it pushed.
  EXPECT_EQ(hk::event_output_of(driver.event_output())->depth(), 0);
}

TEST_F(Driver, NothingOfAnEventIsKeptOnceItsDispatchReturns) {
  ASSERT_EQ(driver.start("csv"), vek::status_ok);
  hk::output_event e = event("data", {{var("value"), std::string("North")}}, {}, "data");
  ASSERT_EQ(driver.dispatch(e), vek::status_ok);
  // Points into the driver's own list, which is read after the dispatch has returned and while the
  // driver still exists.
  host_arg_item *list = record.dispatches[0].variables;
  // Covers every position, including the event name that the tagset replaced with its own buffer
  // during the call.
  for (int32_t i = 0; i < hk::event_variable_count; ++i) {
    EXPECT_EQ(list[i].id, 0) << i;
    EXPECT_EQ(list[i].pointer, nullptr) << i;
  }
}

TEST_F(Driver, EveryEventIsDispatchedWhenSomeFail) {
  ASSERT_EQ(driver.start("csv"), vek::status_ok);
  const char *names[] = {"doc", "boom", "row", "boom", "doc"};
  int failures = 0;
  for (const char *name : names)
    if (vek::status_failed(driver.dispatch(event(name, {}, {}, "data")))) ++failures;
  EXPECT_EQ(failures, 2);
  // Failed events count as dispatched too, so of the 5 sent 2 are also counted as failed.
  EXPECT_EQ(driver.dispatched(), 5);
  EXPECT_EQ(driver.failed(), 2);
  ASSERT_EQ(record.dispatches.size(), 5u);
  EXPECT_EQ(record.dispatches[4].event_name, "doc");
  // Each event pushes one style. Had the two failed ones left theirs behind, the last event would
  // see depth 3.
  EXPECT_EQ(record.dispatches[4].depth, 1);
}

TEST_F(Driver, FinishEndsTheTagsetThenTheOutputLayer) {
  // Measured before start, so the objects of the run, the tagset and the output layer among them,
  // must all be given back to match it.
  int64_t live_before = s.default_pool().live_bytes;
  ASSERT_EQ(driver.start("csv"), vek::status_ok);
  ASSERT_EQ(driver.dispatch(event("doc", {}, {}, "document")), vek::status_ok);
  // Fetched before finish, while the body stream is still alive to be written to.
  void *body = record.attached[0].second;
  ASSERT_EQ(vek::kernel_call_method(body, nullptr, hk::method_write, 1,
                                    std::vector<host_arg_item>{vek::item_text(0, "last words")}.data()),
            vek::status_ok);
  driver.finish();
  EXPECT_TRUE(record.ended);
  EXPECT_EQ(driver.output_data(), nullptr);
  EXPECT_EQ(outtest::read_file(out / "body.out"), "last words");
  EXPECT_EQ(s.states().size(), 0u);
  EXPECT_EQ(s.default_pool().live_bytes, live_before) << "every object of the run is freed";
  // A second finish must do nothing, and an event sent afterwards is refused with a bad-request
  // status.
  driver.finish();
  EXPECT_EQ(driver.dispatch(event("late")), vek::status_bad_request);
}

/* Options and BY variables go as an AssociativeArray in the order written,
 * ended once handed over; a stream kind is attached before its first push. */
TEST_F(Driver, OtherLinesReachTheTagsetAsTheOutputLayerHandsThem) {
  ASSERT_EQ(driver.start("csv"), vek::status_ok);
  // Counted after start, so the comparison below sees only what the BY line adds and removes.
  size_t states = s.states().size();
  hk::output_event by;
  by.kind = hk::line_kind::by_variables;
  by.values = {{"region", std::string("North")}, {"year", 2024}, {"share", 0.25}};
  ASSERT_EQ(driver.dispatch(by), vek::status_ok);
  EXPECT_EQ(s.states().size(), states) << "the collection is ended once handed over";
  hk::output_event push;
  push.kind = hk::line_kind::push_stream;
  push.stream_kind = 2;
  ASSERT_EQ(driver.dispatch(push), vek::status_ok);
  // The same kind is pushed twice to show that only the first push attaches a stream.
  ASSERT_EQ(driver.dispatch(push), vek::status_ok);
  // Copied from the push, so it names the same stream kind 2.
  hk::output_event detach = push;
  detach.kind = hk::line_kind::detach_stream;
  ASSERT_EQ(driver.dispatch(detach), vek::status_ok);

  // One BY line, two pushes and one detach; the attach has its own handler and is not counted
  // here.
  ASSERT_EQ(record.handed.size(), 4u);
  EXPECT_EQ(record.handed[0].method, vek::method_set_byvars);
  EXPECT_EQ(record.handed[0].entries, "region=North;year=2024;share=0.25;");
  EXPECT_EQ(record.handed[1].method, vek::method_push_stream);
  EXPECT_EQ(record.handed[1].kind, 2);
  EXPECT_EQ(record.handed[3].method, vek::method_detach_stream);
  ASSERT_EQ(record.attached.size(), 2u) << "the body at the start, contents before its first push";
  EXPECT_EQ(record.attached[1].first, 2);
  EXPECT_EQ(hk::stream_of(record.attached[1].second)->kind(), 2);
  // Lines that are not plain events count as dispatched as well.
  EXPECT_EQ(driver.dispatched(), 4);
}

// Uses its own session without the fixture, so no tagset class is defined. After the failed start,
// finish must still work and leave no object states behind.
TEST(DriverWithoutTagsets, StartFailsWhenNoClassAnswers) {
  outtest::temp_folder out;
  hk::session s(outtest::options_for(out));
  hk::event_driver driver(s);
  EXPECT_TRUE(vek::status_failed(driver.start("csv")));
  driver.finish();
  EXPECT_EQ(s.states().size(), 0u);
}

}  // namespace
