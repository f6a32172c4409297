/*
 * xob in a tagset under vekhost tagset: the objects the host lends the
 * script (its streams, the output-data object and the objects it holds,
 * the tagset itself, the class manager) cannot be ended by it, and the
 * run goes on writing;
 * objects the script makes are its own to end, once.
 */
#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

// Adds nothing to tagset_run but gives these tests their own suite name.
class xob_tagset : public tagset_run {};

// Each event but the last names an object the host owns; the script looks it up, tries to end it
// and writes the outcome to the body stream. term must raise an error, which pcall catches.
TEST_F(xob_tagset, ObjectsTheHostLentCannotBeEndedAndTheRunGoesOn) {
  std::string script = write("guard.lua", R"(
guard = {}
function attach_stream(kind, stream) guard[kind] = xob.bind(stream) end
local targets = {
  stream = function(tagset) return tagset.body end,
  output_data = function() return xob.bind(debug.getregistry()['vek.lua.xob.oda']) end,
  columns = function()
    local data = xob.bind(debug.getregistry()['vek.lua.xob.oda'])
    return data:gets('column_info_object').column_info_object
  end,
  tagset = function() return xob.bind(_G['vek.lua.obj']) end,
  classman = function() return xob.classman() end,
}
function do_event(tagset, event)
  local line = event.event_name
  local target = targets[line]
  if target then
    local object = target(tagset)
    local ok, message = pcall(object.term, object)
    line = line .. ": " .. tostring(ok) .. " " .. tostring(message)
  end
  assert(tagset.body:write(line .. "\n"))
end
)");
  // The stream event comes twice, the second time after the other objects, to show that the stream
  // is still refused and still written to. The last event has no entry in targets, so only its
  // name is written.
  std::string events = write("e.jsonl",
                             "{\"event\": \"stream\"}\n{\"event\": \"output_data\"}\n"
                             "{\"event\": \"columns\"}\n"
                             "{\"event\": \"tagset\"}\n{\"event\": \"classman\"}\n"
                             "{\"event\": \"stream\"}\n{\"event\": \"after\"}\n");
  vektest::run_result r = run_tagset(script, events);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(read(out + "/body.out"),
            "stream: false can't end the qel.stream object: the script does not own it\n"
            "output_data: false can't end the qel.outputdata object: the script does not own it\n"
            "columns: false can't end the qel.columninfo object: the script does not own it\n"
            "tagset: false can't end the qel.luatagset object: the script does not own it\n"
            "classman: false can't end the host.classmanager object: the script does not own it\n"
            "stream: false can't end the qel.stream object: the script does not own it\n"
            "after\n");
}

TEST_F(xob_tagset, AnObjectTheScriptMadeEndsOnce) {
  // The first term returns true. Afterwards the Lua value still finds its methods, but calling
  // one, term or insert, raises NULL object; index 2 of each pcall table is that message. The
  // assert raises an error should the line not be written.
  std::string script = write("made.lua", R"(
made = {}
function attach_stream(kind, stream) made[kind] = xob.bind(stream) end
function do_event(tagset, event)
  local list = xob.new_inst('collection.list')
  list:insert(event.event_name)
  local first = list:term()
  local again = {pcall(list.term, list)}
  local used = {pcall(list.insert, list, 1)}
  assert(tagset.body:write(table.concat({event.event_name, tostring(first), tostring(again[2]),
                                         tostring(used[2])}, " ") .. "\n"))
end
)");
  // Two events show that a new list can be made and ended each time, after an earlier one is gone.
  std::string events = write("e.jsonl", "{\"event\": \"one\"}\n{\"event\": \"two\"}\n");
  vektest::run_result r = run_tagset(script, events);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(read(out + "/body.out"), "one true NULL object NULL object\ntwo true NULL object NULL object\n");
}

}  // namespace
