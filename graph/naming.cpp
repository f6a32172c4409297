/*
 * Turns a graph's output name into a base name, an extension and a full path, and checks that a
 * file can be opened there. graph_output_name_made drives this: it takes the name from the options
 * or the view, asks the output object for the place, cleans and counts the name, joins the path
 * and tests it. The name counter in the output options is shared between graphs, so a repeated
 * name gets a number. Length arguments carry the capacity in and the real length out. A caller
 * that fails later can drop a newly made file with remove_graph_file; temp_name separately builds
 * temporary files with names of their own.
 */
#include "graph/naming.h"

#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "frame/kernel_text.h"
#include "host/graph_ids.h"
#include "host/graph_services.h"
#include "host/host_vector.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

// The largest signed 32-bit value. base_name stops here, before adding 1 could overflow.
constexpr int32_t counter_limit = 2147483647;
constexpr uint32_t create_test_mode = 69650;
constexpr uint32_t create_test_format = 2;
constexpr char catalog_fileref[] = "ZUBIMGCT";
constexpr char web_output[] = "_WEBOUT";

void *session_environment() { return session_default_environment(); }

void set_inserts(std::string_view a, std::string_view b) {
  host_set_message_inserts(2, a.data(), static_cast<int32_t>(a.size()), b.data(),
                           static_cast<int32_t>(b.size()));
}

// An empty insert is sent as no insert at all.
void issue(int32_t number, std::string_view insert) {
  host_issue_message(nullptr, graph_catalogue, number, insert.empty() ? 0 : 1,
                     static_cast<int64_t>(insert.size()), insert.data());
}

/* The place the output object names: a text and its kind. */
status_t ask_place(void *output, std::string *place, int32_t *kind) {
  // The kind is itself an attribute id: callers compare it with attr_fileref and attr_catalog.
  host_arg_item asked[] = {item_of(attr_place, item_type_text), item_of(attr_place_kind, item_type_int)};
  status_t status = get_attributes(output, asked, 2);
  if (status_failed(status)) return status;
  counted_text text = item_counted_text(asked[0]);
  // Only an empty place leads to the alternate one. Both items are set up anew, so the text and
  // the kind always come from the same pair.
  if (text.empty()) {
    asked[0] = item_of(attr_alternate_place, item_type_text);
    asked[1] = item_of(attr_alternate_place_kind, item_type_int);
    status = get_attributes(output, asked, 2);
    if (status_failed(status)) return status;
    text = item_counted_text(asked[0]);
  }
  place->assign(text.view());
  *kind = static_cast<uint16_t>(asked[1].value.i);
  return status;
}

/* Letters, digits, "_", " " and "-" stay; any other byte becomes "_". */
bool clean_name(char *name, int32_t length) {
  const uint8_t *classes = session_class_table();
  bool replaced = false;
  for (int32_t i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 from becoming negative table indexes. Names are judged byte
    // by byte: "a/b.c" becomes "a_b_c".
    auto c = static_cast<uint8_t>(name[i]);
    if ((classes[c] & (char_class_upper | char_class_lower | char_class_digit)) || c == '_' ||
        c == ' ' || c == '-')
      continue;
    name[i] = '_';
    replaced = true;
  }
  return replaced;
}

/* The count stored for a name in the counter, 0 when it has none. */
int32_t counted(void *counter, std::string_view name) {
  // The count comes back in the second item. A failed lookup is read as "never seen", the same as
  // a stored 0.
  host_arg_item find[] = {item_text(attr_key, name.data(), static_cast<uint16_t>(name.size())),
                          item_int(attr_value, 0)};
  if (status_failed(kernel_call_method(counter, nullptr, method_find, 2, find))) return 0;
  return find[1].value.i;
}

status_t store_count(void *counter, std::string_view name, int32_t count) {
  host_arg_item insert[] = {item_text(0, name.data(), static_cast<uint16_t>(name.size())),
                            item_int(0, count)};
  return kernel_call_method(counter, nullptr, method_insert, 2, insert);
}

status_t counter_full() {
  set_inserts("mrktagv", "1028");
  return status_graph_counter_full;
}

