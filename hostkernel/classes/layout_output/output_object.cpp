/*
 * Receives the bracket calls and events of a rendering template and turns them into a JSON Lines
 * trace and an HTML page. Both are written to temporary files, which commit renames into place and
 * discard deletes. The outermost bracket opens and closes a page, and events between them write
 * into its current part. At certain points the object calls back into the template, for the page
 * header, by group, node header and node footer. In describe mode nothing is written and only
 * describe events are collected.
 */
#include "hostkernel/classes/layout_output/output_object.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "frame/item_list.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/layout_output/trace_writer.h"
#include "hostkernel/classes/state_lifecycle.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

constexpr uint32_t method_bracket = 451;
constexpr uint32_t method_render_page_header = 5748;
constexpr uint32_t method_render_by_group = 431;
constexpr uint32_t method_render_node_header = 6011;
constexpr uint32_t method_render_node_footer = 6012;
constexpr uint16_t getter_node_header = 6008;
constexpr uint16_t getter_node_footer = 6009;

constexpr uint32_t event_line_start = 823, event_line_end = 825, event_text_start = 835,
                   event_text = 839, event_image = 809, event_new_page = 948,
                   event_region_start = 2747, event_region_end = 2748, event_cell = 2920,
                   event_describe = 6027;
constexpr uint16_t item_render_end = 179, item_page_start = 949, item_region_role = 6013,
                   item_line_kind = 4119, item_kind = 3124, item_start = 440,
                   item_node_items = 621, item_image = 102;
constexpr int32_t line_kind_date = 22, line_kind_page_number = 20;
constexpr int32_t role_page_header = 32, role_by_group = 64, role_header_region = 16384,
                  role_footer_region = 32768, role_page_footer = 65536;

host_class *output_class() { return session::current().objects().find("QEL", "LAYOUTOUTPUT"); }

// Gives an empty view for a null pointer or an item that is not a text. The view borrows the
// item's memory and is bounded by the counted length, so no terminating null is assumed.
std::string_view text_of(const host_arg_item &item) {
  const char *text = static_cast<const char *>(item.pointer);
  return text && vek::item_type_canonical(item.type) == vek::item_type_text
             ? std::string_view(text, item.value.counted.length)
             : std::string_view();
}

const host_arg_item *find(int32_t count, host_arg_item *items, uint16_t id) {
  return vek::find_item(items, count, id);
}

// An item of another type is treated like a missing one and gives the fallback.
int32_t integer(int32_t count, host_arg_item *items, uint16_t id, int32_t otherwise) {
  const host_arg_item *item = find(count, items, id);
  return item && vek::item_type_canonical(item->type) == vek::item_type_int ? item->value.i
                                                                              : otherwise;
}

std::string_view role_name(int32_t role) {
  switch (role) {
    case role_page_header: return "page-header";
    case role_page_footer: return "page-footer";
    case role_by_group: return "by-group";
    case role_header_region: return "header-region";
    case role_footer_region: return "footer-region";
    default: return {};
  }
}

