/*
 * The launch extension jvels: programs started from a launch record with
 * exactly its argument vector and environment, standard input /dev/null and
 * the temporary folder as working folder; a wait on the record's event that
 * names how the program ended; programs stopped at their time limit and
 * when their handle is released; output logged up to its limit.
 */
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "host/handle_services.h"
#include "host/launch.h"
#include "host/services.h"
#include "host/xml.h"
#include "hostkernel/files.h"
#include "hostkernel/json.h"
#include "hostkernel/messages.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/launch/launch_extension.h"
#include "hostkernel/settings.h"
#include "tests/support/module_session.h"

namespace {

using clock_type = std::chrono::steady_clock;

/* A wait block bound to an event of its own. */
struct bound_event {
  vek::wait_block block{};
  vek::event_binding binding{};
  void *event = nullptr;
  bound_event() {
    const vek::wait_init_record zero{};
    EXPECT_EQ(host_wait_init(&block, &zero), vek::status_ok);
    EXPECT_EQ(host_event_bind(&binding, &block), vek::status_ok);
    auto create = reinterpret_cast<vek::handle_create_event_fn>(
        static_cast<void **>(vek_host_handle)[vek::handle_create_event]);
    vek::event_parameters parameters{};
    parameters.binding = &binding;
    event = create(vek_host_handle, &parameters, 0, "vzlaunch");
    EXPECT_NE(event, nullptr);
  }
  vek::status_t wait() {
    uint32_t index = 99;
    vek::wait_block *const list[1] = {&block};
    vek::status_t s = host_wait_object(&index, 1, vek::wait_any, list);
    return s != vek::status_ok ? s : static_cast<vek::status_t>(block.status);
  }
};

/* A launch record over texts it owns. */
struct launch {
  std::u16string program;
  std::vector<std::u16string> names, values, arguments;
  std::vector<vek::launch_text_record> environment_records, argument_records;
  vek::launch_record record{};

