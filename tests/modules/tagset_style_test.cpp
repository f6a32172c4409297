/*
 * What a tagset does inside a dispatch for the output layer: triggers and
 * the event they dispatch, functions called under a pushed style, the
 * style items and the event output object that pushes use, and attribute
 * queries answered by the script in the type the host asked for.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/modules/tagset_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

constexpr status_t status_script_error = vek::status_code(0x801223A4u);
constexpr status_t status_unanswered = vek::status_code(0x801223A8u);
constexpr status_t status_not_dispatching = vek::status_code(0x801223B4u);
constexpr status_t status_no_event_output = vek::status_code(0x801223B5u);
constexpr status_t status_push_refused = vek::status_code(0x80001045u);
constexpr status_t status_query_refused = vek::status_code(0x80008002u);
constexpr status_t status_pop_warning = vek::status_code(0x00000011u);

/*
 * do_event records the event's name, state, source and empty, then asks the
 * host for what the event's "request" variable (text, element 0) names;
 * a with_style function records what it was called with.
 */
const char *styles_script = R"(
styles = {}
local function describe(event)
  return tostring(event.event_name) .. " " .. tostring(event.state) .. " " ..
         tostring(event.source) .. " " .. tostring(event.empty)
end
function styled(event, ...)
  record("styled", describe(event), tostring(event.background), ...)
  if event.value == "fail" then error("the styled function failed") end
end
function do_event(tagset, event)
  record(describe(event))
  if event.source == "trigger" then
    if event.state == "fail" then error("the triggered event failed") end
    return
  end
  if event.text then
    for request in event.text:gmatch("[^;]+") do
      host(request == "with_style" and "with_style " .. make_ref(styled) or request)
    end
  end
end
)";

// Lets a script drive the tagset from inside a running dispatch. dispatch() runs do_event, which
// passes each request in the event's text to host(). The probe then calls on_request_, and
// answer() sends the matching method back to the same tagset while the outer event is still
// active. The nested call's status reaches the test only through statuses_, because the probe
// reports ok whatever happened.
class tagset_style_test : public tagset_test {
 protected:
  void SetUp() override {
    tagset_test::SetUp();
    // Element 0 of the option list is what the script reads as event.background, so "from the
    // style" in a recorded line shows that the styled function saw the pushed style's options.
    style_options_[0] = vek::item_text(5135, "from the style");
    on_request_ = [this](const std::string &request) { answer(request); };
  }

  /* What a request from the script does: trigger NAME STATE [STYLE],
   * with_style REF; the status goes to statuses_. */
  void answer(const std::string &request) {
    std::vector<std::string> words;
    // The loop runs while at <= size so that an empty request still yields one empty word and
    // words[0] exists. For "trigger t ok", of size 12, the words start at 0, 8 and 10; the last
    // finds no space, ends at 12 and sets at to 13, which stops the loop.
    for (size_t at = 0; at <= request.size();) {
      size_t end = request.find(' ', at);
      if (end == std::string::npos) end = request.size();
      words.push_back(request.substr(at, end - at));
      at = end + 1;
    }
    if (words[0] == "trigger") {
      std::vector<host_arg_item> items = {vek::item_text(0, keep(words.at(1))),
                                          vek::item_text(0, keep(words.at(2)))};
      // Only a fourth word adds the style, so "trigger t ok" and "trigger t ok header" differ in
      // exactly these two items.
      if (words.size() > 3) {
        items.push_back(vek::item_boolean(vek::attr_style_flag, true));
        items.push_back(vek::item_text(vek::attr_style, keep(words[3])));
      }
      // The status is appended after the nested call has returned. The script's do_event makes no
      // requests for an event whose source is "trigger", so the statuses stand in request order.
      statuses_.push_back(send(vek::method_trigger, items));
    } else if (words[0] == "with_style") {
      // The number is the slot in the script's registry where make_ref stored the function: the
      // first free one, counting up from 1.
      host_arg_item ref{};
      ref.type = vek::item_type_function_ref;
      ref.value.i = std::atoi(words.at(1).c_str());
      // The items after the reference are the function's own arguments. They follow the event in
      // the call to styled, which is why its recorded line ends in "x 42".
      statuses_.push_back(send(vek::method_with_style,
                               {vek::item_text(0, "emphasis"), vek::item_boolean(0, true), ref,
                                vek::item_text(0, "x"), vek::item_int(0, 42)}));
    }
  }

