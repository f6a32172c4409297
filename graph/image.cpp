/*
 * QEL.TARNGRAPHIMAGE: one graph's picture, drawn by the print service.  A
 * PNG is written where the caller wants it; another raster type is
 * converted from a temporary PNG by the picture converter; a vector type
 * is drawn by the destination from the JSON description the program
 * writes.
 */
#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "frame/item_list.h"
#include "graph/graph_methods.h"
#include "graph/graph_support.h"
#include "graph/launch.h"
#include "graph/naming.h"
#include "graph/print_command.h"
#include "host/graph_ids.h"
#include "host/graph_services.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

constexpr int32_t type_buffer = 96;

graph_image_record *image_record(void *image, const method_binding *binding) {
  return reinterpret_cast<graph_image_record *>(static_cast<char *>(image) +
                                                binding->installer->instance_offset);
}

struct render_items {
  std::string report, ve, type, wanted, ts_url, version;
  bool vector = false;
  int32_t kpi_index = 0, section = 0;
};

status_t text_of(const host_arg_item &item, int32_t capacity, const char *what, std::string *out) {
  counted_text text;
  if (item_type_canonical(item.type) == item_type_host_string) {
    status_t status = string_text(nullptr, item.value.ptr, &text);
    if (status_failed(status)) return status;
  } else {
    text = item_counted_text(item);
  }
  if (status_t s = check_fits(text.view(), capacity, what); status_failed(s)) return s;
  out->assign(text.view());
  return status_ok;
}

status_t read_items(host_arg_item *items, int32_t count, render_items *r) {
  status_t status = status_ok;
  for_each_item(items, count, [&](host_arg_item &item) {
    if (status_failed(status)) return;
    switch (item.id) {
      case attr_report_name: status = text_of(item, graph_text_buffer, "The report name", &r->report); break;
      case attr_ve_text: status = text_of(item, graph_text_buffer, "The VE text", &r->ve); break;
      case attr_output_type: status = text_of(item, type_buffer, "The output type", &r->type); break;
      case attr_output_file: status = text_of(item, graph_text_buffer, "The output file", &r->wanted); break;
      case attr_ts_url: status = text_of(item, graph_text_buffer, "The TS URL", &r->ts_url); break;
      case attr_print_version: status = text_of(item, graph_text_buffer, "The version", &r->version); break;
      case attr_vector_flag: r->vector = item.value.i != 0; break;
      case attr_kpi_index: r->kpi_index = item.value.i; break;
      case attr_section: r->section = item.value.i; break;
      default: break;
    }
  });
  if (status_failed(status)) return status;
  host_lowercase_in_place(r->ve.data(), static_cast<int32_t>(r->ve.size()));
  host_uppercase_in_place(r->type.data(), static_cast<int32_t>(r->type.size()));
  return status_ok;
}

int32_t device_code(const std::string &type) {
  if (type == "PDF") return vector_device_pdf;
  if (type == "PCL") return vector_device_pcl;
  if (type == "EMF") return vector_device_emf;
  if (type == "WMF") return vector_device_wmf;
  if (type == "SVG") return vector_device_svg;
  return vector_device_other;
}

bool ends_with_png(const std::string &path) {
  if (path.size() < 4) return false;
  return host_compare_nocase(path.data() + path.size() - 4, ".png", 4) == 0;
}

/* The picture converter, loaded for one render. */
struct converter_handle {
  void *module = nullptr;
  graph_converter *converter = nullptr;

  status_t load() {
    status_t status = host_load_module(&module, "VEKPICT ", 0x4000, 1, 0, 1);
    if (status_failed(status) || module == nullptr) return missing();
    void *entry = nullptr;
    if (status_failed(host_loaded_module_entry(module, &entry)) || entry == nullptr) return missing();
    converter = reinterpret_cast<converter_entry_fn>(entry)(nullptr, nullptr);
    if (converter == nullptr) return missing();
    converter->module = module;
    converter->flags |= converter_flag_owned;
    if (converter->init(converter, converter->init_argument) != 0) {
      host_set_message_inserts(1, "initialised", 11);
      release();
      return status_graph_no_converter;
    }
    return status_ok;
  }

  status_t missing() {
    host_set_message_inserts(1, "loaded", 6);
    release();
    return status_graph_no_converter;
  }

  void release() {
    if (converter) converter->release(converter);
    converter = nullptr;
    if (module) host_unload_module(module, 0);
    module = nullptr;
  }

