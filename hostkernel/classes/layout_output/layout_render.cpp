/*
 * Drives one render or one description of a template from start to end. A run object makes the
 * output object, its context, the template, two styles and the caller, and ends them when it goes
 * out of scope, whichever return is taken. A render first reads and stores the event file, fills
 * the body style with declared variables, compiles the entry selection once, and then renders page
 * by page with fresh page values in that same style. The output files are committed only after the
 * last page. A description makes the same objects but opens no files and collects events instead.
 */
#include "hostkernel/classes/layout_output/layout_render.h"

#include <strings.h>

#include <memory>
#include <optional>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/layout_output/caller.h"
#include "hostkernel/classes/layout_output/layout_events.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/macros.h"
#include "hostkernel/messages.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/session.h"
#include "hostkernel/path_expression.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::status_t;

constexpr uint32_t method_select_entries = 545;
constexpr uint32_t method_describe = 5966;
constexpr uint16_t item_document_name = 6010, item_not_first_page = 355;

/* Everything a render or a description makes, ended in reverse order. */
class layout_run {
 public:
  explicit layout_run(session &s) : s_(s) {}
  // The replay sink is cleared first because out_ is the state of output_, which ends below. The
  // template, caller and styles go before the output object they work with, and the context is
  // closed last. Null checks let this run after a start that stopped halfway.
  ~layout_run() {
    if (output_) set_replay_sink(s_, output_, nullptr);
    for (void *object : {layout_, caller_, page_style_, body_style_, output_})
      if (object) vek::object_term(object);
    if (context_) close_output_context(s_, context_);
  }

  // Each object goes straight into its member, so when a later step fails the destructor still
  // ends what was made before it.
  status_t start(const std::string &template_name, std::string *message) {
    status_t status = make_layout_output(s_, &output_);
    if (vek::status_failed(status)) return fail(status, "the output object could not be made", message);
    out_ = layout_output_of(output_);
    context_ = open_output_context(s_, output_);
    status = load_template(s_, template_name, &layout_);
    if (vek::status_failed(status))
      return fail(status, "the template " + template_name + " could not be loaded", message);
    // The output object calls back into the template for page headers and node headers, so it must
    // know the template before the first render.
    out_->set_layout(layout_);
    set_replay_sink(s_, output_, out_);
    status = make_style(s_, nullptr, nullptr, {}, &body_style_);
    // The page style is made from the body style, which therefore has to exist first.
    if (!vek::status_failed(status)) status = make_style(s_, nullptr, body_style_, {}, &page_style_);
    if (!vek::status_failed(status)) status = make_layout_caller(s_, &caller_);
    if (vek::status_failed(status)) return fail(status, "the caller could not be made", message);
    layout_caller_state *c = layout_caller_of(caller_);
    c->page_name = template_name;
    c->body_style = body_style_;
    c->page_style = page_style_;
    return vek::status_ok;
  }

  // Puts the status text and the failed step into *message and hands the status back, so that
  // start can return it directly.
  status_t fail(status_t status, const std::string &what, std::string *message) {
    std::vector<std::string> inserts = s_.inserts().take_for(status);
    *message = status_text(status, inserts) + " (" + what + ")";
    return status;
  }

  session &s_;
  void *output_ = nullptr, *layout_ = nullptr, *caller_ = nullptr;
  void *body_style_ = nullptr, *page_style_ = nullptr;
  layout_output *out_ = nullptr;
  vek::output_delivery_context *context_ = nullptr;
};

void set_page_values(void *style, const layout_page &page) {
  for (int32_t i = 0; i < layout_title_count; ++i) {
    std::string n = std::to_string(i + 1);
    // Unset titles are written as empty texts: the style is shared by all pages, and a skipped
    // name would keep its earlier value.
    style_set(style, "_title" + n + "_", page.titles[static_cast<size_t>(i)].value_or(""));
    style_set(style, "_footnote" + n + "_", page.footnotes[static_cast<size_t>(i)].value_or(""));
  }
  style_set(style, "_byline_", page.byline.value_or(""));
}

// Equal sizes are required first, since strncasecmp alone would compare only a prefix of the
// longer name.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/* The template's variables into the body style: DYNAMIC ones from the
 * values given, MVAR and NMVAR ones from the session's macro variables,
 * else their defaults.  A value for no DYNAMIC variable is refused. */