/* A temporary file in dir named after name; false with a message. */
bool open_temp(const std::string &dir, const char *name, std::string *path, FILE **file,
               std::string *error) {
  // The temporary file lies in the target folder so that the later rename stays within one file
  // system. For "trace.jsonl" the pattern is ".trace.jsonl.XXXXXX"; mkstemp overwrites the X's,
  // hence the writable, null-terminated buffer.
  std::string pattern = (std::filesystem::path(dir) / (std::string(".") + name + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int fd = mkstemp(buffer.data());
  if (fd < 0) {
    *error = "cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  *path = buffer.data();
  *file = fdopen(fd, "w");
  // When fdopen fails the descriptor is still ours, so it is closed and the file just made is
  // removed.
  if (*file == nullptr) {
    ::close(fd);
    ::unlink(path->c_str());
    *error = "cannot write " + *path;
    return false;
  }
  // With a 64 KiB buffer a write error may show only at a flush or close, which is why commit
  // checks those results too.
  std::setvbuf(*file, nullptr, _IOFBF, 1 << 16);
  return true;
}

status_t output_bracket(void *object, method_binding *binding, int64_t, int64_t count,
                        host_arg_item *items) {
  auto *o = binding_state<layout_output>(object, binding);
  if (o == nullptr) return vek::status_bad_request;
  return o->bracket(static_cast<int32_t>(count), items);
}

}  // namespace

bool layout_output::open(const std::string &dir, std::string *error) {
  dir_ = dir.empty() ? "." : dir;
  if (!open_temp(dir_, "trace.jsonl", &trace_temp_, &trace_, error)) return false;
  // If the second file cannot be made, discard also closes and removes the first.
  if (!open_temp(dir_, "layout.html", &html_temp_, &html_file_, error)) {
    discard();
    return false;
  }
  // From here on a non-null html_ means that output is open; event, replayed and commit test it.
  html_ = std::make_unique<html_writer>(html_file_);
  return true;
}

// A short write is only remembered here; the render goes on and commit fails. Without an open
// trace this does nothing.
void layout_output::trace(const std::string &line) {
  if (trace_ && std::fwrite(line.data(), 1, line.size(), trace_) != line.size())
    write_failed_ = true;
}

status_t layout_output::call_layout(uint32_t method) {
  if (layout_ == nullptr) return vek::status_ok;
  return vek::kernel_call_method(layout_, nullptr, method, 0, nullptr);
}

// A null template, a failed query, a value that is not an integer and a zero all mean no.
bool layout_output::layout_says(uint16_t getter) {
  if (layout_ == nullptr) return false;
  host_arg_item item = vek::item_query(getter);
  if (vek::status_failed(vek::object_call_fixed(layout_, vek::method_get_attributes, 1, &item)))
    return false;
  return vek::item_type_canonical(item.type) == vek::item_type_int && item.value.i != 0;
}

// The part is set before each call into the template, so that what the call writes lands there.
// The document itself begins with page 1 and takes its title from the first item, if that is a
// text.
status_t layout_output::begin_page(int32_t count, host_arg_item *items) {
  ++page_;
  root_header_done_ = root_footer_done_ = false;
  if (page_ == 1) html_->begin(count > 0 ? text_of(items[0]) : std::string_view());
  html_->page_begin(page_);
  html_->part(page_part::header);
  status_t status = call_layout(method_render_page_header);
  if (!vek::status_failed(status) && byline_) {
    html_->part(page_part::body);
    status = call_layout(method_render_by_group);
  }
  // Set again whatever happened above, because without a byline the current part is still the
  // header.
  html_->part(page_part::body);
  return status;
}

status_t layout_output::bracket(int32_t count, host_arg_item *items) {
  // Must come before any use of html_, which is null when describing.
  if (mode_ == mode::describe) return vek::status_ok;
  trace(method_trace_line(method_bracket, count, items));
  const host_arg_item *end = find(count, items, item_render_end);
  if (end == nullptr) {
    // Brackets nest: start, start, end, end takes the depth through 1, 2, 1, 0, and only the first
    // start and the last end touch the page.
    if (depth_++ != 0) return vek::status_ok;
    status_t status = begin_page(count, items);
    // A page that failed to begin does not count as open, so the next start begins a page again.
    if (vek::status_failed(status)) --depth_;
    return status;
  }
  // An end without a start is traced but changes nothing, and the depth never drops below 0.
  if (depth_ > 0 && --depth_ == 0) html_->page_end();
  return vek::status_ok;
}

void layout_output::text_event(int32_t count, host_arg_item *items) {
  std::string_view text, style = line_style_;
  // The first text that is not empty is taken, but the last style; a style here overrides the one
  // from the text start.
  vek::for_each_item(items, count, [&](host_arg_item &item) {
    if (item.id == vek::attr_text && text.empty()) text = text_of(item);
    if (item.id == vek::attr_style) style = text_of(item);
  });
  std::string shown(text);
  // The placeholders are replaced only on a line of the matching kind and only when they are the
  // whole text, so an ordinary paragraph reading "_date_" is printed as it stands.
  if (line_kind_ == line_kind_date && text == "_date_") shown = today_;
  if (line_kind_ == line_kind_page_number && text == "_pageno_") shown = std::to_string(page_);
  html_->paragraph(style, shown);
}

status_t layout_output::event(uint32_t id, int32_t count, host_arg_item *items) {
  if (mode_ == mode::describe) {
    if (id != event_describe) return vek::status_ok;
    described_event d;
    // A kind of -1 records that the event carried none.
    d.kind = integer(count, items, item_kind, -1);
    d.start = find(count, items, item_start) != nullptr;
    append_items_json(d.json, count, items);
    vek::for_each_item(items, count, [&](host_arg_item &item) {
      if (vek::item_type_canonical(item.type) == vek::item_type_text)
        d.texts.emplace_back(item.id, std::string(text_of(item)));
      if (item.id == item_node_items && item.type == vek::item_type_list)
        d.words = item_words(item.value.counted.length, static_cast<host_arg_item *>(item.pointer));
    });
    described_.push_back(std::move(d));
    return vek::status_ok;
  }
  status_t before = vek::status_ok;
  // Depth 1 means that the region about to close is the body's outermost one. The flag is set
  // before the template is called, so a region end sent during that call cannot start the footer a
  // second time.
  if (id == event_region_end && html_ && html_->current_part() == page_part::body &&
      html_->depth() == 1 && integer(count, items, item_region_role, 0) == 0 &&
      !root_footer_done_) {
    /* The body's region ends: its footer region first. */
    root_footer_done_ = true;
    if (layout_says(getter_node_footer)) before = call_layout(method_render_node_footer);
    if (vek::status_failed(before)) return before;
  }
  // Traced after the footer call, so the footer's lines stand before the end of the region that
  // holds them.
  trace(event_trace_line(id, count, items));
  if (!html_) return vek::status_ok;
  switch (id) {
    case event_region_start: {
      int32_t role = integer(count, items, item_region_role, 0);
      // The part changes before the region opens, so that the page footer's <div> is nested in the
      // footer part.
      if (role == role_page_footer) html_->part(page_part::footer);
      html_->region_start(role_name(role), count, items);
      // The depth is read after region_start, so 1 means that this region is the outermost one.
      // The node header is then rendered inside it, once per page.
      if (html_->current_part() == page_part::body && html_->depth() == 1 && role == 0 &&
          !root_header_done_) {
        root_header_done_ = true;
        if (layout_says(getter_node_header)) return call_layout(method_render_node_header);
      }
      return vek::status_ok;
    }
    case event_region_end: html_->region_end(); return before;
    case event_cell: html_->cell(count, items); return vek::status_ok;
    case event_line_start:
      // Kind and style hold from line start to line end for the texts between. Clearing the style
      // keeps an earlier one from reaching a line whose text start names none.
      line_kind_ = integer(count, items, item_line_kind, 0);
      line_style_.clear();
      return vek::status_ok;
    case event_text_start:
      if (const host_arg_item *style = find(count, items, vek::attr_style))
        line_style_ = std::string(text_of(*style));
      return vek::status_ok;
    case event_text: text_event(count, items); return vek::status_ok;
    case event_line_end:
      line_kind_ = 0;
      line_style_.clear();
      return vek::status_ok;
    case event_image:
      if (const host_arg_item *image = find(count, items, item_image))
        html_->image(text_of(*image));
      return vek::status_ok;
    case event_new_page:
      // An event marked as a page start writes no rule.
      if (find(count, items, item_page_start) == nullptr) html_->page_rule();
      return vek::status_ok;
    default: return vek::status_ok;
  }
}

void layout_output::replay_call(uint32_t method, int32_t count, const host_arg_item *items) {
  if (mode_ == mode::render) trace(method_trace_line(method, count, items));
}

// The trace line names the entry's path; the HTML writer gets the event alone. Outside render mode
// a replay leaves no output.
status_t layout_output::replayed(const document_entry &entry, const output_event &event) {
  if (mode_ != mode::render) return vek::status_ok;
  trace(replay_trace_line(entry.path, event));
  if (html_) html_->replayed(event);
  return vek::status_ok;
}

bool layout_output::commit(std::string *error) {
  if (!html_) {
    *error = "nothing was rendered";
    return false;
  }
  // With no page begun, the opening of the HTML document has not been written yet.
  if (page_ == 0) html_->begin({});
  html_->end();
  // The writer's own buffer is emptied first, then the two stdio buffers. ok stands last in the
  // lines below so that each flush and close runs even after a failure.
  bool ok = html_->flush() && !write_failed_;
  ok = std::fflush(trace_) == 0 && !std::ferror(trace_) && ok;
  ok = std::fflush(html_file_) == 0 && !std::ferror(html_file_) && ok;
  ok = std::fclose(trace_) == 0 && ok;
  ok = std::fclose(html_file_) == 0 && ok;
  // Cleared so that a later discard cannot close the files twice.
  trace_ = html_file_ = nullptr;
  html_.reset();
  std::filesystem::path dir(dir_);
  // The trace is renamed first; if renaming the page then fails, the trace already in place is
  // removed again.
  if (ok && (std::rename(trace_temp_.c_str(), (dir / "trace.jsonl").c_str()) != 0 ||
             std::rename(html_temp_.c_str(), (dir / "layout.html").c_str()) != 0)) {
    ok = false;
    std::filesystem::remove(dir / "trace.jsonl");
  }
  if (!ok) {
    *error = "the trace and the page could not be written to " + dir_;
    ::unlink(trace_temp_.c_str());
    ::unlink(html_temp_.c_str());
  }
  trace_temp_.clear();
  html_temp_.clear();
  return ok;
}

// Can be called at any stage and repeatedly: what is closed or deleted is cleared, so a second
// call finds nothing to do. The writer goes first because it holds html_file_.
void layout_output::discard() {
  html_.reset();
  if (trace_) std::fclose(trace_);
  if (html_file_) std::fclose(html_file_);
  trace_ = html_file_ = nullptr;
  if (!trace_temp_.empty()) ::unlink(trace_temp_.c_str());
  if (!html_temp_.empty()) ::unlink(html_temp_.c_str());
  trace_temp_.clear();
  html_temp_.clear();
}

// Defines the class with layout_output as its state and installs the bracket method, through which
// the page calls arrive.
void define_layout_output(session &s) {
  object_system &objects = s.objects();
  host_class *c = define_state_class<layout_output>(objects, "QEL", "LAYOUTOUTPUT");
  objects.install(c, method_bracket, output_bracket, vek::install_kind_method);
}

vek::status_t make_layout_output(session &s, void **out) {
  return create_host_object(s, "qel", "layoutoutput", {}, out);
}

layout_output *layout_output_of(void *object) {
  return instance_state<layout_output>(object, output_class());
}

}  // namespace hk