  status_t step(int32_t code, std::initializer_list<const char *> texts) {
    std::vector<const char *> list(texts);
    return converter->step(converter, code, static_cast<int32_t>(list.size()), list.data());
  }
};

std::string format_text(const std::string &type, double resolution) {
  std::string name = type;
  if (name == "JPEG" || name == "JPG") name = "JFIF";
  if (name == "PCL") name = "PCL5C";
  const std::string dpi = std::to_string(static_cast<int32_t>(resolution));
  std::string text = "FORMAT=" + name.substr(0, 56);
  if (name == "PS" || name == "EPS" || name == "EPSI") text += " COMPRESS=RLE DPI=" + dpi;
  else if (name == "PDF" || name == "PCL5C") text += " DPI=" + dpi;
  else if (name == "PNG" || name == "JFIF") text += " X_DPI=" + dpi + " Y_DPI=" + dpi;
  return text;
}

status_t convert(converter_handle &c, const graph_output_context *context, const char *png,
                 const std::string &wanted, const std::string &type, double resolution) {
  timing_note(context, "Begin server:convert image");
  char work[256] = {0};
  status_t status = c.step(converter_new_image, {"NEW_IID", work});
  if (!status_failed(status)) status = c.step(converter_attach, {work});
  if (!status_failed(status)) status = c.step(converter_read, {png, "FORMAT=PNG"});
  if (!status_failed(status)) {
    const std::string format = format_text(type, resolution);
    status = c.step(converter_write, {wanted.c_str(), format.c_str()});
    if (!status_failed(status)) timing_note(context, "End server:convert image");
  }
  return status;
}

void log_lines(const render_items &r, const std::string &outfile_full, bool vector,
               int32_t kpi, const std::string &locale) {
  host_log_printf(nullptr, "Report: %s\n", r.report.c_str());
  host_log_printf(nullptr, "VE: %s\n", r.ve.c_str());
  host_log_printf(nullptr, "Outfile: %s\n", outfile_full.c_str());
  host_log_printf(nullptr, "Outtype: %s\n", vector ? "json" : "image");
  host_log_printf(nullptr, "KPI Index: %s\n", std::to_string(kpi).c_str());
  host_log_printf(nullptr, "Locale: %s\n", locale.c_str());
  if (!r.ts_url.empty()) host_log_printf(nullptr, "TS URL: %s\n", r.ts_url.c_str());
}

/* Deletes path when it is there, then renames from to it. */
status_t move_picture(const std::string &from, const std::string &to) {
  char fileref[8];
  std::memset(fileref, ' ', sizeof fileref);
  void *env = session_default_environment();
  if (!status_failed(host_fileref_assign(env, fileref, to.data(), static_cast<int32_t>(to.size()),
                                         "        "))) {
    host_file_delete(fileref, env);
    host_fileref_deassign(env, fileref);
  }
  status_t status = host_path_rename(from.data(), static_cast<int32_t>(from.size()), to.data(),
                                     static_cast<int32_t>(to.size()), nullptr);
  if (status_failed(status)) {
    host_set_message_inserts(2, from.data(), static_cast<int32_t>(from.size()), to.data(),
                             static_cast<int32_t>(to.size()));
    return status_graph_picture_not_moved;
  }
  return status;
}

/* A PNG beside the wanted file, under a name of its own. */
status_t sibling_png(const std::string &wanted, std::string *png) {
  uint8_t uuid[16];
  char text[37];
  if (status_failed(host_uuid_create(uuid)) || status_failed(host_uuid_text(uuid, text, 37))) {
    host_set_message_inserts(1, "tempName(): no UUID", 19);
    return status_graph_temp_name;
  }
  std::string name = "_";
  for (int i = 1; i < 36; ++i)
    if (text[i] != '-') name += text[i];
  const size_t slash = wanted.rfind('/');
  *png = (slash == std::string::npos ? std::string() : wanted.substr(0, slash + 1)) + name + ".png";
  return check_fits(*png, graph_text_buffer, "The temporary picture's path");
}

}  // namespace

status_t graph_image_new(void *context, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  status_t status = parent_construct(context, binding, count, items);
  if (status_failed(status)) return status;
  graph_image_record *r = image_record(items[0].value.ptr, binding);
  r->scale = 1.0;
  for_each_item(items + 1, static_cast<int32_t>(count - 1), [&](host_arg_item &item) {
    switch (item.id) {
      case attr_image_resolution: r->resolution = item.value.d; break;
      case attr_image_scale: r->scale = item.value.d; break;
      case attr_width: r->width = item.value.i; break;
      case attr_height: r->height = item.value.i; break;
      case attr_output: r->output = item.value.ptr; break;
      default: break;
    }
  });
  return status;
}

