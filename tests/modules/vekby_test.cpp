/*
 * vekby through vekhost: a tagset over two BY groups (the variables kept
 * as a shallow copy, titles filled in and cut, columns described), the
 * same calls outside a tagset, a malformed BY line, and the example quoted
 * in the README.
 */
#include <string>

#include "tests/modules/readme_quote.h"
#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

// Runs Lua scripts that use vekby and compares what they print with exact texts. Most tests go
// through run(), which writes a tagset script and an event file and starts a tagset run over them;
// the others run a plain script or the shipped example. BY values reach a script through its
// set_byvars function, which hands a table to vekby before later events read it.
class Vekby : public tagset_run {
 protected:
  // The prelude defines an empty attach_stream, so a test body holds just the functions it is
  // about.
  vektest::run_result run(const std::string &tagset_body, const std::string &events) {
    const std::string script = write("bytest.lua", "bytest = {}\n"
                                                   "function attach_stream(kind, stream) end\n" +
                                                       tagset_body);
    return run_tagset(script, write("events.jsonl", events), {"--registry", root + "/registry"});
  }
};

// The table event comes before the first BY line, so its handler runs with no BY variables set.
// The second group spells the name Region and has a two-byte letter in its value, for the name
// matching and the cutting of titles.
const char two_groups[] =
    "{\"event\": \"table\", \"vars\": {\"state\": \"start\"}}\n"
    "{\"by\": {\"region\": \"North\", \"year\": 2024}}\n"
    "{\"event\": \"colspec\", \"vars\": {\"name\": \"units\", \"label\": \"Units\", \"type\": \"num\", "
    "\"vekformat\": \"comma8.\", \"colstart\": 1}}\n"
    "{\"event\": \"colspec\", \"vars\": {\"name\": \"region\", \"label\": \"\", \"type\": \"char\", "
    "\"colstart\": 2, \"colwidth\": 12}}\n"
    "{\"event\": \"show\"}\n"
    "{\"by\": {\"Region\": \"Süd\", \"year\": 2025.5}}\n"
    "{\"event\": \"show\"}\n";

TEST_F(Vekby, ATagsetOverTwoByGroups) {
  // The script changes t.region after the call, which must not show, and counts in inner after the
  // call, which must: the copy is shallow, so inner stays the same table and seen reads 1, then 2.
  vektest::run_result r = run(R"(
local inner = {}
function set_byvars(tagset, by)
  local t = {region = by.region or by.Region, year = by.year, inner = inner}
  vekby.set_byvars(t)
  t.region = "changed after the call"
  inner.seen = (inner.seen or 0) + 1
end
local function info(name)
  local i = vekby.var_info(name)
  if not i then return name .. " nil" end
  local keys = {}
  for k, v in pairs(i) do keys[#keys + 1] = k .. "=" .. tostring(v) end
  table.sort(keys)
  return name .. " " .. table.concat(keys, " ")
end
function do_event(tagset, event)
  if event.event_name == "table" then
    print("before", pcall(vekby.get, "region"))
  end
  if event.event_name ~= "show" then return end
  print(vekby.get("region"), vekby.get("year"), vekby.get("inner") == inner, vekby.get("inner").seen,
        vekby.get("nosuch"))
  local n = 0
  for k, v in vekby.vars() do n = n + 1 end
  print("vars", n)
  print("[" .. vekby.title("{by1} {by2} {byname1} {by:REGION} {bygroup} {by9} {by:none} {by}   ") .. "]")
  local long = vekby.title(string.rep("a", 600))
  print(#long, long == string.rep("a", 512))
  local cut = vekby.title(string.rep("x", 503) .. "{bygroup}")
  print(#cut, cut:sub(-4))
  print(info("units"))
  print(info("REGION"))
  print(info("nosuch"))
end
)", two_groups);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  // Unknown placeholders stay as written and trailing blanks go. The 503 x's leave 9 bytes of the
  // 512 for {bygroup}: "region=No" fits exactly, while "Region=S" takes 8 and the first byte of
  // "ü" would be the ninth, hence 511. The empty label of region is left out of its description.
  EXPECT_EQ(r.out,
            "before false attempt to index a nil value\n"
            "North 2024 true 1 nil\n"
            "vars 3\n"
            "[North 2024 region North region=North year=2024 {by9} {by:none} {by}]\n"
            "512 true\n"
            "512 n=No\n"
            "units col_number=1 format=comma8. justification=D label=Units type=numeric\n"
            "REGION col_number=2 justification=B length=12 type=character\n"
            "nosuch nil\n"
            "Süd 2025.5 true 2 nil\n"
            "vars 3\n"
            "[Süd 2025.5 Region Süd Region=Süd year=2025.5 {by9} {by:none} {by}]\n"
            "512 true\n"
            /* Cut within the two bytes of "ü", "Süd" keeps only "S". */
            "511 on=S\n"
            "units col_number=1 format=comma8. justification=D label=Units type=numeric\n"
            "REGION col_number=2 justification=B length=12 type=character\n"
            "nosuch nil\n");
}

TEST_F(Vekby, OutsideATagset) {
  // Before the first set_byvars a get raises an error; after an empty table, vars() simply loops
  // zero times. Changing t.a later leaves the stored 1 alone, yet nested is still the caller's own
  // table. With no tagset running, title() returns its text untouched, trailing blanks included.
  const std::string script = write("outside.lua", R"(
print(pcall(vekby.get, "x"))
print(pcall(vekby.get, 1))
print(pcall(vekby.set_byvars, "x"))
vekby.set_byvars({})
for k, v in vekby.vars() do print("never", k) end
local t = {a = 1, nested = {}}
print(vekby.set_byvars(t), vekby.get("a"), vekby.get("nested") == t.nested)
t.a = 2
print(vekby.get("a"), vekby.byvariables ~= t)
print("[" .. vekby.title("{bygroup} stays  ") .. "]")
print(vekby.var_info("a"))
)");
  vektest::run_result r = vektest::run_vekhost({"run", script});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "false attempt to index a nil value\n"
            "false bad argument #1 to '?' (string expected, got number)\n"
            "false bad argument #1 to '?' (table expected, got string)\n"
            "nil 1 true\n"
            "1 true\n"
            "[{bygroup} stays  ]\n"
            "nil\n");
}

TEST_F(Vekby, AMalformedByLineStopsTheRunWithItsLineNumber) {
  // The bad BY line is the second line of the event file, which is the number the message must
  // carry.
  vektest::run_result r = run("function do_event(tagset, event) end\n",
                              "{\"event\": \"table\"}\n{\"by\": {\"region\": [1, 2]}}\n");
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.err.find("events.jsonl:2: 'region' in \"by\" is an array"), std::string::npos) << r.err;
}

TEST_F(Vekby, TheExampleIsQuotedInTheReadme) {
  vektest::run_result r = run_tagset(example("tagsets/bygroups.lua"), example("events/bygroups.jsonl"),
                                     {"--registry", root + "/registry"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string expected = read(golden("examples/bygroups.out"));
  // An empty expected text would equal an empty output, so the comparison below would prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(r.out, expected);
  // The same golden text is checked against the run and the README, so a change in the output
  // needs both updated.
  EXPECT_TRUE(vektest::readme_quotes(
      "build/bin/vekhost tagset examples/tagsets/bygroups.lua examples/events/bygroups.jsonl "
      "--out out/bygroups",
      "logs", expected));
}

}  // namespace
