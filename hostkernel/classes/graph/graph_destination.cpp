/*
 * Implements the objects a graph is output to: an output object for each kind of destination, the
 * insert target that goes with it, and the graph item with its name and description.
 * make_graph_destination builds an output and its target over one shared destination_state, so
 * what either receives lands in the same place. Pictures arrive as drawn vector files, inserted
 * files or image events and gather in that state. graph_destination_finish then closes the tagset,
 * if one was started, or has the page written from the gathered pictures.
 */
#include "hostkernel/classes/graph/graph_destination.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/graph.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/classes/graph/graph_binding.h"
#include "hostkernel/classes/graph/graph_pages.h"
#include "hostkernel/classes/graph/graph_tagset.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"
#include "tools/graphics/drawing.h"
#include "tools/graphics/render.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// The target answers this mode for a document destination and 0 for the other kinds.
constexpr int32_t measured_picture_mode = 40;

// One state serves both the output object and its target. The records inside it hold pointers to
// its other members: options points at strings in settings, and context points at options. It must
// therefore stay where it was made, and the device and output name in settings must not change
// afterwards.
struct destination_state {
  graph_settings settings;
  // The output object itself. It tells the output from the target, since looking up either one
  // finds this same state.
  void *self = nullptr;
  void *target = nullptr;
  void *name_counter = nullptr;
  // A binding hands out the address of this byte, not its value.
  uint8_t option_bits = 0;
  vek::output_options_record options{};
  vek::graph_output_context context{};
  std::string label, kind_text, supported, place, description, encoding = "utf-8";
  std::string output_type;          /* the type of the picture being drawn */
  void *graph_item = nullptr;
  void *graph_template = nullptr;
  std::vector<graph_picture> pictures;
  std::vector<std::string> files;
  // Runs in step with files: the same index gives a file and its content type, which is empty when
  // none was named.
  std::vector<std::string> content_types;
  // Lets target_insert find the drawing behind a file that output_vector wrote, so the picture
  // carries the drawing as well as the file. The key is the path exactly as it was wanted.
  std::map<std::string, std::shared_ptr<const vg::drawing>> drawings;   /* by file drawn */
  int32_t pages_closed = 0;
  /* The tagset each picture goes to as an event (script, with a tagset). */
  std::unique_ptr<event_driver> events;
};

// Both are interned host strings, handed out by item_get as they are.
struct item_state {
  void *name = nullptr;
  void *description = nullptr;
};

// The pointer returned does not keep the state alive; it is good only while the state remains
// attached to the object. It is null for an object without one, which the methods answer with a
// bad request.
destination_state *state_of(void *object) {
  return session::current().states().shared<destination_state>(object).get();
}

// The item borrows the characters and copies nothing, so the string must live for as long as the
// caller reads the item. The value is zeroed first so that nothing of its old content remains
// beside the 16-bit length.
void answer_text(host_arg_item &item, const std::string &text) {
  item.type = vek::item_type_text;
  item.value.u64 = 0;
  item.value.counted.length = static_cast<uint16_t>(text.size());
  item.pointer = const_cast<char *>(text.data());
}
void answer_int(host_arg_item &item, int32_t v) {
  item.type = vek::item_type_int;
  item.value.u64 = 0;
  item.value.i = v;
}
void answer_double(host_arg_item &item, double v) {
  item.type = vek::item_type_double;
  item.value.d = v;
}
void answer_object(host_arg_item &item, void *object) {
  item.type = vek::item_type_object;
  item.value.ptr = object;
}