  /* An event whose text variable holds the script's requests. */
  std::vector<host_arg_item> requesting(const char *name, const char *state,
                                        const char *requests) {
    // The list has full length with the name already set. A null requests leaves element 0 absent,
    // so event.text is nil and do_event asks the host for nothing; otherwise the requests are
    // separated by semicolons.
    std::vector<host_arg_item> list = event(name);
    list[39] = vek::item_text(vek::attr_event_state, keep(state));
    if (requests) list[0] = vek::item_text(153, keep(requests));
    return list;
  }

  // One status for each trigger or with_style request. It grows across dispatches, so tests that
  // loop over cases clear it first.
  std::vector<status_t> statuses_;
};

// Runs a trigger and then with_style within one do_event. The second request matters for the
// first: styled must again see "outer start", which it would not if the trigger's event stayed
// current after its dispatch.
TEST_F(tagset_style_test, ATriggerDispatchesItsEventAndTheOuterEventComesBack) {
  ASSERT_EQ(start("styles", styles_script), vek::status_ok);
  std::vector<host_arg_item> vars =
      requesting("Outer", "start", "trigger My_Trigger_Named_Longer_Than_32_Chars middle;with_style");
  // The copy is taken before the dispatch to show that the caller's list is handed back with the
  // id, type and pointer it had in the four elements that describe() reads, although a trigger
  // gives its own event other values for them.
  const std::vector<host_arg_item> before = vars;
  const int height = stack_height(tagset_);
  ASSERT_EQ(dispatch(vars, nullptr, event_output_), vek::status_ok);

  // Event names arrive in lower case, and the trigger's name is cut to 32 characters, which here
  // ends just after "32_". The outer event has no source or empty element, hence its two nils,
  // while the triggered one reports "trigger" and false.
  EXPECT_EQ(seen(),
            "outer start nil nil\n"
            "my_trigger_named_longer_than_32_ middle trigger false\n"
            "styled outer start nil nil from the style x 42");
  EXPECT_EQ(statuses_, (std::vector<status_t>{vek::status_ok, vek::status_ok}));
  EXPECT_TRUE(pushes_.size() == 1 && pops_.size() == 1) << "only with_style pushed a style";
  for (int32_t i : {vek::event_element_name, vek::event_element_empty, vek::event_element_state,
                    vek::event_element_source}) {
    EXPECT_EQ(vars[i].id, before[i].id) << i;
    EXPECT_EQ(vars[i].type, before[i].type) << i;
    EXPECT_EQ(vars[i].pointer, before[i].pointer) << i;
  }
  EXPECT_EQ(stack_height(tagset_), height);
}