  launch(std::u16string program_path, std::vector<std::u16string> args,
         std::vector<std::u16string> environment = {})
      : program(std::move(program_path)), arguments(std::move(args)) {
    for (const std::u16string &entry : environment) {
      size_t eq = entry.find(u'=');
      names.push_back(entry.substr(0, eq));
      values.push_back(eq == std::u16string::npos ? u"" : entry.substr(eq + 1));
    }
  }
  const vek::launch_record *make(void *event) {
    environment_records.clear();
    argument_records.clear();
    for (size_t i = 0; i < names.size(); ++i)
      environment_records.push_back({names[i].data(), static_cast<uint32_t>(names[i].size()), 0,
                                     values[i].data(), static_cast<uint32_t>(values[i].size()), 0});
    for (const std::u16string &a : arguments)
      argument_records.push_back(
          {nullptr, 0, 0, a.data(), static_cast<uint32_t>(a.size()), 0});
    record = vek::launch_record{};
    record.program = program.c_str();
    record.environment_count = static_cast<uint32_t>(environment_records.size());
    record.environment = environment_records.data();
    record.argument_count = static_cast<uint32_t>(argument_records.size());
    record.arguments = argument_records.data();
    record.event = event;
    record.one = 1;
    return &record;
  }
};

void *load_extension() {
  auto fn = reinterpret_cast<vek::handle_load_extension_fn>(
      static_cast<void **>(vek_host_handle)[vek::handle_load_extension]);
  return fn(vek_host_handle, vek::launch_extension_name, vek::launch_extension_name_length,
            nullptr);
}

vek::status_t call(void *extension, const vek::launch_record *record, void **process,
                   const char *entry = vek::launch_entry_name) {
  return vek::interface_call<vek::status_t>(extension, vek::launch_ext_call, record, entry,
                                            int64_t{0}, process);
}

void release(void *object) { vek::interface_call<void>(object, vek::interface_release_slot); }

/* Starts the program, waits for it and releases what it made; the wait's
 * status and its status text. */
struct run_result {
  vek::status_t launch_status = 0;
  vek::status_t status = 0;
  std::string text;
  double seconds = 0;
};

run_result run(launch &l) {
  run_result r;
  void *extension = load_extension();
  EXPECT_NE(extension, nullptr);
  bound_event event;
  void *process = nullptr;
  auto started = clock_type::now();
  r.launch_status = call(extension, l.make(event.event), &process);
  if (r.launch_status == vek::status_ok) {
    EXPECT_NE(process, nullptr);
    r.status = event.wait();
    release(process);
  } else {
    EXPECT_EQ(process, nullptr);
    release(event.event);
    r.status = r.launch_status;
  }
  r.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
  hk::session &s = hk::session::current();
  r.text = hk::status_text(r.status, s.inserts().take_for(r.status));
  release(extension);
  EXPECT_EQ(hk::live_launch_processes(), 0u);
  EXPECT_EQ(hk::live_events(), 0u);
  return r;
}

/* The recorder's line in the log, parsed. */
hk::json::value recorded(hk::session &s) {
  for (const hk::log_record &line : s.log().records()) {
    if (line.text.rfind("{\"argv\":", 0) != 0) continue;
    hk::json::value v;
    hk::json::parse_error e;
    EXPECT_TRUE(hk::json::parse(line.text, &v, &e)) << e.message << ": " << line.text;
    return v;
  }
  ADD_FAILURE() << "the recorder wrote nothing: " << s.log().text();
  return {};
}

std::vector<std::string> texts(const hk::json::value *array) {
  std::vector<std::string> out;
  if (array == nullptr) return out;
  for (const hk::json::value &v : array->items) out.push_back(v.text);
  return out;
}

std::u16string recorder() {
  std::string path = VEK_TEST_LAUNCH_RECORDER;
  return std::u16string(path.begin(), path.end());
}

TEST(LaunchExtension, TheProgramGetsExactlyItsVectorAndEnvironment) {
  struct row {
    const char *what;
    std::vector<std::u16string> arguments;
    std::vector<std::u16string> environment;
    std::vector<std::string> argv;
    std::vector<std::string> environ;
  } rows[] = {
      {"print-service options, no environment",
       {u"-report", u"/data/sales report.json", u"-ve", u"bar", u"-width", u"640"},
       {},
       {"-report", "/data/sales report.json", "-ve", "bar", "-width", "640"},
       {}},
      {"shell syntax and empty texts pass as plain arguments",
       {u"; rm -rf /", u"$(id)", u"", u"a b", u"`x` | y > z", u"\u00e9t\u00e9"},
       {},
       {"; rm -rf /", "$(id)", "", "a b", "`x` | y > z", "\xc3\xa9t\xc3\xa9"},
       {}},
      {"the record's environment, in order",
       {},
       {u"VEKROOT=/opt/x", u"EMPTY=", u"WITH=an=equals"},
       {},
       {"VEKROOT=/opt/x", "EMPTY=", "WITH=an=equals"}},
  };
  for (const row &r : rows) {
    vektest::module_session ms;
    launch l(recorder(), r.arguments, r.environment);
    run_result result = run(l);
    EXPECT_EQ(result.status, vek::status_ok) << r.what << ": " << result.text;
    hk::json::value v = recorded(ms.session());
    EXPECT_EQ(texts(v.find("argv")), r.argv) << r.what;
    EXPECT_EQ(texts(v.find("environ")), r.environ) << r.what;
    const hk::json::value *cwd = v.find("cwd");
    ASSERT_NE(cwd, nullptr) << r.what;
    EXPECT_EQ(cwd->text, ms.session().files().temporary_folder()) << r.what;
    const hk::json::value *in = v.find("stdin");
    ASSERT_NE(in, nullptr) << r.what;
    EXPECT_EQ(in->integer, 0) << r.what;
  }
}

TEST(LaunchExtension, AWaitNamesHowTheProgramEnded) {
  struct row {
    const char *what;
    std::u16string program;
    std::vector<std::u16string> arguments;
    vek::status_t launch_status;
    vek::status_t status;
    const char *text;
  } rows[] = {
      {"exit 0", u"/bin/sh", {u"-c", u"exit 0"}, 0, 0, ""},
      {"exit 1", u"/bin/sh", {u"-c", u"exit 1"}, 0, vek::status_launch_exit_status,
       "ERROR: The program /bin/sh ended with exit status 1."},
      {"a signal", u"/bin/sh", {u"-c", u"kill -SEGV $$"}, 0, vek::status_launch_signal,
       "ERROR: The program /bin/sh was ended by signal 11 (SIGSEGV)."},
      {"a missing program", u"/nonexistent/TarnPrint.exe", {}, vek::status_launch_not_started,
       vek::status_launch_not_started,
       "ERROR: The program /nonexistent/TarnPrint.exe could not be started: No such file or "
       "directory."},
      {"a folder", u"/tmp", {}, vek::status_launch_not_started, vek::status_launch_not_started,
       "ERROR: The program /tmp could not be started: Permission denied."},
  };
  for (const row &r : rows) {
    vektest::module_session ms;
    launch l(r.program, r.arguments);
    run_result result = run(l);
    EXPECT_EQ(result.launch_status, r.launch_status) << r.what;
    EXPECT_EQ(result.status, r.status) << r.what;
    EXPECT_EQ(result.text, r.text) << r.what;
  }
}

TEST(LaunchExtension, AProgramPastItsTimeLimitIsStopped) {
  struct row {
    const char *what;
    std::vector<std::u16string> arguments;
    double at_least, at_most;   /* seconds the wait takes */
  } rows[] = {
      {"ended by SIGTERM", {u"-c", u"exec sleep 30"}, 0.25, 10},
      {"ignores SIGTERM: SIGKILL after the grace period", {u"-c", u"trap '' TERM; exec sleep 30"},
       2.0, 12},
  };
  for (const row &r : rows) {
    vektest::module_session ms;
    ms.session().settings().set_integer(vek::launch_time_limit_setting, 300);
    launch l(u"/bin/sh", r.arguments, {u"PATH=/usr/bin:/bin"});
    run_result result = run(l);
    EXPECT_EQ(result.status, vek::status_launch_time_limit) << r.what;
    EXPECT_EQ(result.text,
              "ERROR: The program /bin/sh did not end within its time limit of 0.3 seconds; it "
              "was stopped.")
        << r.what;
    EXPECT_GE(result.seconds, r.at_least) << r.what;
    EXPECT_LE(result.seconds, r.at_most) << r.what;
  }
}

TEST(LaunchExtension, ReleasingTheHandleStopsTheProgramAndReleasesTheEvent) {
  vektest::module_session ms;
  void *extension = load_extension();
  ASSERT_NE(extension, nullptr);
  bound_event event;
  launch l(u"/bin/sleep", {u"30"});
  void *process = nullptr;
  ASSERT_EQ(call(extension, l.make(event.event), &process), vek::status_ok);
  EXPECT_EQ(hk::live_launch_processes(), 1u);
  auto started = clock_type::now();
  release(process);
  EXPECT_LT(std::chrono::duration<double>(clock_type::now() - started).count(), 10);
  EXPECT_EQ(hk::live_launch_processes(), 0u);
  EXPECT_EQ(hk::live_events(), 0u);
  release(extension);
}

TEST(LaunchExtension, OutputIsLoggedUpToItsLimit) {
  vektest::module_session ms;
  launch l(u"/bin/sh", {u"-c", u"echo first; echo second >&2; yes 0123456789abcdef | head -c 300000"},
           {u"PATH=/usr/bin:/bin"});
  run_result result = run(l);
  EXPECT_EQ(result.status, vek::status_ok) << result.text;
  const auto &lines = ms.session().log().records();
  size_t bytes = 0;
  bool first = false, second = false, note = false;
  for (const hk::log_record &line : lines) {
    if (line.text == "first") first = true;
    if (line.text == "second") second = true;
    if (line.text.rfind("0123456789abcdef", 0) == 0) bytes += line.text.size() + 1;
    if (line.text.find("wrote more than 65536 bytes") != std::string::npos) note = true;
  }
  EXPECT_TRUE(first && second);
  EXPECT_TRUE(note);
  EXPECT_LE(bytes, vek::launch_output_limit);
  EXPECT_GT(bytes, vek::launch_output_limit - 100);
}

TEST(LaunchExtension, RecordsThatCannotBeLaunchedAreRefused) {
  vektest::module_session ms;
  void *extension = load_extension();
  ASSERT_NE(extension, nullptr);
  struct row {
    const char *what;
    void (*spoil)(vek::launch_record &);
    const char *entry;
    bool use_event;
  } rows[] = {
      {"no program", [](vek::launch_record &r) { r.program = nullptr; }, "launch", true},
      {"an empty program", [](vek::launch_record &r) { r.program = u""; }, "launch", true},
      {"another entry", [](vek::launch_record &) {}, "start", true},
      {"no event", [](vek::launch_record &) {}, "launch", false},
      {"an argument count without arguments",
       [](vek::launch_record &r) {
         r.argument_count = 2;
         r.arguments = nullptr;
       },
       "launch", true},
      {"an unpaired surrogate", [](vek::launch_record &r) { r.program = u"/bin/\xd800"; },
       "launch", true},
  };
  for (const row &r : rows) {
    bound_event event;
    launch l(u"/bin/true", {});
    vek::launch_record record = *l.make(r.use_event ? event.event : nullptr);
    r.spoil(record);
    void *process = reinterpret_cast<void *>(1);
    EXPECT_EQ(call(extension, &record, &process, r.entry), vek::status_launch_bad_record)
        << r.what;
    EXPECT_EQ(process, nullptr) << r.what;
    release(event.event);
  }
  {
    bound_event event;
    launch l(u"/bin/true", {}, {u"=x"});
    void *process = nullptr;
    EXPECT_EQ(call(extension, l.make(event.event), &process), vek::status_launch_bad_record);
    release(event.event);
  }
  EXPECT_EQ(hk::live_launch_processes(), 0u);
  release(extension);
}

}  // namespace