// An item of another type and a text with a null pointer both give an empty string, so callers
// cannot tell them from an empty text. The length comes from the item; no closing zero is needed.
std::string text_of(const host_arg_item &item) {
  if (vek::item_type_canonical(item.type) != vek::item_type_text || item.pointer == nullptr) return {};
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

// The label of the destination, and its kind text when the settings give none. These are not the
// class names: a document is MEASURED here but DOCUMENT in class_of_kind.
const char *kind_name(graph_kind k) {
  switch (k) {
    case graph_kind::html: return "HTML";
    case graph_kind::document: return "MEASURED";
    case graph_kind::printer: return "PRINTER";
    case graph_kind::script: return "SCRIPT";
  }
  return "HTML";
}

// Used when the settings name no types of their own. The return after the switch serves a value
// outside the enumeration.
const char *supported_types(graph_kind k) {
  switch (k) {
    case graph_kind::html: return "PNG,SVG,GIF,JPG";
    case graph_kind::document: return "PDF,PNG";
    case graph_kind::printer: return "PS,PDF,PNG";
    case graph_kind::script: return "PNG,SVG,GIF,JPG,TIFF,BMP";
  }
  return "PNG";
}

status_t output_get(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  const graph_settings &g = d->settings;
  // An unknown id does not undo the others: items that are known still get their answers, and the
  // call as a whole returns the no-such-attribute status.
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_insert_target: answer_object(item, d->target); break;
      case vek::attr_destination_label:
      case vek::attr_output_label: answer_text(item, d->label); break;
      case vek::attr_requested_format: answer_text(item, g.requested_format); break;
      case vek::attr_destination_kind: answer_text(item, d->kind_text); break;
      // Both resolution attributes give the one resolution in the settings.
      case vek::attr_resolution:
      case vek::attr_reference_resolution: answer_double(item, g.resolution); break;
      case vek::attr_keep_resolution: answer_int(item, g.keep_resolution); break;
      case vek::attr_supported_types: answer_text(item, d->supported); break;
      case vek::attr_place: answer_text(item, d->place); break;
      // The kind of a place is told by an attribute id: the answer says that the place above is a
      // path.
      case vek::attr_place_kind: answer_int(item, vek::attr_path); break;
      case vek::attr_alternate_place: answer_text(item, std::string()); break;
      case vek::attr_alternate_place_kind: answer_int(item, 0); break;
      case vek::attr_svg_embedding: answer_text(item, std::string("img")); break;
      case vek::attr_output_encoding: answer_text(item, d->encoding); break;
      case vek::attr_tagset_name: answer_text(item, g.tagset_name); break;
      case vek::attr_image_description: answer_text(item, d->description); break;
      case vek::attr_deferred_release: answer_int(item, 0); break;
      default: result = vek::status_no_such_attribute; break;
    }
  });
  return result;
}

status_t output_set(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  // The two values wait here for the next vector picture: output_vector puts them on the image
  // event as its alternative text and type. Other ids are passed over without an error.
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_image_description) d->description = text_of(item);
    if (item.id == vek::attr_output_type) d->output_type = text_of(item);
  });
  return vek::status_ok;
}

status_t output_graph_size(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_width) answer_double(item, d->settings.width);
    if (item.id == vek::attr_height) answer_double(item, d->settings.height);
  });
  return vek::status_ok;
}

/* The URL of a graph file: its name, relative to the destination's page. */
status_t output_file_url(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr || count < 1) return vek::status_bad_request;
  host_arg_item *file = vek::find_item(items, static_cast<int32_t>(count), vek::attr_path);
  // The answer borrows its text, so the string has to outlive the call. There is one for each
  // thread, and the next call on the same thread overwrites it.
  static thread_local std::string url;
  // The path is copied before items[0] is answered, because the path item may be items[0] itself.
  url = file ? text_of(*file) : std::string();
  answer_text(items[0], url);
  return vek::status_ok;
}

status_t output_new_file(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  // Without a path nothing is recorded and the call still succeeds.
  if (host_arg_item *path = vek::find_item(items, static_cast<int32_t>(count), vek::attr_path)) {
    d->files.push_back(text_of(*path));
    host_arg_item *type = vek::find_item(items, static_cast<int32_t>(count), vek::attr_content_type);
    // An empty type is added when none is given, to keep the two lists the same length.
    d->content_types.push_back(type ? text_of(*type) : std::string());
  }
  return vek::status_ok;
}

// Stands in for methods that callers expect to succeed but that have nothing to do here, such as
// releasing a URL, for which nothing was set aside.
status_t output_nothing(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return vek::status_ok;
}

bool read_picture(const std::string &path, std::string *bytes);

/* The picture's URL: its file's name relative to the destination's folder. */
std::string picture_url(const destination_state &d, const std::string &path) {
  namespace fs = std::filesystem;
  // Works on the names alone and does not look at the disk. With the folder "/out",
  // "/out/img/a.png" becomes "img/a.png".
  fs::path relative = fs::path(path).lexically_relative(d.settings.folder);
  // A file outside the folder is named by its last part: for "/tmp/a.png" the relative path would
  // be "../tmp/a.png", so "a.png" is used. An empty result, as when just one of the two paths is
  // absolute, is treated the same way.
  if (relative.empty() || relative.native().rfind("..", 0) == 0) relative = fs::path(path).filename();
  return percent_encoded(relative.generic_string());
}

