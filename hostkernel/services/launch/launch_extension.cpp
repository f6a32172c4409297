#include "hostkernel/services/launch/launch_extension.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/handle_services.h"
#include "host/launch.h"
#include "hostkernel/files.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/launch/launched_process.h"
#include "hostkernel/settings.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

/* Bounds of what a launch record may hold. */
constexpr size_t max_text_units = 32768;
constexpr uint32_t max_records = 4096;

struct process_handle {
  void *slots[8];                      /* must stay first; slot 2 releases */
  std::unique_ptr<launched_process> process;
  void *event = nullptr;               /* owned: released with the handle */
  std::string program;
  std::chrono::milliseconds time_limit{};
  bool settled = false;
  vek::status_t status = vek::status_ok;
  std::vector<std::string> inserts;   /* of status */
};

struct process_list {
  std::vector<std::unique_ptr<process_handle>> live;
};

process_list &processes() { return area_state<process_list>(); }

vek::status_t refuse(vek::status_t status, std::vector<std::string> inserts) {
  session::current().inserts().set_for(status, std::move(inserts));
  return status;
}

/* UTF-16 to UTF-8, all or nothing; false for an unpaired surrogate. */
bool to_utf8(const char16_t *text, size_t units, std::string *out) {
  out->clear();
  if (units == 0) return true;
  std::unique_ptr<transcoder> t = make_transcoder(vek::encoding_utf16le, vek::encoding_utf8);
  if (t == nullptr) return false;
  out->resize(units * 3);
  size_t written = 0;
  if (t->convert(text, units * 2, out->data(), out->size(), &written) != vek::status_ok)
    return false;
  out->resize(written);
  return out->find('\0') == std::string::npos;
}

size_t terminated_length(const char16_t *text) {
  size_t n = 0;
  while (n <= max_text_units && text[n] != u'\0') ++n;
  return n;
}

std::chrono::milliseconds time_limit() {
  int64_t ms = 0;
  uint64_t size = sizeof ms;
  std::u16string_view name = vek::launch_time_limit_setting;
  if (session::current().settings().get(name, vek::setting_integer, &ms, &size) != vek::status_ok ||
      ms <= 0)
    ms = vek::launch_default_time_limit_ms;
  return std::chrono::milliseconds(ms);
}

/* The program's output to the log, a line at a time. */
void log_output(const launch_outcome &outcome) {
  hk::log &log = session::current().log();
  std::string_view rest = outcome.output;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    log.line(std::string(rest.substr(0, nl)));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  if (outcome.output_cut)
    log.line("NOTE: The program wrote more than " + std::to_string(vek::launch_output_limit) +
             " bytes; only the first are shown.");
}

/* How the program ended, as a status and its inserts. */
vek::status_t status_of(process_handle &h) {
  const launch_outcome &o = h.process->outcome();
  switch (o.ended) {
    case launch_outcome::how::exited:
      if (o.code == 0) return vek::status_ok;
      h.inserts = {h.program, std::to_string(o.code)};
      return vek::status_launch_exit_status;
    case launch_outcome::how::signalled: {
      const char *name = sigabbrev_np(o.code);
      h.inserts = {h.program, std::to_string(o.code), name != nullptr ? name : "?"};
      return vek::status_launch_signal;
    }
    case launch_outcome::how::time_limit:
      break;
  }
  auto ms = h.time_limit.count();
  std::string seconds = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string frac = std::to_string(1000 + ms % 1000).substr(1);
    while (frac.back() == '0') frac.pop_back();
    seconds += "." + frac;
  }
  h.inserts = {h.program, seconds};
  return vek::status_launch_time_limit;
}

/* Called by a wait that found the event ready: the program has ended. */
vek::status_t settle(process_handle &h) {
  if (!h.settled) {
    h.settled = true;
    log_output(h.process->outcome());
    h.status = status_of(h);
  }
  if (h.status != vek::status_ok) refuse(h.status, h.inserts);
  return h.status;
}

void detach_event(process_handle &h) {
  named_event *event = find_event(h.event);
  if (event != nullptr) {
    event->settle = nullptr;
    event->watched.clear();
    if (!event->released) vek::interface_call<void>(h.event, vek::event_release);
  }
  h.event = nullptr;
}

void op_release_process(void *object) {
  auto &live = processes().live;
  auto it = std::find_if(live.begin(), live.end(),
                         [object](const auto &p) { return p.get() == object; });
  if (it == live.end()) return;
  detach_event(**it);
  live.erase(it);   /* stops a program still running */
}

struct launch_texts {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
};