bool declared_values(void *layout, void *style,
                     const std::vector<std::pair<std::string, std::string>> &values,
                     std::string *message) {
  template_state *t = template_state_of(layout);
  // Names are checked before anything is set, so a refused one leaves the style unchanged. Without
  // a template state, any given value is refused.
  for (const auto &[name, value] : values) {
    bool declared = false;
    for (const template_variable &v : t ? t->variables : std::vector<template_variable>{})
      declared = declared || (v.kind == variable_dynamic && same_name(v.name, name));
    if (!declared) {
      *message = "--set " + name + ": the template declares no DYNAMIC variable " + name;
      return false;
    }
  }
  if (t == nullptr) return true;
  for (const template_variable &v : t->variables) {
    std::optional<std::string> value;
    if (v.kind == variable_dynamic) {
      // There is no early exit, so when a name is given twice the last value wins.
      for (const auto &[name, given] : values)
        if (same_name(name, v.name)) value = given;
    } else {
      std::string text;
      if (macro_table::session_table().get_text(v.name, &text) == macro_ok) value = text;
    }
    if (!value && v.has_default) value = v.default_value;
    // A variable with neither a value nor a default is left unset instead of being set to an empty
    // text.
    if (value) style_set(style, v.name, *value);
  }
  return true;
}

}  // namespace

layout_outcome render_layout(session &s, const layout_render_options &options,
                             std::string *message) {
  layout_event_file events;
  int64_t line = 0;
  std::string error;
  if (!read_layout_events(options.events, &events, &line, &error)) {
    *message = options.events;
    if (line > 0) message->append(":").append(std::to_string(line));
    message->append(": ").append(error);
    return layout_outcome::bad_input;
  }
  // Only the entries are moved out; events.pages is still needed for the loop below. The document
  // is stored before the template is loaded, so it is there for the replay and stays if a later
  // step fails.
  store_document(s, {options.document, options.events, std::move(events.entries)});

  layout_run run(s);
  if (vek::status_failed(run.start(options.template_name, message))) return layout_outcome::failed;
  if (!run.out_->open(options.out_dir, &error)) {
    *message = error;
    return layout_outcome::failed;
  }
  run.out_->set_today(options.today);
  if (!declared_values(run.layout_, run.body_style_, options.values, message))
    return layout_outcome::bad_input;

  // One compilation serves all pages, so it comes before the loop.
  status_t status = vek::kernel_call_method(run.layout_, nullptr, method_select_entries, 0, nullptr);
  if (vek::status_failed(status)) {
    run.fail(status, "the entry selection could not be compiled", message);
    return layout_outcome::failed;
  }
  for (size_t i = 0; i < events.pages.size(); ++i) {
    const layout_page &page = events.pages[i];
    set_page_values(run.body_style_, page);
    // A byline that is present but empty counts as none, which keeps the by-group part from being
    // rendered.
    run.out_->set_byline(page.byline.has_value() && !page.byline->empty());
    // The items point at the caller and at the text of options.document, both of which outlive the
    // call.
    host_arg_item items[3] = {
        vek::item_object(vek::attr_output, run.caller_),
        vek::item_text(item_document_name, options.document.data(),
                       static_cast<uint16_t>(options.document.size())),
        vek::item_int(item_not_first_page, i > 0 ? 1 : 0)};
    status = vek::kernel_call_method(run.layout_, nullptr, vek::method_render, 3, items);
    if (vek::status_failed(status)) {
      run.fail(status, "page " + std::to_string(i + 1) + " could not be rendered", message);
      return layout_outcome::failed;
    }
  }
  // Reached only when every page rendered; the earlier returns never give the files their final
  // names.
  if (!run.out_->commit(&error)) {
    *message = error;
    return layout_outcome::failed;
  }
  return layout_outcome::done;
}

layout_outcome describe_layout(session &s, const std::string &template_name,
                               layout_description *out, std::string *message) {
  layout_run run(s);
  if (vek::status_failed(run.start(template_name, message))) return layout_outcome::failed;
  // The mode must change before the describe call, as events are collected only in this mode and
  // no output file is open here.
  run.out_->set_mode(layout_output::mode::describe);
  host_arg_item caller = vek::item_object(vek::attr_output, run.caller_);
  status_t status = vek::kernel_call_method(run.layout_, nullptr, method_describe, 1, &caller);
  if (vek::status_failed(status)) {
    run.fail(status, "the template could not be described", message);
    return layout_outcome::failed;
  }
  // Remembering the session's last expression tells a selection compiled now from one left by
  // earlier work; if the pointer does not change, out->selection stays as it was.
  const path_expression *before = last_path_expression(s);
  status = vek::kernel_call_method(run.layout_, nullptr, method_select_entries, 0, nullptr);
  if (vek::status_failed(status)) {
    run.fail(status, "the entry selection could not be compiled", message);
    return layout_outcome::failed;
  }
  out->events = run.out_->described();
  if (const path_expression *e = last_path_expression(s); e != nullptr && e != before)
    out->selection = e->text;
  return layout_outcome::done;
}

}  // namespace hk