/* Hands the tagset a picture whose file is there and not empty. */
status_t send_picture(destination_state &d, graph_picture p) {
  std::string bytes;
  // The bytes serve only as the test that the picture can be read; the event carries the path and
  // the URL.
  if (!read_picture(p.path, &bytes)) {
    session::current().inserts().set({p.path.empty() ? std::string("(none)") : p.path});
    return status_picture_missing;
  }
  p.url = picture_url(d, p.path);
  status_t status = send_image_event(*d.events, p);
  // The picture joins the list only after the tagset took it, so a failed event leaves no trace
  // there. Moving it is fine at this point because the event has already been sent.
  if (!vek::status_failed(status)) d.pictures.push_back(std::move(p));
  return status;
}

/* 816: an image event, which goes to the tagset when there is one. */
status_t output_image_event(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  // Without a tagset the event is accepted and dropped, and its file is not checked.
  if (!d->events) return vek::status_ok;
  graph_picture p;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_output_file: p.path = text_of(item); break;
      case vek::attr_output_type: p.type = text_of(item); break;
      case vek::attr_alt_text: p.alt = text_of(item); break;
      case vek::attr_event_width: p.width = item.value.i; break;
      case vek::attr_event_height: p.height = item.value.i; break;
      default: break;
    }
  });
  return send_picture(*d, std::move(p));
}

constexpr status_t status_vector_refused = vek::status_code(0x80122282u);

// Puts the reason into the session's inserts and gives the status to return, so that a caller can
// refuse in one statement.
status_t vector_refused(const std::string &what) {
  session::current().inserts().set({what});
  return status_vector_refused;
}

/* The vector format of a device code and the file wanted. */
bool vector_format(int32_t device, const std::string &file, vg::output_format *format) {
  // Takes what follows the last dot: in "fig.eps" the dot is at 3, so the text from 4 on is "eps".
  // A name without a dot starts at its own end and gives an empty extension. Only
  // vector_device_other looks at it; the SVG and PDF devices fix the format by themselves.
  const std::string ext = file.substr(file.find_last_of('.') == std::string::npos ? file.size()
                                                                                   : file.find_last_of('.') + 1);
  switch (device) {
    case vek::vector_device_svg: *format = vg::output_format::svg; return true;
    case vek::vector_device_pdf: *format = vg::output_format::pdf; return true;
    case vek::vector_device_other:
      *format = (ext == "eps" || ext == "epsi") ? vg::output_format::eps : vg::output_format::ps;
      return true;
    default: return false;   /* EMF, WMF, PCL */
  }
}

/* 6119: draws the JSON description the print service wrote into the file
 * wanted; nothing is written for a description that is refused. */
status_t output_vector(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  std::string json_path, wanted;
  int32_t device = 0;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_path) json_path = text_of(item);
    if (item.id == vek::attr_output_file) wanted = text_of(item);
    if (item.id == vek::attr_type) device = item.value.i;
  });
  vg::output_format format;
  // The device is checked before the files, so an unsupported one is refused even when no output
  // file is wanted. The format is set only when this succeeds.
  if (!vector_format(device, wanted, &format))
    return vector_refused("the pictures of device " + std::to_string(device));
  // Document and printer destinations collect pictures on pages, so they alone can take one
  // without a file of its own.
  const bool paged = d->settings.kind == graph_kind::document || d->settings.kind == graph_kind::printer;
  if (wanted.empty() && !paged) return vector_refused("a picture without a file");
  std::string text;
  {
    // The inner block closes the description file before it is parsed. An over-long description is
    // refused before the parser sees it.
    std::ifstream in(json_path, std::ios::binary);
    if (!in) return vector_refused(json_path);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.size() > vg::max_description_bytes) return vector_refused(json_path);
  }
  // The drawing is shared because it can be held both by the map of drawings and by the pictures
  // made from it.
  auto drawing = std::make_shared<vg::drawing>();
  std::string error;
  if (!vg::parse_drawing(text, drawing.get(), &error)) return vector_refused(json_path + ": " + error);
  if (wanted.empty()) {
    /* No file: the picture goes onto the destination's next page. */
    graph_picture p;
    p.type = "VECTOR";
    // The cast drops the fraction: a width of 640.7 becomes 640. The exact size stays in the
    // drawing.
    p.width = static_cast<int32_t>(drawing->width);
    p.height = static_cast<int32_t>(drawing->height);
    p.drawing = drawing;
    d->pictures.push_back(std::move(p));
    return vek::status_ok;
  }
  // A resolution of zero or less means that none was set, and 96 is used instead.
  if (!vg::write_drawing(*drawing, format, wanted, d->settings.resolution > 0 ? d->settings.resolution : 96,
                         &error))
    return vector_refused(wanted + ": " + error);
  // Recorded only once the file is written, so a refused picture leaves no drawing behind. Drawing
  // the same file again replaces the earlier one.
  d->drawings[wanted] = drawing;
  // With a tagset the picture is sent at once. Without one it is not listed yet: it joins the
  // pictures when the target is asked to insert the file.
  if (d->events) {
    graph_picture p;
    p.path = wanted;
    p.type = d->output_type;
    p.alt = d->description;
    p.width = static_cast<int32_t>(drawing->width);
    p.height = static_cast<int32_t>(drawing->height);
    return send_picture(*d, std::move(p));
  }
  return vek::status_ok;
}