status_t graph_image_render(void *image, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  graph_image_record *record = image_record(image, binding);
  const graph_output_context *context = record->context;
  timing_note(context, "Begin server:RENDER");
  void *environment = object_pool_environment(image);

  render_items r;
  status_t status = read_items(items, static_cast<int32_t>(count), &r);
  converter_handle converter;
  temp_file temp{};
  bool temp_made = false;
  std::string program_output;   /* the file the program writes */
  std::string moved_png;        /* a PNG to move to the wanted file */

  if (!status_failed(status)) {
    if (r.vector) {
      status = temp_name(environment, "json", 4, &temp);
      temp_made = !status_failed(status);
      if (temp_made) program_output.assign(temp.path, static_cast<size_t>(temp.path_length));
    } else if (r.wanted.empty()) {
      status = status_graph_no_raster_path;
    } else if (r.type == "PNG") {
      if (ends_with_png(r.wanted)) {
        program_output = r.wanted;
      } else {
        status = sibling_png(r.wanted, &moved_png);
        program_output = moved_png;
      }
    } else {
      status = converter.load();
      if (!status_failed(status)) {
        status = temp_name(environment, "png", 3, &temp);
        temp_made = !status_failed(status);
        if (temp_made) program_output.assign(temp.path, static_cast<size_t>(temp.path_length));
      }
    }
  }

  bool started = false;
  if (!status_failed(status)) {
    timing_note(context, "Begin jni:enter client");
    locale_name_record locale_record{};
    status = host_locale_name(session_default_environment(), &locale_record);
    std::string locale;
    if (!status_failed(status))
      locale.assign(locale_record.text,
                    static_cast<size_t>(std::min<int32_t>(std::max(locale_record.length, 0), 8)));
    std::string program;
    if (!status_failed(status)) status = print_program(r.version, &program);
    if (!status_failed(status)) {
      print_request request;
      request.report = r.report;
      request.ve = r.ve;
      request.kpi_index = r.kpi_index;
      const size_t cut = r.vector ? 5 : 4;
      request.outfile =
          program_output.size() < cut ? std::string() : program_output.substr(0, program_output.size() - cut);
      request.vector = r.vector;
      request.width = record->width;
      request.height = record->height;
      request.resolution = record->resolution;
      request.locale = locale;
      request.section = r.section;
      request.ts_url = r.ts_url;
      log_lines(r, program_output, r.vector, r.kpi_index, locale.empty() ? "en_US" : locale);
      std::vector<std::string> arguments = print_arguments(request);
      std::vector<const char *> list;
      for (const std::string &a : arguments) list.push_back(a.c_str());
      list.push_back(nullptr);
      status = graph_launch(program.c_str(), list.data(), nullptr);
      started = !status_failed(status);
    }
  }

  /* A failed start stays the render's status: nothing after it runs. */
  if (started && converter.converter)
    status = convert(converter, context, program_output.c_str(), r.wanted, r.type,
                     record->resolution);
  converter.release();
  if (started && !moved_png.empty()) status = move_picture(moved_png, r.wanted);

  bool deferred = false;
  if (started && r.vector && record->output) {
    host_arg_item vector_items[] = {
        item_text(attr_fileref, temp.fileref, 8),
        item_text(attr_path, program_output.data(), static_cast<uint16_t>(program_output.size())),
        item_text(attr_output_file, r.wanted.data(), static_cast<uint16_t>(r.wanted.size())),
        item_int(attr_type, device_code(r.type)),
        item_double(attr_width, record->width),
        item_double(attr_height, record->height),
        item_address(attr_description, item_type_host_string, nullptr),
    };
    status = kernel_call_method(record->output, nullptr, method_vector_output, 7, vector_items);
    if (!status_failed(status)) {
      host_arg_item release = item_of(attr_deferred_release, item_type_int);
      status = get_attributes(record->output, &release, 1);
      if (!status_failed(status)) {
        deferred = release.value.i != 0;
        host_log_printf(nullptr, deferred ? "The deassign is deferred" : "The deassign is NOT deferred");
      }
    }
  }
  if (temp_made && !deferred && host_fileref_is_assigned(environment, temp.fileref) == 0)
    host_fileref_deassign(environment, temp.fileref);
  timing_note(context, "End server:RENDER");
  return status;
}

}  // namespace vek