/* The base name: the name, or the name and the first count that gives a
 * base no earlier graph of the output has had. */
status_t base_name(void *counter, const std::string &name, std::string *base) {
  // Say "Plot" is new: its count is 0, the base is "Plot" and 1 is stored. The next "Plot" tries
  // "Plot1", takes it if free, and stores 2 for "Plot" and 1 for "Plot1". Had an earlier graph
  // been named "Plot1", the loop would go on to "Plot2" and store 3 for "Plot".
  int32_t count = counter ? counted(counter, name) : 0;
  for (;;) {
    // Tested on every turn, so count + 1, here and in the store below, stays within range.
    if (count == counter_limit) return counter_full();
    *base = count == 0 ? name : name + std::to_string(count);
    if (counter == nullptr || count == 0 || counted(counter, *base) == 0) break;
    ++count;
  }
  // Without a counter nothing is remembered, and the same name gives the same base each time.
  if (counter == nullptr) return status_ok;
  status_t status = store_count(counter, name, count + 1);
  if (status_failed(status)) return status;
  /* A base made with a count is taken too: a later graph of that name
   * counts on from it. */
  if (*base != name && counted(counter, *base) == 0) status = store_count(counter, *base, 1);
  return status;
}

status_t join_path(const std::string &base, const std::string &extension, const std::string &place,
                   char *path, int32_t capacity, int32_t *path_length) {
  // The host takes the extension as eight blank-padded characters without a closing null; a longer
  // one is cut to eight.
  char padded[8];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, extension.data(), std::min<size_t>(extension.size(), sizeof padded));
  *path_length = capacity;
  return host_path_join(path, path_length, base.data(), static_cast<int32_t>(base.size()), padded,
                        place.data(), static_cast<int32_t>(place.size()));
}

/* The graph file can be made at path: made when missing, never emptied.
 * *made says whether the test made it. */
status_t create_test(const char *path, int32_t length, bool *made) {
  char fileref[8];
  std::memset(fileref, ' ', sizeof fileref);
  status_t status = host_fileref_assign(session_environment(), fileref, path, length, "        ");
  if (status_failed(status)) return status;
  *made = host_fileref_exists(session_environment(), fileref) != status_ok;
  // The question whether the file exists has to come before this open, because the open makes a
  // missing file and the answer would then always be yes.
  file_open_descriptor descriptor{};
  descriptor.mode = create_test_mode;
  descriptor.record_format = create_test_format;
  void *handle = nullptr;
  status = host_file_open(&handle, session_environment(), fileref, &descriptor);
  if (!status_failed(status)) status = host_file_close(handle);
  // The fileref is given up whether or not the open worked; the status returned is that of the
  // open or the close.
  host_fileref_deassign(session_environment(), fileref);
  return status;
}

}  // namespace

// The delete call takes a fileref, so the path gets one for just this purpose. Nothing is reported
// back: the caller is usually handling an error already and keeps its own status.
void remove_graph_file(const char *path, int32_t length) {
  char fileref[8];
  std::memset(fileref, ' ', sizeof fileref);
  if (status_failed(host_fileref_assign(session_environment(), fileref, path, length, "        ")))
    return;
  host_file_delete(fileref, session_environment());
  host_fileref_deassign(session_environment(), fileref);
}

// For callers that don't need to know whether the file was newly made.
status_t graph_output_name(void *view, graph_view_record *r, void *name_string, char *name,
                           int32_t *name_length, char *type, int32_t type_length, char *path,
                           int32_t *path_length, void **catalog_string) {
  bool made = false;
  return graph_output_name_made(view, r, name_string, name, name_length, type, type_length, path,
                                path_length, catalog_string, &made);
}