/* ---- the insert target ---- */

status_t target_get(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_supported_types: answer_text(item, d->supported); break;
      // The mode depends on the destination's kind, which the target reads from the state it
      // shares with the output object.
      case vek::attr_target_mode:
        answer_int(item, d->settings.kind == graph_kind::document ? measured_picture_mode : 0);
        break;
      // Answers 1 while the tagset's driver is held; graph_destination_finish releases it, after
      // which the answer is 0.
      case vek::attr_script_events: answer_int(item, d->events ? 1 : 0); break;
      default: result = vek::status_no_such_attribute; break;
    }
  });
  return result;
}

status_t target_query(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  // These are static because answer_text lends out their characters.
  static const std::string inline_text = "inline", file_text = "file";
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_inline_query || item.id == vek::attr_inline_svg_query)
      answer_text(item, d->settings.inline_pictures ? inline_text : file_text);
  });
  return vek::status_ok;
}

/* The picture file's bytes; false when it is missing or empty. */
bool read_picture(const std::string &path, std::string *bytes) {
  struct stat st;
  // The file is examined before it is opened, so a folder, a device or a pipe is turned down;
  // opening a pipe could wait for a writer.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
    return false;
  std::ifstream in(path, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Checked again after reading, since the file can fail to open or have been emptied since the
  // size was taken.
  return !bytes->empty();
}

status_t target_insert(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  graph_picture p;
  bool has_fileref = false;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_content: p.url = text_of(item); break;
      case vek::attr_alt_text: p.alt = text_of(item); break;
      case vek::attr_width: p.width = item.value.i; break;
      case vek::attr_height: p.height = item.value.i; break;
      case vek::attr_type: p.type = text_of(item); break;
      case vek::attr_fileref: has_fileref = !text_of(item).empty(); break;
      case vek::attr_full_path: p.path = text_of(item); break;
      // The name is only a fallback for the full path, in whichever order they come: a later full
      // path overwrites it, and an earlier one keeps it out.
      case vek::attr_name: if (p.path.empty()) p.path = text_of(item); break;
      default: break;
    }
  });
  std::string bytes;
  // A missing or empty file is refused before the state is touched, and the insert names the path,
  // or "(none)" when no path was given.
  if (!read_picture(p.path, &bytes)) {
    session::current().inserts().set({p.path.empty() ? std::string("(none)") : p.path});
    return status_picture_missing;
  }
  // A file reference that is not empty marks the picture as inline; its text is not used beyond
  // that.
  p.is_inline = has_fileref;
  // Finds a drawing when output_vector wrote this same path earlier. Other pictures go without
  // one.
  if (auto it = d->drawings.find(p.path); it != d->drawings.end()) p.drawing = it->second;
  // The bytes are kept for inline pictures and for the two paged kinds. Otherwise the picture
  // refers to its file, and keeping them would only cost memory.
  if (p.is_inline || d->settings.kind == graph_kind::document ||
      d->settings.kind == graph_kind::printer)
    p.data = std::move(bytes);
  d->pictures.push_back(std::move(p));
  return vek::status_ok;
}

