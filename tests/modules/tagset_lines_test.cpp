/*
 * The lines of an event file that are no events, and the tagset's calls
 * back into itself, run through vekhost tagset over the stand-in's real
 * output layer: what the script is handed, in which types and order, what
 * the output layer makes once, and how failures show.
 */
#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

/* Writes a line to the body stream for everything it is handed. */
const char *probe_tagset = R"(
probe = {}
local me = xob.bind(_G["vek.lua.obj"])
local function say(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  assert(probe.body:write(table.concat(parts, " ") .. "\n"))
end
local function listed(t)
  if t == nil then return "nil" end
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = k .. "=" .. type(t[k]) .. ":" .. tostring(t[k]) end
  return table.concat(parts, ",")
end
function attach_stream(kind, stream)
  probe[kind] = xob.bind(stream)
  if probe.body and kind ~= "body" then say("attach", kind) end
end
function push_stream(kind) say("push", kind) end
function detach_stream(kind) say("detach", kind) end
function merge_options(tagset, options) say("merge", listed(options)) end
function set_byvars(tagset, by) say("by", listed(by)) end
local asked = 0
function get_event_attribute(tagset, name, attribute)
  asked = asked + 1
  say("asked", name, attribute, asked)
  if attribute == "nothing" then return end
  return attribute .. " of " .. name
end
function do_event(tagset, event)
  local style = {["<out>style"] = ""}
  assert(me:current_style(style))
  if event.event_name == "styled" then
    local ok = me:with_style("note", false, function(e, extra)
      local inner = {["<out>style"] = ""}
      assert(me:current_style(inner))
      say("with_style", inner["<out>style"], e.font_style, e.background, extra)
      if extra == "fail" then error("the styled function failed") end
    end, event.value)
    if not ok then say("with_style failed") end
    assert(me:trigger("again", "inner"))
    assert(me:trigger("again", "styled", {style = "header"}))
  elseif event.event_name == "again" then
    say("trigger", event.state, event.source, style["<out>style"], tostring(event.font_weight))
    return
  end
  say("event", event.event_name, style["<out>style"], tostring(event.state))
end
)";

// The probe tagset writes a line for nearly every callback it receives, so the body stream doubles
// as a record of the calls in their order. The tests compare that text, and the log for what
// vekhost itself says.
class TagsetLines : public tagset_run {
 protected:
  /* Runs the probe tagset over the lines; the body it wrote is in body(). */
  vektest::run_result run_probe(const std::string &lines) {
    return run_tagset(write("probe.lua", probe_tagset), write("e.jsonl", lines));
  }
  std::string body() { return read(out + "/body.out"); }
};

/* The table a collection becomes holds texts; an empty one is no table. */
TEST_F(TagsetLines, TablesAreHandedWithTheNamesWrittenAndTextValues) {
  // The numbers 3 and 0.5 arrive as the texts "3" and "0.5", and the key Doc keeps its capital.
  // Each line of input is an event file line of its own.
  vektest::run_result r = run_probe(
      "{\"merge_options\": {\"Doc\": \"help\", \"n\": 3, \"r\": 0.5}}\n"
      "{\"by\": {\"region\": \"North\", \"year\": 2024}}\n"
      "{\"by\": {}}\n");
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(body(),
            "merge Doc=string:help,n=string:3,r=string:0.5\n"
            "by region=string:North,year=string:2024\n"
            "by nil\n");
}

TEST_F(TagsetLines, StreamsAreAttachedOnceAndEventObjectsMadeOnce) {
  // The stream is named three ways, as contents, as kind 2 and as Contents, and all of them mean
  // the same stream: it is attached at the first push and not again. Attaching body is not
  // recorded, since the probe leaves it out.
  vektest::run_result r = run_probe(
      "{\"push_stream\": \"contents\"}\n"
      "{\"detach_stream\": 2}\n"
      "{\"push_stream\": \"Contents\"}\n"
      "{\"detach_stream\": \"body\"}\n"
      "{\"event_object\": \"total\"}\n"
      "{\"event_object\": \"total\", \"ask\": [\"Label\"]}\n"
      "{\"event_object\": \"total\", \"ask\": [\"label\", \"width\"]}\n"
      "{\"event_object\": \"other\", \"ask\": [\"label\"]}\n");
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  // The numbers count the questions that reach the script. "Label" is asked as label and gets 1;
  // the next line's label is answered from what was kept, so width is 2; the other object has
  // answers of its own, so its label is 3.
  EXPECT_EQ(body(),
            "attach contents\npush contents\ndetach contents\npush contents\ndetach body\n"
            "asked total label 1\nasked total width 2\nasked other label 3\n");
  // The log has four notes for three questions: a kept answer is reported again although the
  // script was not asked again.
  EXPECT_EQ(r.out,
            "NOTE: The attribute label of the event object total is \"label of total\".\n"
            "NOTE: The attribute label of the event object total is \"label of total\".\n"
            "NOTE: The attribute width of the event object total is \"width of total\".\n"
            "NOTE: The attribute label of the event object other is \"label of other\".\n");
}

TEST_F(TagsetLines, StylesAndTriggersFromTheScriptUseTheEventOutputObject) {
  vektest::run_result r = run_probe(
      "{\"event\": \"styled\", \"vars\": {\"value\": \"x\"}, "
      "\"options\": {\"background\": \"#fff\"}, \"style\": \"data\"}\n"
      "{\"event\": \"plain\", \"vars\": {\"state\": \"start\"}}\n"
      "{\"event\": \"styled\", \"vars\": {\"value\": \"fail\"}, "
      "\"style\": \"table\"}\n");
  // The status is 0 in spite of the failing function, because the script receives the failure from
  // with_style as a result and carries on.
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  /* After the function, the trigger and the failure, the event is written
   * in its own style again. */
  EXPECT_EQ(body(),
            "with_style note italic #fff x\n"
            "trigger inner trigger data nil\n"
            "trigger styled trigger header bold\n"
            "event styled data nil\n"
            "event plain  start\n"
            "with_style note italic nil fail\n"
            "with_style failed\n"
            "trigger inner trigger table nil\n"
            "trigger styled trigger header bold\n"
            "event styled table nil\n");
  EXPECT_NE(r.out.find("the styled function failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("with_style"), std::string::npos) << r.out;
}

TEST_F(TagsetLines, AFailedLineIsLoggedWithItsKindAndTheOthersStillRun) {
  vektest::run_result r = run_probe(
      "{\"ask\": [\"title\"]}\n"
      "{\"event_object\": \"total\", \"ask\": [\"nothing\"]}\n"
      "{\"event_object\": \"total\", \"ask\": [\"nothing\"]}\n"
      "{\"event\": \"plain\"}\n");
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  // The first three lines fail and the fourth still runs, so the count is 3 of 4 and the exit
  // status is 1.
  EXPECT_NE(r.err.find("3 of 4 events failed"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("The script function get_attribute failed"), std::string::npos) << r.out;
  // Lines are counted from 1, and the kind logged is the key event_object, not ask.
  EXPECT_NE(r.out.find("(event_object, line 3)"), std::string::npos) << r.out;
  // The same question is put to the script twice, 1 and 2, where a kept answer would have stopped
  // the second.
  EXPECT_EQ(body(),
            "asked total nothing 1\nasked total nothing 2\nevent plain  nil\n")
      << "an answer of nothing is not kept";
}

}  // namespace
