/*
 * The tagset's life and its event dispatch: the check after the run, the
 * event table do_event receives, event names, what the caller's list holds
 * once a dispatch returns, short lists, script errors under message 934,
 * and the pool given back when the tagset ends.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "hostkernel/names.h"
#include "tests/modules/tagset_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// Drives one tagset per test with small Lua scripts and compares the status of each call, the text
// the script recorded and, after failures, the logged lines. A test starts the tagset first, then
// fills a list of variables by place and dispatches it, some with a list of options beside it.
// Recorded text gathers over the dispatches of one state, so expected texts are built in the order
// of the dispatches. Where a tagset is started again within a test, the one before is ended first.
constexpr status_t status_script_error = vek::status_code(0x801223A4u);
// Expected when the run itself went through but no global table of the tagset's name was found, as
// opposed to an error raised inside do_event.
constexpr status_t status_table_missing = vek::status_code(0x801223A7u);

/* do_event records every field of the event table, by name. */
const char *fields_script = R"(
fields = {}
function do_event(tagset, event)
  local names = {}
  for name in pairs(event) do names[#names + 1] = name end
  table.sort(names)
  for _, name in ipairs(names) do record(name, type(event[name]), event[name]) end
  record("--")
end
)";

// Adds nothing to its base; the type of its own gives these tests their suite name.
class tagset_dispatch_test : public tagset_test {};

TEST_F(tagset_dispatch_test, TheClassContinuesQelLuaAndInstallsItsEighteenMethods) {
  tagset_ = make_tagset();
  ASSERT_NE(tagset_, nullptr);
  hk::host_class *c = session().objects().find("QEL", "LUATAGSET");
  hk::host_class *lua = session().objects().find("QEL", "LUA");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->parent, lua);
  // The module code is padded with blanks to eight characters, so the two at the end belong to the
  // expected text.
  EXPECT_EQ(c->module_code, "VEKRUN  ");
  EXPECT_EQ(c->flags, 0x1u);
  EXPECT_EQ(c->instance_size, 208);
  // With equal offsets a method of the parent, which looks for its data at the parent's offset,
  // finds the script object in a tagset as well.
  EXPECT_EQ(c->record.instance_offset, lua->record.instance_offset)
      << "the tagset's instance data begins with the script object";
  // Eighteen ids, checked in one direction: a listed method that is not installed fails here,
  // while an additional one would go unnoticed, 3544 aside.
  for (uint32_t id : {3u, 6136u, 4u, 5036u, 5040u, 5039u, 5035u, 5043u, 5044u, 5045u, 2408u,
                      5467u, 5471u, 5037u, 5038u, 5042u, 5041u, 5475u})
    EXPECT_TRUE(c->installs(id)) << id;
  EXPECT_FALSE(c->installs(3544u)) << "runs are the parent's";
}

TEST_F(tagset_dispatch_test, TheRunFailsWhenTheScriptMakesNoTableNamedLikeTheTagset) {
  // The three cases are no global at all, a global of the wrong type, and an empty table, which is
  // enough. All of them define do_event, so the table alone decides the outcome.
  const std::pair<const char *, status_t> cases[] = {
      {"function do_event() end\n", status_table_missing},
      {"checked = 'a text, not a table'\nfunction do_event() end\n", status_table_missing},
      {"checked = {}\nfunction do_event() end\n", vek::status_ok},
  };
  for (const auto &[script, expected] : cases) {
    SCOPED_TRACE(script);
    end_tagset();
    // Emptied for each case, so that the single entry looked at below can come from this run
    // alone.
    session().inserts().clear();
    EXPECT_EQ(start("checked", script), expected);
    if (expected != vek::status_ok) {
      ASSERT_EQ(session().inserts().peek().size(), 1u);
      EXPECT_EQ(session().inserts().peek()[0], "tagsets.checked");
    }
    // A failed run still leaves a tagset behind, and with nothing left on its Lua stack.
    ASSERT_NE(tagset_, nullptr);
    EXPECT_EQ(stack_height(tagset_), 0);
  }
}