status_t target_close(void *object, method_binding *, int64_t, int64_t, host_arg_item *) {
  destination_state *d = state_of(object);
  if (d == nullptr) return vek::status_bad_request;
  ++d->pages_closed;
  return vek::status_ok;
}

status_t item_get(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  auto st = session::current().states().shared<item_state>(object);
  if (!st) return vek::status_bad_request;
  // Items with other ids are left as they came, and the call still succeeds.
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_name || item.id == vek::attr_description) {
      item.type = vek::item_type_host_string;
      item.value.ptr = item.id == vek::attr_name ? st->name : st->description;
    }
  });
  return vek::status_ok;
}

// The four destination classes get the same methods; where they differ, the methods look at the
// kind in the settings.
void install_output_methods(object_system &objects, host_class *c) {
  objects.install(c, vek::method_get_attributes, output_get, vek::install_kind_method);
  objects.install(c, vek::method_set_attributes, output_set, vek::install_kind_method);
  objects.install(c, vek::method_graph_size, output_graph_size, vek::install_kind_method);
  objects.install(c, vek::method_file_url, output_file_url, vek::install_kind_method);
  objects.install(c, vek::method_release_url, output_nothing, vek::install_kind_method);
  objects.install(c, vek::method_new_output_file, output_new_file, vek::install_kind_method);
  objects.install(c, vek::method_view_begin, output_nothing, vek::install_kind_method);
  objects.install(c, vek::method_vector_output, output_vector, vek::install_kind_method);
  objects.install(c, vek::method_image_event, output_image_event, vek::install_kind_method);
}

// These names must agree between define_graph_destinations and make_graph_destination, which both
// take them from here.
const char *class_of_kind(graph_kind k) {
  switch (k) {
    case graph_kind::html: return "HTML";
    case graph_kind::document: return "DOCUMENT";
    case graph_kind::printer: return "PRINTER";
    case graph_kind::script: return "SCRIPT";
  }
  return "HTML";
}

}  // namespace

bool graph_destination_binding(void *output, graph_binding *binding) {
  destination_state *d = output ? state_of(output) : nullptr;
  // The target shares this state, so finding one is not enough. The comparison with self lets the
  // output object through and turns the target away.
  if (d == nullptr || d->self != output) return false;
  // The binding points into the state and is good only while that stays attached. The graph item
  // and template are copied as they are now, so graph_destination_begin has to run before a view
  // binds, or both are null.
  binding->options = &d->option_bits;
  binding->context = &d->context;
  binding->graph_item = d->graph_item;
  binding->graph_template = d->graph_template;
  return true;
}

// Has to run before make_graph_destination and make_graph_item, which create their objects by
// these class names.
void define_graph_destinations(session &s) {
  object_system &objects = s.objects();
  for (graph_kind k : {graph_kind::html, graph_kind::document, graph_kind::printer, graph_kind::script}) {
    host_class *c = objects.define("GRAPHOUT", class_of_kind(k), "BASE.OBJECT", 0, 0, nullptr);
    install_output_methods(objects, c);
  }
  host_class *t = objects.define("GRAPHOUT", "TARGET", "BASE.OBJECT", 0, 0, nullptr);
  objects.install(t, vek::method_get_attributes, target_get, vek::install_kind_method);
  objects.install(t, vek::method_insert_content, target_insert, vek::install_kind_method);
  objects.install(t, vek::method_target_close, target_close, vek::install_kind_method);
  objects.install(t, vek::method_target_query, target_query, vek::install_kind_method);
  objects.install(t, vek::method_style_override, output_nothing, vek::install_kind_method);
  host_class *i = objects.define("GRAPHOUT", "ITEM", "BASE.OBJECT", 0, 0, nullptr);
  objects.install(i, vek::method_get_attributes, item_get, vek::install_kind_method);
}

