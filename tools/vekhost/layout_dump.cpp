/*
 * vekhost layout dump: loads a template into a new object (method 184),
 * stores it again (183) and shows what those bytes hold.
 */
#include <cstdio>
#include <fstream>

#include "frame/dispatch.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/objects.h"
#include "hostkernel/store_values.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"
#include "tools/vekhost/layout_show.h"
#include "tools/vekhost/layout_stored.h"

namespace vekhost {

namespace {

// An empty restored means that no file is to be written.
struct dump_request {
  std::string name;
  std::string store = ".";
  std::string restored;
  bool json = false;
};

int parse(std::span<char *> args, dump_request *r) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--store") {
      if (int rc = parse_store_option("dump", args, &i, &r->store); rc != exit_ok) return rc;
    } else if (a == "--json") {
      r->json = true;
    } else if (a == "--restored") {
      // An empty file name is refused here because an empty restored later reads as "option not
      // given", and the option would be dropped without a word.
      if (i + 1 >= args.size() || std::string_view(args[i + 1]).empty())
        return layout_usage_error("dump", "--restored needs a file");
      r->restored = args[++i];
    } else if (a.rfind("--", 0) == 0 || !r->name.empty()) {
      return layout_usage_error("dump", "unexpected argument '" + std::string(a) + "'");
    } else {
      r->name = a;
    }
  }
  if (r->name.empty()) return layout_usage_error("dump", "name the template");
  if (!hk::valid_template_name(r->name))
    return layout_usage_error("dump", "'" + r->name + "' is not a template name");
  return exit_ok;
}

/* The bytes method 183 writes for the object; false with the failure. */
vek::status_t stored_again(hk::session &session, void *object, std::string *bytes) {
  // The object writes into a temporary stream object, which is made here and released on both the
  // good and the failing path once it exists.
  void *stream = nullptr;
  vek::status_t status = hk::make_store_stream(session, &stream);
  if (vek::status_failed(status)) return status;
  vek::host_arg_item items[2] = {vek::item_object(0, stream), vek::item_pointer(0, nullptr)};
  status = vek::kernel_call_method(object, nullptr, vek::method_store, 2, items);
  // The bytes are copied out while the stream still exists. After object_term below, the pointer
  // that store_stream_bytes gave must not be used.
  if (!vek::status_failed(status)) *bytes = *hk::store_stream_bytes(stream);
  vek::object_term(stream);
  return status;
}

}  // namespace

int run_layout_dump(std::span<char *> args) {
  dump_request request;
  if (int rc = parse(args, &request); rc != exit_ok) return rc;
  // With --json the log and the error messages go to standard error, so that standard output holds
  // nothing but the JSON text.
  std::FILE *log = request.json ? stderr : stdout;
  auto session = layout_session(request.store, log);
  if (!session) return exit_failed;

  void *object = nullptr;
  vek::status_t status = hk::load_template(*session, request.name, &object);
  if (vek::status_failed(status)) {
    std::fprintf(log, "ERROR: The template %s cannot be loaded: %s\n", request.name.c_str(),
                 failure_text(*session, status).c_str());
    return exit_failed;
  }
  std::string bytes;
  // The class name is looked up while the object is alive. It is needed after object_term, for the
  // restored file's header and for decoding.
  std::string class_name = session->objects().find(vek::object_class(object))->full_name();
  status = stored_again(*session, object, &bytes);
  // The bytes are already in a string of our own, so the object can go before the status check,
  // which keeps the failure path from having to release it.
  vek::object_term(object);
  if (vek::status_failed(status)) {
    std::fprintf(log, "ERROR: The template %s cannot be stored again: %s\n",
                 request.name.c_str(), failure_text(*session, status).c_str());
    return exit_failed;
  }

  if (!request.restored.empty()) {
    // The file is put together as the magic, the class name as stored text, then the bytes the
    // store method wrote. This happens before decoding, so the file is there to look at even when
    // the bytes turn out not to decode.
    std::string file(hk::template_file_magic);
    hk::put_stored_text(file, class_name);
    file += bytes;
    std::ofstream out(request.restored, std::ios::binary | std::ios::trunc);
    // A write may only fill the stream's buffer, so the flush is checked too. Without it, an error
    // such as a full disk could show up first in the destructor, where nobody sees it.
    if (!out.write(file.data(), static_cast<std::streamsize>(file.size())) || !out.flush()) {
      std::fprintf(log, "ERROR: The file %s cannot be written.\n", request.restored.c_str());
      return exit_failed;
    }
  }

  stored_layout layout;
  std::string error;
  // What is decoded and shown is the output of the second store, not the contents of the template
  // file, so a difference made by loading and storing is visible here.
  if (!decode_stored_layout(class_name, bytes, &layout, &error)) {
    std::fprintf(log, "ERROR: The template %s is damaged: %s\n", request.name.c_str(),
                 error.c_str());
    return exit_failed;
  }
  // A layout that holds no name of its own is shown under the name it was asked for.
  if (layout.name.empty()) layout.name = request.name;
  std::string shown = request.json ? layout_json(layout) : layout_outline(layout);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  return exit_ok;
}

}  // namespace vekhost