TEST_F(tagset_style_test, ATriggerWithAStylePushesAndPopsItOnce) {
  ASSERT_EQ(start("styles", styles_script), vek::status_ok);
  struct trigger_case {
    const char *what;
    const char *request;
    status_t push, options, pop;
    status_t expected;
    size_t pushes, pops;
    const char *seen;
  };
  // A style that was pushed is popped even if the option list then fails, and that failure
  // outranks the pop's warning. A push that fails is not popped. In both situations the event is
  // not dispatched. Without a style the pop's status cannot show up, as no pop takes place, but
  // the option list is still needed. An error raised by the triggered do_event leaves the
  // trigger's status at ok.
  const trigger_case cases[] = {
      {"a style", "trigger t ok header", vek::status_ok, vek::status_ok, status_pop_warning,
       status_pop_warning, 1, 1, "outer s nil nil\nt ok trigger false"},
      {"no style", "trigger t ok", vek::status_ok, vek::status_ok, status_pop_warning,
       vek::status_ok, 0, 0, "outer s nil nil\nt ok trigger false"},
      {"a failing do_event is not the trigger's failure", "trigger t fail header",
       vek::status_ok, vek::status_ok, vek::status_ok, vek::status_ok, 1, 1,
       "outer s nil nil\nt fail trigger false"},
      {"the push fails", "trigger t ok header", status_push_refused, vek::status_ok,
       vek::status_ok, status_push_refused, 1, 0, "outer s nil nil"},
      {"the option list cannot be had", "trigger t ok header", vek::status_ok,
       status_query_refused, status_pop_warning, status_query_refused, 1, 1, "outer s nil nil"},
      {"the option list cannot be had, no style", "trigger t ok", vek::status_ok,
       status_query_refused, vek::status_ok, status_query_refused, 0, 0, "outer s nil nil"},
  };
  for (const trigger_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one tagset and one fixture, so calls and statuses left from the previous
    // case would spoil the counts below.
    pushes_.clear();
    pops_.clear();
    statuses_.clear();
    push_status_ = c.push;
    options_status_ = c.options;
    pop_status_ = c.pop;
    std::vector<host_arg_item> style_items = {vek::item_text(678, "green")};
    std::vector<host_arg_item> vars = requesting("outer", "s", c.request);
    // The outer dispatch succeeds in each case, including those where the trigger fails, since the
    // probe does not pass a request's failure on to the script.
    ASSERT_EQ(dispatch(vars, nullptr, event_output_, &style_items), vek::status_ok);
    EXPECT_EQ(statuses_, std::vector<status_t>{c.expected});
    // This must stop the test on a mismatch, because pushes_[0] is read next.
    ASSERT_EQ(pushes_.size(), c.pushes);
    EXPECT_EQ(pops_.size(), c.pops);
    // The items are checked by position as well as by id, so their order is part of what the test
    // fixes.
    if (c.pushes == 1) {
      const recorded_call &push = pushes_[0];
      ASSERT_EQ(push.items.size(), 5u);
      EXPECT_EQ(push.items[0].id, vek::attr_style);
      EXPECT_EQ(push.items[0].text, "header");
      EXPECT_EQ(push.items[1].id, 2343);
      EXPECT_EQ(push.items[1].type, vek::item_type_char);
      EXPECT_EQ(push.items[1].c, 'C');
      EXPECT_EQ(push.items[2].id, 132);
      EXPECT_EQ(push.items[2].i, 2535);
      EXPECT_EQ(push.items[3].id, vek::attr_style_flag);
      EXPECT_TRUE(push.items[3].boolean);
      EXPECT_EQ(push.items[4].id, vek::attr_continuation);
      EXPECT_EQ(push.items[4].list_count, 1);
      // Comparing addresses shows that the push receives the host's own array of style items and
      // not a copy of it.
      EXPECT_EQ(push.items[4].list, style_items.data());
    }
    if (c.pops == 1) {
      ASSERT_EQ(pops_[0].items.size(), 1u);
      EXPECT_EQ(pops_[0].items[0].id, 132);
      // The pop carries the same id and number, 132 and 2535, as the third item of the push.
      EXPECT_EQ(pops_[0].items[0].i, 2535);
    }
    std::string lines = seen();
    // The script's record keeps growing over the cases, so only its tail is compared. A triggered
    // event that should not have run would add a line after the outer one and change that tail.
    // The min keeps the subtraction from wrapping when the record is shorter than the expected
    // text.
    EXPECT_EQ(lines.substr(lines.size() - std::min(lines.size(), std::string(c.seen).size())),
              c.seen);
  }
}