vek::status_t make_graph_destination(session &s, const graph_settings &settings, void **output) {
  *output = nullptr;
  void *object = nullptr, *target = nullptr, *counter = nullptr;
  status_t status = create_host_object(s, "GRAPHOUT", class_of_kind(settings.kind), {}, &object);
  if (vek::status_failed(status)) return status;
  status = create_host_object(s, "GRAPHOUT", "TARGET", {}, &target);
  if (vek::status_failed(status)) return status;
  status = create_host_object(s, "Collection", "AssociativeArray", {}, &counter);
  if (vek::status_failed(status)) return status;
  auto d = std::make_shared<destination_state>();
  d->settings = settings;
  d->self = object;
  d->target = target;
  d->name_counter = counter;
  d->option_bits = settings.trace ? vek::graph_option_trace : 0;
  d->label = kind_name(settings.kind);
  d->kind_text = settings.destination_kind.empty() ? kind_name(settings.kind) : settings.destination_kind;
  d->supported = settings.supported.empty() ? supported_types(settings.kind) : settings.supported;
  d->place = settings.folder;
  // The pointers are taken from the state's own copy of the settings, not from the argument, which
  // may be gone when the graph is drawn.
  d->options.device = d->settings.device.data();
  d->options.device_length = static_cast<int16_t>(d->settings.device.size());
  d->options.timing_flags = settings.timing ? vek::graph_timing_notes : 0;
  d->options.output_name = d->settings.output_name.data();
  d->options.output_name_length = static_cast<int16_t>(d->settings.output_name.size());
  d->options.grf_extension = settings.grf ? 1 : 0;
  d->options.name_counter = counter;
  d->options.panel_height = settings.panel_height;
  d->options.panel_width = settings.panel_width;
  d->options.map_extensions = settings.map_extensions ? 1 : 0;
  // Reaches the options through the context, which is how a view gets at them from its binding.
  d->context.options = &d->options;
  object_states &states = s.states();
  // Attaching the state to both objects is what joins them: a picture inserted through the target
  // appears in the output's list. The state lives until the last holder lets go.
  states.attach(object, d);
  states.attach(target, d);
  *output = object;
  // Only a script destination can have a tagset. By now *output is set, so a failure from here on
  // returns an error together with the object.
  if (!settings.tagset.empty()) {
    if (settings.kind != graph_kind::script) return vek::status_bad_request;
    status = start_graph_tagset(s, settings.tagset, &d->events);
    if (vek::status_failed(status)) return status;
  }
  return vek::status_ok;
}

// Notes which graph is being output. The pointers are only kept and later passed on through the
// binding; an object without a state is ignored.
void graph_destination_begin(void *output, void *graph_item, void *graph_template) {
  if (destination_state *d = state_of(output)) {
    d->graph_item = graph_item;
    d->graph_template = graph_template;
  }
}

// Returns the state's own list, not a copy, so pictures added later show up in it and can move its
// elements. An object without a state gets a shared empty list.
const std::vector<graph_picture> &graph_destination_pictures(void *output) {
  static const std::vector<graph_picture> none;
  destination_state *d = state_of(output);
  return d ? d->pictures : none;
}

const std::vector<std::string> &graph_destination_files(void *output) {
  static const std::vector<std::string> none;
  destination_state *d = state_of(output);
  return d ? d->files : none;
}

const std::vector<std::string> &graph_destination_content_types(void *output) {
  static const std::vector<std::string> none;
  destination_state *d = state_of(output);
  return d ? d->content_types : none;
}

// The written path is cleared first, so it is empty when the object is refused.
vek::status_t graph_destination_finish(void *output, std::string *written) {
  written->clear();
  destination_state *d = state_of(output);
  if (d == nullptr) return vek::status_bad_request;
  if (d->events) {
    // The driver is finished before it is released, so the tagset can end its output; the answer
    // is then the body stream's default file in the destination's folder.
    d->events->finish();
    d->events.reset();
    *written = d->settings.folder + "/" + std::string(stream_default_file(stream_kind_body));
    return vek::status_ok;
  }
  // Without a tagset, the pictures gathered so far and the settings are all the page is made from.
  page_input page{d->settings, d->pictures};
  return write_graph_page(page, written);
}

vek::status_t make_graph_item(session &s, const std::string &name, const std::string &description,
                              void **item) {
  status_t status = create_host_object(s, "GRAPHOUT", "ITEM", {}, item);
  if (vek::status_failed(status)) return status;
  auto st = std::make_shared<item_state>();
  // Interning gives the host strings that item_get hands out by pointer, so the item does not
  // depend on the caller's strings.
  st->name = intern_host_string(name);
  st->description = intern_host_string(description);
  s.states().attach(*item, st);
  return vek::status_ok;
}

}  // namespace hk
