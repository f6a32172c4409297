/*
 * SCRIPT.EVENT objects of a tagset: queries answered by the script's
 * get_event_attribute and kept per attribute name, the class they belong
 * to, and their ending with the tagset that holds them.
 */
#include <string>
#include <vector>

#include "hostkernel/objects.h"
#include "tests/modules/tagset_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

constexpr status_t unanswered = vek::status_code(0x80122004u);
/* An id the host has no name for. */
constexpr uint16_t nameless_id = 64999;

constexpr char answering_script[] = R"(
events = {}
function do_event(tagset, event) end
answers = { width = "12", height = 2.9, content = true, [""] = "nameless" }
function get_event_attribute(tagset, event, attribute)
  record(tostring(tagset == events), event, "[" .. attribute .. "]")
  if attribute == "description" then return end
  return answers[attribute]
end
)";

class event_object_test : public tagset_test {
 protected:
  void SetUp() override {
    tagset_test::SetUp();
    at_start_ = pool().live_bytes;
  }

  /* An event object of the tagset, made through the class manager. */
  void *make_event(const char *name, void *owner, status_t *status_out = nullptr) {
    host_arg_item items[6] = {vek::item_text(vek::attr_family, "script"),
                              vek::item_text(vek::attr_class, "event"),
                              vek::item_object(vek::attr_out, nullptr),
                              vek::item_text(0, name),
                              vek::item_object(0, owner),
                              vek::item_pointer(vek::attr_environment, &environment())};
    status_t status = vek::kernel_call_method(session().class_manager(), nullptr,
                                              vek::method_create_object, 6, items);
    if (status_out) *status_out = status;
    return vek::status_failed(status) ? nullptr : items[2].value.ptr;
  }

  /* The answer to a query for an attribute, asked as a type. */
  static host_arg_item ask(void *event, uint16_t id, uint16_t type, status_t *status_out) {
    host_arg_item query{};
    query.id = id;
    query.type = type;
    *status_out =
        vek::kernel_call_method(event, nullptr, vek::method_get_script_attribute, 1, &query);
    return query;
  }

  static std::string text_of(const host_arg_item &item) {
    if (item.type != vek::item_type_text || item.pointer == nullptr) return "<no text>";
    return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
  }

  /* The number of event objects the tagset holds. */
  int32_t held_events() {
    host_arg_item count = vek::item_int(vek::attr_count, -1);
    vek::object_call_fixed(tagset_instance()->event_collection, vek::method_get_attributes, 1,
                           &count);
    return count.value.i;
  }

  int64_t at_start_ = 0;
};

TEST_F(event_object_test, TheScriptIsAskedOncePerAttributeAndTheCacheAnswersAfter) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  void *event = make_event("Row", tagset_);
  ASSERT_NE(event, nullptr);

  struct query_case {
    uint16_t id;
    uint16_t type;
    std::string expected;   /* the answer as text */
  };
  auto answer_text = [](const host_arg_item &a) -> std::string {
    switch (a.type) {
      case vek::item_type_text: return "text " + text_of(a);
      case vek::item_type_int: return "int " + std::to_string(a.value.i);
      case vek::item_type_double: return "double " + std::to_string(a.value.d);
      case vek::item_type_boolean:
        return std::string("boolean ") + (a.value.counted.boolean ? "1" : "0");
      default: return "type " + std::to_string(a.type);
    }
  };
  const query_case cases[] = {
      {vek::attr_width, vek::item_type_text, "text 12"},
      /* A text answer stays a text, whatever is asked for. */
      {vek::attr_width, vek::item_type_int, "text 12"},
      {vek::attr_height, vek::item_type_int, "int 2"},
      /* The cached number is converted for each asker. */
      {vek::attr_height, vek::item_type_double, "double 2.900000"},
      /* A number asked for as anything but a double is a truncated integer. */
      {vek::attr_height, vek::item_type_text, "int 2"},
      /* nil is kept as the missing value: a zero of the type asked for. */
      {vek::attr_count, vek::item_type_int, "int 0"},
      {vek::attr_count, vek::item_type_double, "double 0.000000"},
      {vek::attr_content, vek::item_type_text, "text 1"},
      {vek::attr_content, vek::item_type_boolean, "boolean 1"},
      {nameless_id, vek::item_type_text, "text nameless"},
      {nameless_id, vek::item_type_text, "text nameless"},
  };
  for (const query_case &c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " as type " + std::to_string(c.type));
    status_t status = vek::status_ok;
    host_arg_item answer = ask(event, c.id, c.type, &status);
    EXPECT_EQ(status, vek::status_ok);
    EXPECT_EQ(answer.id, c.id);
    EXPECT_EQ(answer_text(answer), c.expected);
  }
  EXPECT_EQ(seen(),
            "true Row [width]\ntrue Row [height]\ntrue Row [count]\ntrue Row [content]\n"
            "true Row []");
}