TEST_F(tagset_style_test, WithStylePopsExactlyOnceAndReportsWhatFailed) {
  ASSERT_EQ(start("styles", styles_script), vek::status_ok);
  struct style_case {
    const char *what;
    bool fail;         /* the function raises an error */
    status_t push, options, pop;
    status_t expected;
    size_t pops;
    bool called;
    int message;       /* the first catalogued message, or 0 */
  };
  // Each successful push is matched by one pop, whether the function returns, raises an error or
  // is never reached. The pop's own status is reported only if nothing failed before it: with the
  // same warning from the pop, the first case returns the warning and the second returns the
  // script error. A refused push ends the request with neither a call nor a pop.
  const style_case cases[] = {
      {"the pop's status", false, vek::status_ok, vek::status_ok, status_pop_warning,
       status_pop_warning, 1, true, 0},
      {"the function fails", true, vek::status_ok, vek::status_ok,
       status_pop_warning, status_script_error, 1, true, 928},
      {"the option list cannot be had", false, vek::status_ok, status_query_refused,
       vek::status_ok, status_query_refused, 1, false, 0},
      {"the push fails", false, status_push_refused, vek::status_ok, vek::status_ok,
       status_push_refused, 0, false, 0},
  };
  for (const style_case &c : cases) {
    SCOPED_TRACE(c.what);
    pushes_.clear();
    pops_.clear();
    statuses_.clear();
    push_status_ = c.push;
    options_status_ = c.options;
    pop_status_ = c.pop;
    // The length of this text marks where the record stood before the case, so the later search
    // for "styled" skips lines left by earlier cases.
    const std::string before = seen();
    const int height = stack_height(tagset_);
    std::vector<host_arg_item> vars = requesting("outer", "s", "with_style");
    // Element 45 is what the script reads as event.value; the text "fail" makes styled raise its
    // error after it has recorded its line, so called is still true for that case.
    if (c.fail) vars[45] = vek::item_text(901, "fail");
    // The mark is set right before the dispatch so that only messages from this dispatch are
    // collected.
    size_t mark = log_mark();
    ASSERT_EQ(dispatch(vars, nullptr, event_output_), vek::status_ok);
    std::vector<std::string> lines = catalogued_since(mark);
    EXPECT_EQ(stack_height(tagset_), height);
    EXPECT_EQ(pushes_.size(), 1u);
    ASSERT_EQ(pops_.size(), c.pops);
    if (c.pops == 1) {
      // The number in with_style's pop is 4, where a trigger's pop has 2535.
      EXPECT_EQ(pops_[0].items.at(0).i, 4);
    }
    EXPECT_EQ(statuses_, std::vector<status_t>{c.expected});
    const bool called = seen().find("styled", before.size()) != std::string::npos;
    EXPECT_EQ(called, c.called);
    if (c.message) {
      ASSERT_FALSE(lines.empty());
      // With a start position of 0, rfind can match only at the beginning, so this is a prefix
      // test.
      EXPECT_EQ(lines[0].rfind("928: with_style|", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find("the styled function failed"), std::string::npos) << lines[0];
    } else {
      // The streamed lines[0] is evaluated only when the expectation fails, that is, when lines is
      // not empty.
      EXPECT_TRUE(lines.empty()) << lines[0];
    }
  }
}

// Separates two refusals: no dispatch is running, or one is running but no event output object is
// known. The order of the steps matters, since the tagset remembers the object from an earlier
// event and the second refusal can be seen only before the first dispatch that supplies one.
TEST_F(tagset_style_test, WithStyleAndTriggerOutsideADispatchFailCleanly) {
  ASSERT_EQ(start("styles", styles_script), vek::status_ok);
  host_arg_item ref{};
  ref.type = vek::item_type_function_ref;
  ref.value.i = 1;
  auto with_style = [&] {
    return send(vek::method_with_style,
                {vek::item_text(0, "emphasis"), vek::item_boolean(0, false), ref});
  };
  auto trigger = [&] {
    return send(vek::method_trigger, {vek::item_text(0, "t"), vek::item_text(0, "s"),
                                      vek::item_text(vek::attr_style, "header")});
  };
  EXPECT_EQ(with_style(), status_not_dispatching);
  // This is read before trigger() is called, so the inserts can only be those of the with_style
  // failure.
  EXPECT_EQ(session().inserts().peek(), std::vector<std::string>{"with_style"});
  EXPECT_EQ(trigger(), status_not_dispatching);

  /* An event that carries no event output object, with none before it. */
  std::vector<host_arg_item> vars = requesting("e", "s", "trigger t ok header;with_style");
  // The dispatch itself succeeds; both requests made inside it are refused, one status each.
  ASSERT_EQ(dispatch(vars), vek::status_ok);
  EXPECT_EQ(statuses_, (std::vector<status_t>{status_no_event_output, status_no_event_output}));

  /* After a dispatch that had one, outside any dispatch again. */
  ASSERT_EQ(dispatch(vars, nullptr, event_output_), vek::status_ok);
  // An event output object is known by now, yet the answer is still that no dispatch is running,
  // so having the object does not stand in for an active event.
  EXPECT_EQ(with_style(), status_not_dispatching);
  EXPECT_EQ(trigger(), status_not_dispatching);
  EXPECT_EQ(pushes_.size(), pops_.size());
}

// The two things a push needs live for different times: the event output object carries over to
// later events that bring none, while the style items belong to the one dispatch that passed them.
TEST_F(tagset_style_test, StylesUseTheEventsStyleItemsAndTheLastEventOutputObject) {
  ASSERT_EQ(start("styles", styles_script), vek::status_ok);
  std::vector<host_arg_item> style_items = {vek::item_text(678, "green"),
                                            vek::item_text(5135, "white")};
  std::vector<host_arg_item> first = requesting("first", "s", "with_style");
  ASSERT_EQ(dispatch(first, nullptr, event_output_, &style_items), vek::status_ok);
  std::vector<host_arg_item> second = requesting("second", "s", "with_style");
  ASSERT_EQ(dispatch(second), vek::status_ok) << "no 1776, no 1830";

  EXPECT_EQ(statuses_, (std::vector<status_t>{vek::status_ok, vek::status_ok}))
      << "the event output object of the first event serves the second";
  ASSERT_EQ(pushes_.size(), 2u);
  EXPECT_EQ(pushes_[0].items[4].list_count, 2);
  EXPECT_EQ(pushes_[0].items[4].list, style_items.data());
  // Item 4 is the continuation item. It is still present in the second push but has count 0 and a
  // null list, so no pointer into the first event's array remains.
  EXPECT_EQ(pushes_[1].items[4].list_count, 0)
      << "the first event's style items are not used once its dispatch has ended";
  EXPECT_EQ(pushes_[1].items[4].list, nullptr);
}

/* get_attribute answers what answer() gives: set(code) makes it. */
const char *attribute_script = R"(
attributes = {}
function set(code) answer = assert(loadstring(code)) end
function get_attribute(tagset, name)
  record(tostring(tagset == attributes), name)
  return answer()
end
function do_event() end
)";