status_t graph_output_name_made(void *, graph_view_record *r, void *name_string, char *name,
                                int32_t *name_length, char *type, int32_t type_length, char *path,
                                int32_t *path_length, void **catalog_string, bool *made) {
  *made = false;
  // Saved now because both length cells are overwritten with results, while the second path
  // attempt below needs the full capacity again.
  const int32_t name_capacity = *name_length;
  const int32_t path_capacity = *path_length;
  const output_options_record *options = r->context ? r->context->options : nullptr;

  /* 1. The output name. */
  counted_text given;
  // A name set in the options wins over the one passed in.
  if (options && options->output_name && options->output_name_length > 0) {
    given = {options->output_name, options->output_name_length};
  } else {
    status_t status = string_text(r->text_context, name_string, &given);
    if (status_failed(status)) return status;
  }
  if (status_t s = check_fits(given.view(), name_capacity, "The graph's output name");
      status_failed(s))
    return s;
  // A copy is needed, since cleaning overwrites bytes and the given text belongs to the options or
  // the text context.
  std::string output_name(given.view());

  /* 2. The place. */
  std::string place;
  int32_t kind = 0;
  status_t status = ask_place(r->output, &place, &kind);
  if (status_failed(status)) return status;
  if (status_t s = check_fits(place, graph_text_buffer, "The graph's place"); status_failed(s))
    return s;

  /* 3. A fileref place: the web output, or a fileref of a folder. */
  bool web = false;
  if (kind == attr_fileref) {
    // The web output is matched in any letter case. It is noted in the record's flags, and its
    // place text later becomes the path as it stands.
    if (place.size() == 7 && host_compare_nocase(place.data(), web_output, 7) == 0) {
      web = true;
      r->flags |= view_flag_web_output;
    } else {
      if (status_t s = check_fits(place, 9, "The graph's fileref"); status_failed(s)) return s;
      char fileref[8];
      std::memset(fileref, ' ', sizeof fileref);
      std::memcpy(fileref, place.data(), place.size());
      file_info_record info{};
      status = host_file_info(session_environment(), nullptr, fileref, info_path_and_type, &info);
      if (status_failed(status)) return status;
      // A fileref of a folder is replaced by the folder's path. For anything else a message is
      // issued and the place is cleared, so the path is joined without a folder.
      if (info.type_bits & file_type_directory) {
        place.assign(info.path, static_cast<size_t>(info.path_length));
      } else {
        issue(message_place_unusable, place);
        place.clear();
      }
    }
  }

  /* 4. Clean the name. */
  if (clean_name(output_name.data(), static_cast<int32_t>(output_name.size())))
    issue(message_name_cleaned, output_name);

  /* 5-8. Count and base name. */
  std::string base;
  // Counting comes after cleaning, so "a/b" and "a_b" share one count and get the bases "a_b" and
  // "a_b1".
  status = base_name(options ? options->name_counter : nullptr, output_name, &base);
  if (status_failed(status)) return status;
  // The length is checked again because the count may have made the name longer.
  if (status_t s = check_fits(base, name_capacity, "The graph's base name"); status_failed(s))
    return s;
  std::memcpy(name, base.data(), base.size());
  *name_length = static_cast<int32_t>(base.size());

  /* 9. The extension. */
  std::string extension;
  if (options && options->grf_extension) {
    extension = "grf";
  } else {
    // This changes the caller's type buffer, not a copy. With grf_extension set the buffer is left
    // alone.
    host_lowercase_in_place(type, type_length);
    extension.assign(type, static_cast<size_t>(type_length));
    // The type is already lower case here, so "TIFF" arrives as "tiff" and becomes "tif", and "PS"
    // becomes "psl".
    if (options && options->map_extensions) {
      if (extension == "ps") extension = "psl";
      if (extension == "tiff") extension = "tif";
    }
  }

  /* 10. A catalog place: the catalog entry gets a fileref of its own. */
  if (kind == attr_catalog) {
    // Place "work.plots", base "Plot1" and extension "png" give the entry "WORK.PLOTS.PLOT1.PNG".
    std::string entry = place + "." + base + "." + extension;
    if (status_t s = check_fits(entry, graph_text_buffer, "The graph's catalog entry");
        status_failed(s))
      return s;
    host_uppercase_in_place(entry.data(), static_cast<int32_t>(entry.size()));
    // The fileref name is fixed, so each catalog graph assigns the same one. It stays assigned on
    // return, and the caller learns it through *catalog_string.
    char fileref[9];
    std::memcpy(fileref, catalog_fileref, 9);
    status = host_fileref_assign(session_environment(), fileref, entry.data(),
                                 static_cast<int32_t>(entry.size()), "CATALOG ");
    if (status_failed(status)) return status;
    *catalog_string = host_make_string(catalog_fileref, 8);
    // The entry already contains the place; clearing it keeps it out of the path joined below.
    place.clear();
  }

  /* 11. The path. */
  if (web) {
    // No extension is added and no create test is made, so *made stays false.
    std::memcpy(path, place.data(), place.size());
    *path_length = static_cast<int32_t>(place.size());
    return status;
  }
  status = join_path(base, extension, place, path, path_capacity, path_length);
  if (status_failed(status)) return status;

  /* 12-13. The create test (not for catalogs). */
  if (kind == attr_catalog) return status;
  status_t tested = create_test(path, *path_length, made);
  // If the place can't be used, a message is issued and the path is built once more without it, so
  // the graph may end up outside the requested folder. With no place to begin with, a second try
  // would repeat the first and is left out.
  if (status_failed(tested) && !place.empty()) {
    issue(message_place_unusable, place);
    status = join_path(base, extension, std::string(), path, path_capacity, path_length);
    if (status_failed(status)) return status;
    tested = create_test(path, *path_length, made);
  }
  if (status_failed(tested)) {
    // The message gets the length and text of the path that was tried last.
    std::string length = std::to_string(*path_length);
    set_inserts(length, std::string_view(path, static_cast<size_t>(*path_length)));
    return status_graph_not_creatable;
  }
  return tested;
}

