/*
 * vekhost tagset as a command: its usage errors, the event file's bad
 * lines, and how a tagset's failures show in the exit status and the log.
 */
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

/* A tagset that writes one line per event to its body stream. */
const char *echo_tagset = R"(
echo = {}
function attach_stream(kind, stream) echo[kind] = xob.bind(stream) end
function do_event(tagset, event)
  if event.event_name == "boom" then error("the boom event") end
  assert(tagset.body:write(event.event_name .. " " .. tostring(event.state) .. "\n"))
end
)";

// These tests write a tagset script and an event file, run the vekhost command on them, and
// compare its exit status, its two output streams and the files in the output folder. Exit 2
// stands for a bad command line or event file, 1 for a tagset that failed to set up or an event
// that failed, and 0 for a full run. Script errors and log notes are looked for in the standard
// output, the command's own complaints in the error output. Most scripts keep the stream they are
// handed in attach_stream and write to it from do_event, so body.out shows which events arrived.
class TagsetCommand : public tagset_run {};

TEST_F(TagsetCommand, BadUsageExitsWithTwoAndSaysWhy) {
  std::string events = write("e.jsonl", "{\"event\": \"doc\"}\n");
  std::string script = write("echo.lua", echo_tagset);
  // Both files exist, so the cases that use them fail on the name and not because the file cannot
  // be read.
  write("not_lua.txt", "");
  write("bad-name.lua", "");
  // The script and events written above are valid, so a case has one thing wrong at a time. The
  // message is searched for as a part of the error output, not compared whole.
  const std::pair<std::vector<std::string>, const char *> cases[] = {
      {{"tagset"}, "name a tagset file and an event file"},
      {{"tagset", script}, "name a tagset file and an event file"},
      {{"tagset", script, events, "extra"}, "name a tagset file and an event file"},
      {{"tagset", script, events, "--out"}, "--out needs a folder"},
      {{"tagset", script, events, "--fast"}, "unknown option --fast"},
      {{"tagset", root + "/not_lua.txt", events}, "must end in .lua"},
      {{"tagset", root + "/missing.lua", events}, "cannot read"},
      {{"tagset", root + "/bad-name.lua", events}, "letters, digits and '_'"},
      {{"tagset", script, root + "/missing.jsonl"}, "cannot read"},
      {{"tagset", script, root}, "is a folder, not an event file"},
  };
  for (const auto &[args, message] : cases) {
    vektest::run_result r = vektest::run_vekhost(args);
    EXPECT_EQ(r.exit_status, 2) << args.size() << ": " << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST_F(TagsetCommand, ABadEventLineStopsTheRunBeforeAnythingIsWritten) {
  std::string script = write("echo.lua", echo_tagset);
  const std::pair<std::string, std::string> cases[] = {
      {"{\"event\": \"doc\"}\n\n{\"event\": \"x\", \"vars\": {\"colour\": 1}}\n",
       "e.jsonl:3: unknown event variable 'colour'"},
      {"{\"event\": \"doc\"}\n{\"event\": \"x\", \"options\": {\"state\": 1}}\n",
       "e.jsonl:2: unknown option 'state'"},
      {"{\"event\": \"doc\",}\n", "e.jsonl:1: an object key must be a string"},
      {"{\"event\": \"doc\", \"vars\": {\"value\": [1]}}\n", "e.jsonl:1: the variable 'value' is an array"},
      {"{\"event\": \"doc\", \"options\": {\"background\": \"" + std::string(70000, 'f') + "\"}}\n",
       "e.jsonl:1: the option 'background' is too long: it has 70000 bytes, and at most 65535 fit"},
      {"{\"event\": \"doc\"}\n{\"by\": {\"region\": true}}\n",
       "e.jsonl:2: 'region' in \"by\" is a boolean; give a string or a number"},
  };
  for (const auto &[text, message] : cases) {
    std::string events = write("e.jsonl", text);
    vektest::run_result r = run_tagset(script, events);
    EXPECT_EQ(r.exit_status, 2) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    // The output folder is not cleared between cases, so a body written by one of them would fail
    // the later ones as well.
    EXPECT_FALSE(std::filesystem::exists(out + "/body.out"));
  }
}

TEST_F(TagsetCommand, EveryEventIsDispatchedWhenOneFailsAndTheExitSaysSo) {
  std::string script = write("echo.lua", echo_tagset);
  // The script compares with "boom" in small letters, so the error is raised only if the name BOOM
  // reaches it in lower case.
  std::string events = write("e.jsonl",
                             "{\"event\": \"doc\", \"vars\": {\"state\": \"start\"}}\n"
                             "{\"event\": \"BOOM\"}\n"
                             "{\"event\": \"doc\", \"vars\": {\"state\": \"end\"}}\n");
  vektest::run_result r = run_tagset(script, events);
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  // The error comes before the write, so the failed event leaves no line, and the event after it
  // still runs.
  EXPECT_EQ(read(out + "/body.out"), "doc start\ndoc end\n");
  EXPECT_NE(r.out.find("the boom event"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("1 of 3 events failed"), std::string::npos) << r.err;
}

/* A pipe cannot be checked first: its events are dispatched as they come,
 * up to its first bad line, which ends the run with exit 2. */
TEST_F(TagsetCommand, APipeIsDispatchedAsItIsReadAndStopsAtItsFirstBadLine) {
  std::string script = write("echo.lua", echo_tagset);
  // The first text has a blank line and no newline at its end; the blank one is skipped and the
  // last event still counts. Its row has no state, which the script prints as "nil".
  const std::pair<std::string, std::string> cases[] = {
      {"{\"event\": \"doc\", \"vars\": {\"state\": \"start\"}}\n\n"
       "{\"event\": \"row\"}\n{\"event\": \"doc\", \"vars\": {\"state\": \"end\"}}",
       ""},
      {"{\"event\": \"doc\"}\n{\"event\": \"row\", \"vars\": {\"colour\": 1}}\n"
       "{\"event\": \"after\"}\n",
       "events.fifo:2: unknown event variable 'colour'"},
  };
  for (const auto &[text, message] : cases) {
    std::string fifo = root + "/events.fifo";
    std::filesystem::remove(fifo);
    // Otherwise the second case could read the body that the first one left. The pipe is removed
    // as well, because mkfifo fails on a path that exists.
    std::filesystem::remove_all(out);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A lambda cannot capture a structured binding in C++17, so the text gets an ordinary name
    // first.
    const std::string &events = text;
    // Opening a pipe for writing waits until someone opens it for reading, so the write needs a
    // thread of its own while the command runs.
    std::thread writer([&fifo, &events] { std::ofstream(fifo, std::ios::binary) << events; });
    vektest::run_result r = run_tagset(script, fifo);
    // The thread uses fifo and events by reference and must be finished before they go out of
    // scope.
    writer.join();
    if (message.empty()) {
      EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
      EXPECT_EQ(read(out + "/body.out"), "doc start\nrow nil\ndoc end\n");
    } else {
      EXPECT_EQ(r.exit_status, 2) << r.out << r.err;
      EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
      EXPECT_EQ(read(out + "/body.out"), "doc nil\n") << "the lines before it are dispatched";
    }
  }
}

TEST_F(TagsetCommand, AScriptCannotWriteOutsideTheOutputFolder) {
  // A refused name comes back as nil and a message and raises no error. The script writes both to
  // the body, so the events succeed and the run exits with 0.
  std::string script = write("escape.lua", R"(
escape = {}
function attach_stream(kind, stream) escape[kind] = xob.bind(stream) end
function do_event(tagset, event)
  local ok, message = xob.qel_server():new_output_file{path = event.name}
  assert(tagset.body:write(tostring(ok) .. " " .. tostring(message) .. "\n"))
end
)");
  std::string events = write("e.jsonl",
                             "{\"event\": \"f\", \"vars\": {\"name\": \"../escaped.txt\"}}\n"
                             "{\"event\": \"f\", \"vars\": {\"name\": \"/tmp/escaped.txt\"}}\n");
  vektest::run_result r = run_tagset(script, events);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  std::string body = read(out + "/body.out");
  EXPECT_NE(body.find("nil The output file name '../escaped.txt' is refused"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("'/tmp/escaped.txt' is refused"), std::string::npos) << body;
  EXPECT_FALSE(std::filesystem::exists(root + "/escaped.txt"));
}

TEST_F(TagsetCommand, ATagsetWithoutItsTableCannotBeSetUp) {
  // The tagset takes its name from the file, so the script would need a global table called empty,
  // as echo.lua has its echo. The arguments and events are in order, so the exit is 1 and not 2.
  std::string script = write("empty.lua", "function do_event() end\n");
  std::string events = write("e.jsonl", "{\"event\": \"doc\"}\n");
  vektest::run_result r = run_tagset(script, events);
  EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("The tagset empty could not be set up."), std::string::npos) << r.out;
}

/* --profile times do_event: one 64-byte record per line that ran, written
 * when the tagset ends; a script that replaces the global the profiler
 * follows stops the profiler, not the run. */
TEST_F(TagsetCommand, TheProfilerTimesDoEventAndStopsWhenTheScriptCutsItOff) {
  // The cut is made in the second event. The first has been timed by then, so there is something
  // to report, and the third shows that events still run with the profiler stopped.
  std::string events = write("e.jsonl", "{\"event\": \"doc\"}\n{\"event\": \"row\"}\n"
                                        "{\"event\": \"doc\"}\n");
  const struct {
    // The cut is Lua text placed inside the if for the row event. An empty one leaves an if with
    // no body, which is valid Lua.
    const char *name, *cut, *log;
  } cases[] = {
      {"timed", "", "NOTE: The profile of the script timed was written to luaprofl.txt."},
      {"cut", "_G['vek.lua.obj'] = debug.getregistry()['vek.lua.xob.clsman']",
       "WARNING: The script profiler met an error and was stopped."},
  };
  for (const auto &c : cases) {
    // Both cases write luaprofl.txt, so the second must not find the report of the first.
    std::filesystem::remove_all(out);
    // The file name and the global table are made from the same name, since the set-up looks for a
    // table called after the file.
    std::string script = write(std::string(c.name) + ".lua",
                               std::string(c.name) + " = {}\n"
                               "function attach_stream(kind, stream) end\n"
                               "function do_event(tagset, event)\n"
                               "  if event.event_name == 'row' then " + c.cut + " end\n"
                               "end\n");
    vektest::run_result r = run_tagset(script, events, {"--profile"});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.log), std::string::npos) << r.out;
    std::string report = read(out + "/luaprofl.txt");
    // An empty report would pass this check too, as 0 is a multiple of 64. The search for the
    // script's name below shows that records were written.
    EXPECT_EQ(report.size() % 64, 0u) << report;
    EXPECT_NE(report.find(std::string(c.name) + ".lua"), std::string::npos) << report;
  }
}

TEST_F(TagsetCommand, HelpDescribesTheEventFile) {
  vektest::run_result r = vektest::run_vekhost({"tagset", "--help"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("usage: vekhost tagset TAGSET.lua EVENTS.jsonl [--out DIR]"), std::string::npos);
  EXPECT_NE(r.out.find("DIR/body.out"), std::string::npos);
  // The quotes around by and ask belong to the search, so the plain words in the help text do not
  // count as a match.
  for (const char *key : {"merge_options", "\"by\"", "push_stream", "detach_stream",
                          "event_object", "\"ask\"", "/dev/stdin", "--profile"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
}

}  // namespace