TEST_F(tagset_style_test, GetAttributeAnswersInTheTypeTheHostAsks) {
  ASSERT_EQ(start("attributes", attribute_script), vek::status_ok);
  // Its address fills the query's value and pointer before each call. An answer that is left alone
  // still holds it, and one that should be zero or null shows that it was really overwritten.
  int marker = 0;
  struct answer_case {
    const char *code;
    uint16_t wanted;
    uint16_t type;         /* of the answer */
    const char *text;      /* for a text answer */
    double number;         /* for type 3, 5 and 13 answers */
    bool unchanged;        /* the query keeps its own type and value */
  };
  // Nil becomes the zero, null or empty value of the asked type, and infinity and NaN become 0.
  // Finite numbers lose their fraction towards zero and are clamped to the int range: -2.9 gives
  // -2 and 1e300 gives 2147483647. The answer's type may differ from the one asked: a number asked
  // for as text comes back as an int, and a string comes back as text even for a numeric type. An
  // object query is left as it was.
  const answer_case cases[] = {
      {"return nil", vek::item_type_int, vek::item_type_int, nullptr, 0, false},
      {"return nil", vek::item_type_text, vek::item_type_text, "", 0, false},
      {"return nil", vek::item_type_double, vek::item_type_double, nullptr, 0, false},
      {"return nil", vek::item_type_boolean, vek::item_type_boolean, nullptr, 0, false},
      {"return nil", vek::item_type_pointer, vek::item_type_pointer, nullptr, 0, false},
      {"return nil", vek::item_type_host_string, vek::item_type_host_string, nullptr, 0, false},
      {"return nil", vek::item_type_object, 0, nullptr, 0, true},
      {"return 1/0", vek::item_type_int, vek::item_type_int, nullptr, 0, false},
      {"return 0/0", vek::item_type_double, vek::item_type_double, nullptr, 0, false},
      {"return true", vek::item_type_text, vek::item_type_text, "1", 0, false},
      {"return false", vek::item_type_text, vek::item_type_text, "0", 0, false},
      {"return true", vek::item_type_int, vek::item_type_int, nullptr, 1, false},
      {"return true", vek::item_type_double, vek::item_type_double, nullptr, 1, false},
      {"return true", vek::item_type_boolean, vek::item_type_boolean, nullptr, 1, false},
      {"return true", vek::item_type_object, 0, nullptr, 0, true},
      {"return 2.9", vek::item_type_int, vek::item_type_int, nullptr, 2, false},
      {"return -2.9", vek::item_type_int, vek::item_type_int, nullptr, -2, false},
      {"return 2.9", vek::item_type_double, vek::item_type_double, nullptr, 2.9, false},
      {"return 2.9", vek::item_type_text, vek::item_type_int, nullptr, 2, false},
      {"return 1e300", vek::item_type_int, vek::item_type_int, nullptr, 2147483647, false},
      {"return -1e300", vek::item_type_int, vek::item_type_int, nullptr, -2147483648.0, false},
      {"return 'abc', 'ignored'", vek::item_type_int, vek::item_type_text, "abc", 0, false},
      {"return 'abc'", vek::item_type_double, vek::item_type_text, "abc", 0, false},
  };
  for (const answer_case &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " as type " + std::to_string(c.wanted));
    // set compiles the code into the global answer, which get_attribute then calls, so one loaded
    // script serves all the cases.
    ASSERT_EQ(call(tagset_, "set", {vek::item_text(0, c.code)}), vek::status_ok);
    host_arg_item query{};
    query.id = 5135;
    query.type = c.wanted;
    query.value.ptr = &marker;
    query.pointer = &marker;
    std::vector<host_arg_item> items = {query};
    // The items are passed as a named vector because the tagset writes its answer into the query
    // item itself.
    ASSERT_EQ(send(vek::method_get_script_attribute, items), vek::status_ok);
    const host_arg_item &answer = items[0];
    EXPECT_EQ(answer.id, 5135);
    // The type column is 0 in these rows and is not used; the answer is compared with the query
    // instead.
    if (c.unchanged) {
      EXPECT_EQ(answer.type, c.wanted);
      EXPECT_EQ(answer.value.ptr, &marker);
      continue;
    }
    ASSERT_EQ(answer.type, c.type);
    switch (c.type) {
      case vek::item_type_text:
        // An empty text is expected as length 0 with a null pointer, so it is checked by its parts
        // and no string is built from the pointer.
        if (*c.text == '\0') {
          EXPECT_EQ(answer.value.counted.length, 0);
          EXPECT_EQ(answer.pointer, nullptr);
        } else {
          EXPECT_EQ(std::string(static_cast<const char *>(answer.pointer),
                                answer.value.counted.length),
                    c.text);
        }
        break;
      case vek::item_type_int: EXPECT_EQ(answer.value.i, static_cast<int32_t>(c.number)); break;
      case vek::item_type_double: EXPECT_DOUBLE_EQ(answer.value.d, c.number); break;
      case vek::item_type_boolean:
        EXPECT_EQ(answer.value.counted.boolean, static_cast<uint32_t>(c.number));
        break;
      // Pointer and host string answers get here, both from nil, and must have replaced the
      // marker's address with null.
      default: EXPECT_EQ(answer.value.ptr, nullptr); break;
    }
  }
  EXPECT_NE(seen().find("true background"), std::string::npos)
      << "get_attribute receives the tagset's table and the attribute's name";
}

