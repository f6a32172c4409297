/*
 * Code submission.  A module makes buffers of code (host_submit_line),
 * queues them (host_submit_buffer) and runs what is queued
 * (host_submit_run): every line is first shown through the current line
 * handler (written to the log, or handed to the handler's callback) and
 * then run as the submission language says (hostkernel/submit_language.h).
 * A failing line writes its error to the log, the run goes on with the
 * next, and the run fails at its end.
 *
 * A line handler's callback may submit and run code itself: a run takes
 * the buffers queued when it starts, so a nested run takes only its own.
 * Code that a callback queues without running it is run by the run that
 * called the callback, after what that run took: nothing queued during a
 * run is left behind when it ends.
 */
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/submit.h"
#include "hostkernel/callbacks.h"
#include "hostkernel/macros.h"
#include "hostkernel/messages.h"
#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/session.h"
#include "hostkernel/submit_language.h"

namespace hk {

namespace {

constexpr int32_t default_line_limit = 1024;

/* A buffer of code and the record a module sees of it. */
struct code_buffer {
  std::string text;
  int32_t line_limit = default_line_limit;
  vek::submit_buffer record{};
};

struct submission {
  vek::submit_line_handler handler{};                   /* callback null: the log */
  std::list<std::unique_ptr<code_buffer>> made;         /* not yet queued */
  std::list<std::unique_ptr<code_buffer>> queued;
  int32_t last_code = 0;
};

submission &current() { return area_state<submission>(); }

void write_error(vek::status_t status, const std::vector<std::string> &inserts) {
  log_record r;
  r.text = status_text(status, inserts);
  r.status = status;
  session::current().log().line(std::move(r));
}

/* Shows a line through the current handler: 0, or the handler's failure
 * (the line is then written to the log the host's way). */
vek::status_t show_line(const std::string &line) {
  vek::submit_line_handler handler = current().handler;
  vek::status_t status = vek::status_ok;
  if (handler.callback != nullptr) {
    const callback *cb = find_callback(handler.callback);
    if (cb == nullptr) {
      status = status_unknown_callback;
    } else {
      auto routine = reinterpret_cast<vek::submit_line_fn>(cb->routine);
      status = routine(cb->environment, line.c_str(), static_cast<int32_t>(line.size()));
      if (!vek::status_failed(status)) return status;
    }
  }
  session::current().log().line(line);
  return status;
}

/* The lines of a buffer: split at new lines, a carriage return before a
 * new line dropped; a last new line adds no empty line. */
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t stop = nl == std::string::npos ? text.size() : nl;
    size_t end = stop > start && text[stop - 1] == '\r' && nl != std::string::npos ? stop - 1 : stop;
    lines.push_back(text.substr(start, end - start));
    start = stop + 1;
  }
  return lines;
}

/* What a run has met so far. */
struct run_tally {
  vek::status_t first_failure = vek::status_ok;
  int32_t failed_lines = 0;
  int32_t line_number = 0;
};

void run_buffer(const code_buffer &buffer, run_tally &tally) {
  for (const std::string &line : lines_of(buffer.text)) {
    ++tally.line_number;
    vek::status_t shown = show_line(line);
    if (vek::status_failed(shown) && tally.first_failure == vek::status_ok)
      tally.first_failure = shown;

    line_outcome outcome;
    if (static_cast<int64_t>(line.size()) > buffer.line_limit)
      outcome = {status_submit_line_too_long,
                 {std::to_string(tally.line_number), std::to_string(buffer.line_limit)}};
    else
      outcome = run_submitted_line(line, tally.line_number, macro_table::session_table());
    if (!vek::status_failed(outcome.status)) continue;
    write_error(outcome.status, outcome.inserts);
    ++tally.failed_lines;
    if (tally.first_failure == vek::status_ok) tally.first_failure = status_submit_failed;
  }
}

/* Runs what is queued, then what the line handler queued meanwhile. */
vek::status_t run_queued() {
  run_tally tally;
  while (!current().queued.empty()) {
    std::list<std::unique_ptr<code_buffer>> taken = std::move(current().queued);
    current().queued.clear();
    for (const auto &buffer : taken) run_buffer(*buffer, tally);
  }
  current().last_code = tally.failed_lines;
  return tally.first_failure;
}

template <typename Body>
vek::status_t guarded(Body &&body) {
  try {
    return body();
  } catch (...) {
    return vek::status_out_of_memory;
  }
}

}  // namespace

vek::status_t host_submit_begin(vek::submit_line_handler *saved) {
  if (saved == nullptr) return vek::status_bad_request;
  return guarded([&] {
    *saved = current().handler;
    return vek::status_ok;
  });
}
HK_SERVICE(host_submit_begin);

vek::status_t host_submit_set(const vek::submit_line_handler *handler, int32_t field) {
  if (handler == nullptr || field != vek::submit_field_line_handler) return vek::status_bad_request;
  return guarded([&] {
    if (handler->callback != nullptr && find_callback(handler->callback) == nullptr)
      return status_unknown_callback;
    current().handler = *handler;
    return vek::status_ok;
  });
}
HK_SERVICE(host_submit_set);

vek::status_t host_submit_line(const char *code, int32_t length, vek::submit_buffer **buffer) {
  if (buffer == nullptr) return vek::status_bad_request;
  *buffer = nullptr;
  if (length < 0 || (code == nullptr && length > 0)) return vek::status_bad_request;
  return guarded([&] {
    auto b = std::make_unique<code_buffer>();
    if (length > 0) b->text.assign(code, static_cast<size_t>(length));
    b->record.text = b->text.c_str();
    b->record.length = length;
    b->record.line_limit = &b->line_limit;
    *buffer = &b->record;
    current().made.push_back(std::move(b));
    return vek::status_ok;
  });
}
HK_SERVICE(host_submit_line);

vek::status_t host_submit_buffer(vek::submit_buffer *buffer) {
  if (buffer == nullptr) return vek::status_bad_request;
  return guarded([&] {
    submission &s = current();
    for (auto it = s.made.begin(); it != s.made.end(); ++it) {
      if (&(*it)->record != buffer) continue;
      if ((*it)->line_limit <= 0) return vek::status_bad_request;
      s.queued.splice(s.queued.end(), s.made, it);
      return vek::status_ok;
    }
    return status_submit_unknown_buffer;
  });
}
HK_SERVICE(host_submit_buffer);

vek::status_t host_submit_run(int32_t flags) {
  if (flags != 0) return vek::status_bad_request;
  return guarded(run_queued);
}
HK_SERVICE(host_submit_run);

int32_t host_submit_end(void) {
  submission &s = current();
  s.made.clear();
  s.queued.clear();
  int32_t code = s.last_code;
  s.last_code = 0;
  return code;
}
HK_SERVICE(host_submit_end);

}  // namespace hk