// Builds a file name from a fresh UUID, obtains a temporary fileref, assigns it to that name and
// returns the path the host reports for it.
status_t temp_name(void *environment, const char *extension, int32_t extension_length,
                   temp_file *result) {
  char padded[8];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, extension, static_cast<size_t>(std::min(extension_length, 8)));
  // The result is put in a defined state first, so an early return leaves a blank fileref and no
  // path.
  std::memset(result->fileref, ' ', sizeof result->fileref);
  result->path = nullptr;
  result->path_length = 0;

  uint8_t uuid[16];
  char text[37];
  status_t made = host_uuid_create(uuid);
  // Besides 0, one further condition of the UUID call is accepted as usable.
  if (!(made == 0 || status_condition(made) == 0x202Eu) ||
      status_failed(host_uuid_text(uuid, text, sizeof text))) {
    /* Without a name of its own two temporary files would share one. */
    host_set_message_inserts(1, "tempName(): no UUID", 19);
    return status_graph_temp_name;
  }
  char name[32];
  // The UUID text has 36 characters, four of them dashes, so exactly 32 remain and fill name
  // without a closing null. The first is then replaced by "_", which leaves 31 digits of the UUID
  // and a name that never starts with a digit.
  int32_t n = 0;
  for (int32_t i = 0; i < 36; ++i)
    if (text[i] != '-') name[n++] = text[i];
  name[0] = '_';

  char file_name[64];
  int32_t file_length = sizeof file_name;
  status_t status = host_path_join(file_name, &file_length, name, 32, padded, nullptr, 0);
  if (status_failed(status)) return status;

  void *context = xtrakcp(session_environment());
  if (context == nullptr) {
    host_set_message_inserts(1, "tempName(): xtrakcp() failed", 28);
    return status_graph_temp_name;
  }
  // From here on the context exists, so each way out has to release it.
  if (xttpshi(context) != 0) {
    host_set_message_inserts(1, "tempName(): xttpshi() failed", 28);
    host_temp_name_release(context);
    return status_graph_temp_name;
  }
  host_temp_name_prefix(context, "TEMPFILE", 8);
  host_scanner_control(context, 2, 0, 2);
  temp_path_work_area work{};
  temp_path_options options{};
  host_temp_file_path(result->fileref, session_environment(), "DISK    ", 4, context, &work,
                      &options);
  host_temp_name_release(context);
  host_fileref_assign(environment, result->fileref, file_name, file_length, "DISK    ");

  file_info_record info{};
  // The path is read back from the host through the fileref, and the status of this lookup is the
  // function's result.
  status = host_file_info(session_environment(), nullptr, result->fileref, 73, &info);
  result->path = info.path;
  result->path_length = info.path_length;
  return status;
}

}  // namespace vek