vek::status_t read_record(const vek::launch_record &r, launch_texts *texts) {
  if (r.program == nullptr) return refuse(vek::status_launch_bad_record, {"it names no program"});
  size_t units = terminated_length(r.program);
  if (units == 0 || units > max_text_units)
    return refuse(vek::status_launch_bad_record, {"the program path is empty or too long"});
  if (!to_utf8(r.program, units, &texts->program))
    return refuse(vek::status_launch_bad_record, {"the program path is not valid UTF-16"});
  if (r.argument_count > max_records || r.environment_count > max_records ||
      (r.argument_count > 0 && r.arguments == nullptr) ||
      (r.environment_count > 0 && r.environment == nullptr))
    return refuse(vek::status_launch_bad_record, {"its argument or environment list is not valid"});

  auto text_of = [](const char16_t *p, uint32_t n, std::string *out) {
    if (n > max_text_units || (n > 0 && p == nullptr)) return false;
    return to_utf8(p, n, out);
  };
  for (uint32_t i = 0; i < r.argument_count; ++i) {
    std::string value;
    if (!text_of(r.arguments[i].value, r.arguments[i].value_length, &value))
      return refuse(vek::status_launch_bad_record,
                    {"argument " + std::to_string(i + 1) + " is not a valid text"});
    texts->arguments.push_back(std::move(value));
  }
  for (uint32_t i = 0; i < r.environment_count; ++i) {
    std::string name, value;
    const vek::launch_text_record &e = r.environment[i];
    if (!text_of(e.name, e.name_length, &name) || !text_of(e.value, e.value_length, &value) ||
        name.empty() || name.find('=') != std::string::npos)
      return refuse(vek::status_launch_bad_record,
                    {"environment entry " + std::to_string(i + 1) + " is not a valid name and value"});
    texts->environment.push_back(name + "=" + value);
  }
  return vek::status_ok;
}

vek::status_t op_call(void *, const vek::launch_record *record, const char *entry, int64_t,
                      void **process) {
  if (process != nullptr) *process = nullptr;
  if (entry == nullptr || std::strcmp(entry, vek::launch_entry_name) != 0)
    return refuse(vek::status_launch_bad_record,
                  {std::string("the extension has no entry ") + (entry ? entry : "(none)")});
  if (record == nullptr || process == nullptr)
    return refuse(vek::status_launch_bad_record, {"there is no record or no place for the handle"});
  named_event *event = find_event(record->event);
  if (event == nullptr || event->released || event->settle != nullptr)
    return refuse(vek::status_launch_bad_record, {"its event is not a free named event"});
  try {
    launch_texts texts;
    if (vek::status_t s = read_record(*record, &texts); s != vek::status_ok) return s;

    launch_request request;
    request.program = texts.program;
    if (request.program.front() != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) == nullptr)
        return refuse(vek::status_launch_not_started, {texts.program, std::strerror(errno)});
      request.program = std::string(cwd) + "/" + request.program;
    }
    request.arguments = std::move(texts.arguments);
    request.environment = std::move(texts.environment);
    request.working_folder = session::current().files().temporary_folder();
    if (request.working_folder.empty())
      return refuse(vek::status_launch_not_started, {texts.program, "there is no temporary folder"});
    request.time_limit = time_limit();
    request.output_limit = vek::launch_output_limit;

    session::current().log().end_line();
    std::string error;
    std::unique_ptr<launched_process> started = launched_process::start(request, &error);
    if (started == nullptr) return refuse(vek::status_launch_not_started, {texts.program, error});

    auto h = std::make_unique<process_handle>();
    fill_with_traps(h->slots, std::size(h->slots), trapped_object::extension);
    h->slots[vek::launch_process_release] = reinterpret_cast<void *>(&op_release_process);
    h->process = std::move(started);
    h->event = record->event;
    h->program = texts.program;
    h->time_limit = request.time_limit;
    process_handle *raw = h.get();
    event->watched.assign(1, pollfd{raw->process->ended_fd(), POLLIN, 0});
    event->deadline.reset();
    event->settle = [raw]() { return settle(*raw); };
    processes().live.push_back(std::move(h));
    *process = raw;
    return vek::status_ok;
  } catch (...) {
    return vek::status_out_of_memory;
  }
}
static_assert(std::is_same_v<decltype(&op_call), vek::launch_call_fn>);

}  // namespace

std::unique_ptr<host_extension> make_launch_extension() {
  auto extension = std::make_unique<host_extension>("jvels");
  extension->slots[vek::launch_ext_call] = reinterpret_cast<void *>(&op_call);
  return extension;
}

size_t live_launch_processes() { return processes().live.size(); }

}  // namespace hk