TEST_F(tagset_dispatch_test, TheConstructorKeepsTheOutputDataAndMakesTheEventCollection) {
  // The added function reads the registry entry directly, so the test sees what a script would
  // find there rather than what the tagset's own field says.
  ASSERT_EQ(start("fields", fields_script + std::string(R"(
function output_data() return debug.getregistry()["vek.lua.xob.oda"] end
)")),
            vek::status_ok);
  vek::tagset_object *ts = tagset_instance();
  EXPECT_EQ(ts->output_data_object, output_data_);
  ASSERT_NE(ts->event_collection, nullptr);
  EXPECT_STREQ(vek::object_class(ts->event_collection)->info->class_name, "LIST");
  host_arg_item results{};
  ASSERT_EQ(call(tagset_, "output_data", {}, &results), vek::status_ok);
  // The results come as one item whose counted length is the number of results and whose pointer
  // leads to the array of them. The length is asserted before element 0 is read.
  ASSERT_EQ(results.value.counted.length, 1);
  const host_arg_item &oda = static_cast<host_arg_item *>(results.pointer)[0];
  EXPECT_EQ(oda.type, vek::item_type_pointer);
  EXPECT_EQ(oda.value.ptr, output_data_);
}

// A variable's field name depends on its place and not on its id, but an id of 0 means there is no
// element. Nine places are filled here and four give a field: the others have no id, a type that
// is not handed on (7 and 17), an empty text or a missing value.
TEST_F(tagset_dispatch_test, TheEventTableNamesVariablesByPlaceAndOptionsByTheHostsNames) {
  ASSERT_EQ(start("fields", fields_script), vek::status_ok);
  std::vector<host_arg_item> vars = event("Row");
  vars[14] = vek::item_int(900, 3);                       /* row */
  vars[45] = vek::item_double(901, 2.5);                  /* value */
  vars[25] = vek::item_boolean(902, true);                /* empty */
  vars[2] = vek::item_text(903, "North");                 /* name */
  vars[0] = vek::item_text(0, "no id: no field");         /* text */
  vars[6] = vek::item_u64_ref(904, &vars);                /* path: type 7 */
  vars[8] = vek::item_pointer(905, &vars);                /* url: type 17 */
  vars[9] = vek::item_text(906, "", 0);                   /* target: empty */
  host_arg_item missing = vek::item_double(907, 0);
  // A missing value is one exact bit pattern, so it is stored through the integer member instead
  // of being assigned as a double.
  missing.value.u64 = vek::missing_double_bits;
  vars[10] = missing;                                     /* rowspan: missing */
  std::vector<host_arg_item> opts = options();
  opts[0] = vek::item_text(5135, "red");                  /* background */
  // No option name goes with 9999, yet the field is called foreground: place 1 settles it.
  opts[1] = vek::item_text(9999, "named by its place");   /* foreground */
  opts[150] = vek::item_text(105, "strong");              /* emphasis */
  // Place 151 lies past the last named option, so even an id used for a named one at place 0 gives
  // no field.
  opts[151] = vek::item_text(5135, "past the named options");

  ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
  // The second block of the expected text lacks the three option fields, which also shows that
  // nothing of the first event's table is carried over.
  ASSERT_EQ(dispatch(vars), vek::status_ok) << "an option list without its array";

  EXPECT_EQ(seen(),
            "background string red\n"
            "emphasis string strong\n"
            "empty boolean true\n"
            "event_name string row\n"
            "foreground string named by its place\n"
            "name string North\n"
            "row number 3\n"
            "value number 2.5\n"
            "--\n"
            "empty boolean true\n"
            "event_name string row\n"
            "name string North\n"
            "row number 3\n"
            "value number 2.5\n"
            "--");
}

/* do_event records how many fields the event table has, then every field
 * but the event name as name=value, sorted; or, for a full table, the
 * count and the sum of the values. */
const char *count_script = R"(
fields = {}
function do_event(tagset, event)
  local count, sum, names = 0, 0, {}
  for name, value in pairs(event) do
    count = count + 1
    if name ~= "event_name" then
      names[#names + 1] = name .. "=" .. tostring(value)
      if type(value) == "number" then sum = sum + value end
    end
  end
  table.sort(names)
  if count > 10 then record(count, sum) else record(count, table.concat(names, ",")) end
end
)";

/* The host's name of an option, as the tagset gives it: lower case. */
std::string option_name(int32_t index) {
  std::string text(hk::id_name(vek::event_option_codes[index]));
  // tolower is defined for the values of unsigned char and EOF, so a plain char, which may be
  // negative, is converted first.
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Counting the fields catches what a look at single names would miss, namely a field too many.
// With one element set the count is 2, that element and event_name, so place 5 gives the line "2
// <name of 5>=5".
TEST_F(tagset_dispatch_test, TheEventTableHoldsExactlyThePresentElements) {
  ASSERT_EQ(start("fields", count_script), vek::status_ok);
  std::string expected;
  // Joins the lines with a newline and puts none before the first, the form in which the recorded
  // text is compared.
  auto expect = [&](const std::string &line) { expected += (expected.empty() ? "" : "\n") + line; };

  /* One element present at each place of either list, the name aside. */
  for (int32_t i = 0; i < variable_count; ++i) {
    // This place holds the event's name, put there by event(); a number written over it would take
    // the name away.
    if (i == vek::event_element_name) continue;
    std::vector<host_arg_item> vars = event("Cell");
    // The value is the place itself, so an element handed over under a neighbour's name shows in
    // the line. At i = 0 the value is 0 and still gives a field, since the id is not 0.
    vars[i] = vek::item_int(900, i);
    ASSERT_EQ(dispatch(vars), vek::status_ok) << i;
    expect("2 " + std::string(vek::event_variable_names[i]) + "=" + std::to_string(i));
  }
  for (int32_t i = 0; i < vek::event_option_named; ++i) {
    std::vector<host_arg_item> vars = event("Cell");
    std::vector<host_arg_item> opts = options();
    // Values from 1000 on keep the options apart from the variables in a failing line.
    opts[i] = vek::item_int(901, 1000 + i);
    ASSERT_EQ(dispatch(vars, &opts), vek::status_ok) << i;
    expect("2 " + option_name(i) + "=" + std::to_string(1000 + i));
  }
  /* Only the name; and the last elements of both lists beside the first. */
  {
    std::vector<host_arg_item> vars = event("Cell");
    std::vector<host_arg_item> opts = options();
    ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
    // The blank at the end is wanted: the script records the count 1 and an empty text, and the
    // two are joined by a blank.
    expect("1 ");
    // The same list is dispatched a second time, which works because its name element holds the
    // event's name again after the first.
    vars[0] = vek::item_int(900, 1);
    vars[variable_count - 1] = vek::item_int(900, 2);
    opts[0] = vek::item_int(901, 3);
    opts[vek::event_option_named - 1] = vek::item_int(901, 4);
    ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
    std::vector<std::string> names = {
        "text=1", std::string(vek::event_variable_names[variable_count - 1]) + "=2",
        option_name(0) + "=3", option_name(vek::event_option_named - 1) + "=4"};
    // The script sorts the finished name=value texts and not the bare names, so the expected ones
    // are sorted in the same form.
    std::sort(names.begin(), names.end());
    std::string line = "5 ";
    for (size_t k = 0; k < names.size(); ++k) line += (k ? "," : "") + names[k];
    expect(line);
  }
  /* Every element of both lists present: far more than the room made. */
  {
    std::vector<host_arg_item> vars = event("Cell");
    std::vector<host_arg_item> opts = options();
    int64_t sum = 0;
    for (int32_t i = 0; i < variable_count; ++i) {
      if (i == vek::event_element_name) continue;
      vars[i] = vek::item_int(900, i);
      sum += i;
    }
    for (int32_t i = 0; i < option_count; ++i) {
      opts[i] = vek::item_int(901, 1000 + i);
      // Options past the named ones are set but left out of the sum, so one that slipped into the
      // table would change both the count and the sum.
      if (i < vek::event_option_named) sum += 1000 + i;
    }
    ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
    // The name's place was skipped in the sum but counts as event_name, so the total is
    // variable_count plus the named options. That is above 10, hence the script records the sum
    // instead of the names.
    expect(std::to_string(variable_count + vek::event_option_named) + " " + std::to_string(sum));
  }
  EXPECT_EQ(seen(), expected);
}

TEST_F(tagset_dispatch_test, EachEventGoesToTheTableOfTheScriptRunLast) {
  // Both scripts make both tables, so the presence of a table cannot decide which one receives the
  // event; what decides is the name of the script run last.
  const char *tables = "first = {name = 'first'}\nsecond = {name = 'second'}\n"
                       "function do_event(tagset, event) record(tagset.name) end\n";
  ASSERT_EQ(start("first", tables), vek::status_ok);
  std::vector<host_arg_item> vars = event("doc");
  ASSERT_EQ(dispatch(vars), vek::status_ok);
  /* Runs after the first leave the prelude's record and seen as they are. */
  write_script("second", tables);
  // The table firsts is the same Lua table as first, so its events record "first". The run's name
  // picks the global, and the global may be an alias.
  write_script("firsts", "firsts = first\n");
  for (const char *name : {"tagsets.second", "tagsets.firsts", "tagsets.second"}) {
    ASSERT_EQ(run(tagset_, name), vek::status_ok) << name;
    ASSERT_EQ(dispatch(vars), vek::status_ok) << name;
  }
  EXPECT_EQ(seen(), "first\nsecond\nfirst\nsecond");
}

/* A state that makes a table of some 2.6 KB per event and drops it keeps
 * its heap bounded: the collector of a tagset's state runs. */
TEST_F(tagset_dispatch_test, TheHeapStaysBoundedOverManyEvents) {
  ASSERT_EQ(start("heap", R"(
heap = {peak = 0, first = nil}
function do_event(tagset, event)
  local kb = collectgarbage("count")
  tagset.first = tagset.first or kb
  if kb > tagset.peak then tagset.peak = kb end
end
function peak() return heap.peak - heap.first end
)"),
            vek::status_ok);
  // At some 2.6 KB an event, 20000 events come to about 52000 KB, more than twelve times the 4096
  // KB allowed below. Without a collector at work the test would fail clearly.
  constexpr int events = 20000;  /* some 50 MB of event tables in all */
  for (int n = 0; n < events; ++n) {
    std::vector<host_arg_item> vars = event("Row");
    vars[14] = vek::item_int(900, n);
    ASSERT_EQ(dispatch(vars), vek::status_ok);
  }
  host_arg_item results{};
  ASSERT_EQ(call(tagset_, "peak", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 1);
  // The first event sets both first and peak to the same reading, so the growth starts at 0 and
  // cannot be negative.
  const double growth_kb = static_cast<host_arg_item *>(results.pointer)[0].value.d;
  EXPECT_LT(growth_kb, 4096.0) << "the heap grew by " << growth_kb << " KB";
}

TEST_F(tagset_dispatch_test, OptionElementsFrom151OnGiveNoField) {
  ASSERT_EQ(start("fields", fields_script), vek::status_ok);
  // A list from variables() carries no event name, so the expected text has no event_name line
  // either.
  std::vector<host_arg_item> vars = variables();
  std::vector<host_arg_item> opts(160);
  // Place 150 is the last that has a name; 151, 152 and the list's last place, 159, lie beyond it.
  for (int32_t i : {150, 151, 152, 159}) opts[i] = vek::item_text(105, "x");
  ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
  EXPECT_EQ(seen(), "emphasis string x\n--");
}

TEST_F(tagset_dispatch_test, EventNamesReachTheScriptLowerCasedAndCutTo32Characters) {
  ASSERT_EQ(start("fields", "fields = {}\n"
                            "function do_event(tagset, event) record(event.event_name) end\n"),
            vek::status_ok);
  // The third name has 26 letters, an underscore and six digits, 33 characters in all, so it loses
  // exactly its last one. An empty name gives no field, and the script reads nil.
  const std::pair<const char *, const char *> cases[] = {
      {"TABLE", "table"},
      {"Header_Row", "header_row"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ_123456", "abcdefghijklmnopqrstuvwxyz_12345"},
      {"A_Name_Of_Forty_Characters_Is_Cut_At_32", "a_name_of_forty_characters_is_cu"},
      {"", "nil"},
  };
  std::string expected;
  for (const auto &[name, seen_name] : cases) {
    std::vector<host_arg_item> vars = event(name);
    ASSERT_EQ(dispatch(vars), vek::status_ok) << name;
    expected += std::string(expected.empty() ? "" : "\n") + seen_name;
  }
  EXPECT_EQ(seen(), expected);
}

/* The field names are made once per state and kept in its registry: a new
 * state, or one whose kept names were taken away, names its fields all the
 * same. */
TEST_F(tagset_dispatch_test, EveryStateNamesItsFieldsEvenWhenTheKeptNamesAreGone) {
  // The script records its event first and then removes the registry's tables kept under userdata
  // keys, so the second event of a state meets a registry without the names. Lua allows setting an
  // existing field to nil while pairs runs over the table.
  const char *script =
      "fields = {}\n"
      "function do_event(tagset, event)\n"
      "  record(event.event_name, event.row, event.background)\n"
      "  local registry = debug.getregistry()\n"
      "  for key, value in pairs(registry) do\n"
      "    if type(key) == 'userdata' and type(value) == 'table' then registry[key] = nil end\n"
      "  end\n"
      "  collectgarbage()\n"
      "end\n";
  // The second round runs in a new Lua state, which shows that the names do not depend on what an
  // earlier state had kept.
  for (int state = 0; state < 2; ++state) {
    SCOPED_TRACE(state);
    end_tagset();
    ASSERT_EQ(start("fields", script), vek::status_ok);
    std::vector<host_arg_item> opts = options();
    opts[0] = vek::item_text(5135, "red");
    for (int32_t row : {1, 2}) {
      std::vector<host_arg_item> vars = event("Row");
      vars[14] = vek::item_int(900, row);
      ASSERT_EQ(dispatch(vars, &opts), vek::status_ok);
    }
    EXPECT_EQ(seen(), "row 1 red\nrow 2 red");
  }
}

TEST_F(tagset_dispatch_test, OnceTheDispatchReturnsTheCallersListHoldsItsOwnItemsAgain) {
  ASSERT_EQ(start("fields", "fields = {}\n"
                            "function do_event(tagset, event)\n"
                            "  if event.event_name == 'boom' then error('boom') end\n"
                            "end\n"),
            vek::status_ok);
  // "Fine" returns normally and "BOOM", lower-cased to boom, raises an error, so both ways out of
  // a dispatch have to put the caller's items back.
  for (const char *name : {"Fine", "BOOM"}) {
    SCOPED_TRACE(name);
    std::vector<host_arg_item> vars = event(name);
    std::vector<host_arg_item> style_items = {vek::item_text(5135, "blue")};
    const host_arg_item before = vars[vek::event_element_name];
    // The status is not looked at, since it differs between the two names while the checks below
    // hold for both.
    dispatch(vars, nullptr, event_output_, &style_items);
    const host_arg_item &after = vars[vek::event_element_name];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.type, before.type);
    EXPECT_EQ(after.value.counted.length, before.value.counted.length);
    // Comparing the address, and not the text, shows that the element points to the caller's own
    // buffer again and not to a copy.
    EXPECT_EQ(after.pointer, before.pointer);
    vek::tagset_object *ts = tagset_instance();
    // The lists are locals of this loop and are gone after the round; a pointer kept in the tagset
    // would then lead to freed memory.
    EXPECT_EQ(ts->current_event_variables, nullptr);
    EXPECT_EQ(ts->current_event_variable_count, 0);
    EXPECT_EQ(ts->style_items, nullptr);
    EXPECT_EQ(ts->style_item_count, 0);
    EXPECT_EQ(ts->dispatch_depth, 0u);
    EXPECT_EQ(ts->event_output_object, event_output_) << "kept for the next event";
  }
}

TEST_F(tagset_dispatch_test, AListShorterThanTheNameTableIsNeverReadOrWrittenPastItsCount) {
  // The wrapper records the event, then asks for a trigger once. The depth flag is set before the
  // request, so the inner do_event does not ask again and the recursion ends at two levels.
  ASSERT_EQ(start("fields", std::string(fields_script) + R"(
local dispatch = do_event
local depth = 0
function do_event(tagset, event)
  dispatch(tagset, event)
  if depth == 0 then
    depth = 1
    host("trigger")
    depth = 0
  end
end
)"),
            vek::status_ok);
  on_request_ = [&](const std::string &) {
    EXPECT_EQ(send(vek::method_trigger,
                   {vek::item_text(0, "Inner"), vek::item_text(0, "during")}),
              vek::status_ok);
  };
  /* Twenty elements of a longer array: the rest guards what follows them. */
  std::vector<host_arg_item> array(vek::event_variable_count);
  // A guard would show as a field in the recorded text if it were read, and as a changed id or
  // pointer if it were written.
  for (auto &item : array) item = vek::item_text(3164, "guard");
  for (int32_t i = 0; i < 20; ++i) array[i] = host_arg_item{};
  array[2] = vek::item_text(903, "short");
  const std::vector<host_arg_item> guards(array.begin() + 20, array.end());
  ASSERT_EQ(send(vek::method_do_event,
                 {vek::item_list(0, array.data(), 20), vek::item_list(0, nullptr, 0),
                  vek::item_object(vek::attr_event_output, event_output_)}),
            vek::status_ok);

  for (size_t i = 0; i < guards.size(); ++i) {
    EXPECT_EQ(array[20 + i].id, guards[i].id) << 20 + i;
    EXPECT_EQ(array[20 + i].pointer, guards[i].pointer) << 20 + i;
  }
  EXPECT_EQ(seen(),
            "name string short\n--\n"
            "name string short\n--")
      << "no event name, state or source: those elements lie past the count";
}

TEST_F(tagset_dispatch_test, AFailingDoEventIsLoggedUnder934AndTheNextEventIsDispatched) {
  ASSERT_EQ(start("boom", R"(
boom = {}
local function explode(name) error("the " .. name .. " event") end
function do_event(tagset, event)
  if event.event_name == "boom" then explode(event.event_name) end
  record("dispatched", event.event_name)
end
)"),
            vek::status_ok);
  const int height = stack_height(tagset_);
  std::vector<host_arg_item> first = event("first"), boom = event("Boom"), next = event("next");
  ASSERT_EQ(dispatch(first), vek::status_ok);
  // The mark is set just before the failing dispatch and the lines are taken before the next one,
  // so they belong to this failure alone.
  size_t mark = log_mark();
  EXPECT_EQ(dispatch(boom), status_script_error);
  std::vector<std::string> lines = catalogued_since(mark);
  EXPECT_EQ(stack_height(tagset_), height);
  EXPECT_EQ(dispatch(next), vek::status_ok);
  EXPECT_EQ(seen(), "dispatched first\ndispatched next");

  // One line for the message, one for the traceback's heading and at least two for its frames. The
  // assertion also guards the indexing below.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("934: boom|", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("the boom event"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "931: stack traceback:");
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("930: ", 0), 0u) << lines[i];
  bool names_explode = false;
  // The call of explode is no tail call, so its frame is still on the stack when the traceback is
  // made.
  for (const std::string &line : lines) names_explode |= line.find("explode") != std::string::npos;
  EXPECT_TRUE(names_explode) << "the traceback names the failing function";
}

TEST_F(tagset_dispatch_test, AScriptWithoutDoEventFailsEachEventAndKeepsItsStack) {
  // The run succeeds because the table exists; that do_event is nil comes to light when an event
  // is dispatched.
  ASSERT_EQ(start("nothing", "nothing = {}\n"), vek::status_ok);
  const int height = stack_height(tagset_);
  // The second round shows that a failure leaves nothing behind: same status, same message, same
  // stack height.
  for (int round = 0; round < 2; ++round) {
    std::vector<host_arg_item> vars = event("doc");
    size_t mark = log_mark();
    EXPECT_EQ(dispatch(vars), status_script_error);
    std::vector<std::string> lines = catalogued_since(mark);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("934: doc|", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("attempt to call a nil value"), std::string::npos) << lines[0];
    EXPECT_EQ(stack_height(tagset_), height);
  }
}

TEST_F(tagset_dispatch_test, EndingATagsetGivesEveryPoolByteBack) {
  // The script is written and run by hand, since the pool has to be measured between assigning the
  // folder and making the tagset.
  write_script("ends", std::string(tagset_script_prelude) + R"(
ends = {events = {}}
function do_event(tagset, event)
  tagset.events[#tagset.events + 1] = string.rep(event.event_name, 100)
end
)");
  assign_script_folder();
  const int64_t before = pool().live_bytes;
  tagset_ = make_tagset();
  ASSERT_NE(tagset_, nullptr);
  ASSERT_EQ(run(tagset_, "tagsets.ends"), vek::status_ok);
  for (const char *name : {"doc", "table", "row", "data"}) {
    std::vector<host_arg_item> vars = event(name);
    ASSERT_EQ(dispatch(vars, nullptr, event_output_), vek::status_ok);
  }
  // Without this check the equality below would also hold if the tagset never took anything from
  // the pool.
  EXPECT_GT(pool().live_bytes, before);
  end_tagset();
  EXPECT_EQ(pool().live_bytes, before);
}

}  // namespace
}  // namespace vektest