TEST_F(tagset_style_test, GetAttributeAnswersAUserdataAsAPointerOrAHostString) {
  ASSERT_EQ(start("attributes", attribute_script), vek::status_ok);
  // The userdata under this global stands for the tagset's own object, so the pointer and host
  // string answers must equal tagset_. An int cannot hold it, and that query keeps its 7.
  ASSERT_EQ(call(tagset_, "set", {vek::item_text(0, "return _G['vek.lua.obj']")}), vek::status_ok);
  for (uint16_t wanted : {vek::item_type_pointer, vek::item_type_host_string, vek::item_type_int}) {
    host_arg_item query{};
    query.id = 5135;
    query.type = wanted;
    query.value.i = 7;
    std::vector<host_arg_item> items = {query};
    ASSERT_EQ(send(vek::method_get_script_attribute, items), vek::status_ok);
    EXPECT_EQ(items[0].type, wanted);
    if (wanted == vek::item_type_int) EXPECT_EQ(items[0].value.i, 7) << "unchanged";
    else EXPECT_EQ(items[0].value.ptr, tagset_);
  }
}

// Covers a function that returns no value, an attribute id without a name, and a script without
// get_attribute. Returning nothing differs from returning nil: nil is answered with a zero value
// and ok, while a bare return gives status_unanswered.
TEST_F(tagset_style_test, GetAttributeFailures) {
  ASSERT_EQ(start("attributes", attribute_script), vek::status_ok);
  ASSERT_EQ(call(tagset_, "set", {vek::item_text(0, "return")}), vek::status_ok);
  // Cleared after set has run, so the inserts compared below come from the failed query alone.
  session().inserts().clear();
  std::vector<host_arg_item> query = {vek::item_query(5135)};
  EXPECT_EQ(send(vek::method_get_script_attribute, query), status_unanswered);
  EXPECT_EQ(session().inserts().peek(), (std::vector<std::string>{"background", "attributes"}));

  /* An id the host has no name for is asked for with an empty name. */
  ASSERT_EQ(call(tagset_, "set", {vek::item_text(0, "return 5")}), vek::status_ok);
  query = {vek::item_query(64999)};
  query[0].type = vek::item_type_int;
  EXPECT_EQ(send(vek::method_get_script_attribute, query), vek::status_ok);
  EXPECT_EQ(query[0].value.i, 5);
  std::string lines = seen();
  // Takes the last recorded line. The space after "true" is the separator that record puts before
  // the second value, which is the empty name.
  EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), "true ");

  /* Without get_attribute: the call's failure, already logged. */
  ASSERT_EQ(call(tagset_, "set", {vek::item_text(0, "get_attribute = nil")}), vek::status_ok);
  // set only compiled the assignment; calling the global answer directly is what runs it and
  // removes get_attribute.
  ASSERT_EQ(call(tagset_, "answer"), vek::status_ok);
  // Marked after the two helper calls so that the first message found belongs to the query.
  size_t mark = log_mark();
  EXPECT_EQ(send(vek::method_get_script_attribute, query), status_script_error);
  std::vector<std::string> logged = catalogued_since(mark);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0].rfind("929: get_attribute|", 0), 0u) << logged[0];
}

}  // namespace
}  // namespace vektest