TEST_F(event_object_test, AnAnswerOfNothingIsAFailureThatIsNotKept) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  void *event = make_event("Cell", tagset_);
  ASSERT_NE(event, nullptr);
  size_t mark = log_mark();
  for (int i = 0; i < 2; ++i) {
    status_t status = vek::status_ok;
    ask(event, vek::attr_description, vek::item_type_text, &status);
    EXPECT_EQ(status, unanswered);
  }
  EXPECT_TRUE(log_since(mark).empty());
  EXPECT_EQ(seen(), "true Cell [description]\ntrue Cell [description]");
}

TEST_F(event_object_test, AScriptErrorIsTheQuerysFailureAndIsAskedAgain) {
  ASSERT_EQ(start("events",
                  "events = {}\n"
                  "function do_event() end\n"
                  "function get_event_attribute(t, e, a) record(a) error('no ' .. a) end\n"),
            vek::status_ok);
  void *event = make_event("Cell", tagset_);
  ASSERT_NE(event, nullptr);
  size_t mark = log_mark();
  for (int i = 0; i < 2; ++i) {
    status_t status = vek::status_ok;
    ask(event, vek::attr_width, vek::item_type_int, &status);
    EXPECT_EQ(status, vek::status_code(0x801223A4u));
  }
  EXPECT_EQ(seen(), "width\nwidth");
  std::vector<std::string> first_lines;
  for (const std::string &line : catalogued_since(mark))
    if (line.rfind("929:", 0) == 0) first_lines.push_back(line);
  EXPECT_EQ(first_lines.size(), 2u);
}

TEST_F(event_object_test, TheClassKeepsTheEventsNameAsItsAttribute) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  void *event = make_event("Header Row", tagset_);
  ASSERT_NE(event, nullptr);
  hk::host_class *k = session().objects().find("SCRIPT", "EVENT");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->module_code, "VEKRUN  ");
  ASSERT_NE(k->parent, nullptr);
  EXPECT_EQ(k->parent->full_name(), "BASE.OBJECT");
  EXPECT_EQ(k->flags, 0x800u);
  for (uint32_t id : {3u, 5035u, 4u}) EXPECT_TRUE(k->installs(id)) << id;

  host_arg_item name = vek::item_query(vek::attr_name);
  ASSERT_EQ(vek::object_call_fixed(event, vek::method_get_attributes, 1, &name), vek::status_ok);
  EXPECT_EQ(text_of(name), "Header Row");
  EXPECT_EQ(held_events(), 1);
}

TEST_F(event_object_test, EventsEndOnceWithTheTagsetThatHoldsThem) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  for (const char *name : {"Table", "Row", "Cell"}) {
    void *event = make_event(name, tagset_);
    ASSERT_NE(event, nullptr);
    status_t status = vek::status_ok;
    ask(event, vek::attr_width, vek::item_type_text, &status);
    ASSERT_EQ(status, vek::status_ok);
  }
  EXPECT_EQ(held_events(), 3);
  end_tagset();
  /* Each event and its cache gave back what they took, once. */
  EXPECT_EQ(pool().live_bytes, at_start_);
}

TEST_F(event_object_test, AnEventEndedOnItsOwnLeavesTheTagsetThatHeldIt) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  std::vector<void *> events;
  for (const char *name : {"First", "Middle", "Last"}) {
    events.push_back(make_event(name, tagset_));
    ASSERT_NE(events.back(), nullptr);
  }
  /* Ended by whoever made them, the middle one first, then the last. */
  vek::object_term(events[1]);
  EXPECT_EQ(held_events(), 2);
  vek::object_term(events[2]);
  EXPECT_EQ(held_events(), 1);
  /* The one still held answers as before, and the tagset ends only it. */
  status_t status = vek::status_ok;
  EXPECT_EQ(text_of(ask(events[0], vek::attr_width, vek::item_type_text, &status)), "12");
  EXPECT_EQ(status, vek::status_ok);
  end_tagset();
  EXPECT_EQ(pool().live_bytes, at_start_);
}

TEST_F(event_object_test, AnEventWhoseConstructionFailsIsNotLeftWithTheTagset) {
  ASSERT_EQ(start("events", answering_script), vek::status_ok);
  /* An owner that keeps no event objects refuses the new one. */
  status_t status = vek::status_ok;
  EXPECT_EQ(make_event("Orphan", probe_, &status), nullptr);
  EXPECT_EQ(status, vek::status_no_such_method);

  /* A cache that cannot be made: the class manager that the event's class
   * leads to is, for this one creation, an object without method 147. */
  ASSERT_NE(make_event("First", tagset_), nullptr);
  hk::host_class *k = session().objects().find("SCRIPT", "EVENT");
  ASSERT_NE(k, nullptr);
  void *record = &k->record;
  for (int step = 0; step < 3; ++step) record = *static_cast<void **>(record);
  void *&manager = static_cast<void **>(record)[45];
  void *kept = manager;
  manager = probe_;
  void *refused = make_event("Refused", tagset_, &status);
  manager = kept;
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(status, vek::status_no_such_method);
  /* The tagset holds only the event that was made, and ends only it. */
  EXPECT_EQ(held_events(), 1);
  end_tagset();
  EXPECT_EQ(pool().live_bytes, at_start_);
}

}  // namespace
}  // namespace vektest
