/*
 * The item store: "qel"/"strings" and its stored items.
 *
 * A store reads its items from the session's store folder: the item named
 * tagsets.report is the file tagsets.report.lua there.  Names that are
 * empty or hold "/", "\", ".." or a NUL are refused (0x80001017).  Without
 * a store folder a store has no items.
 *
 * host_item_store_get answers the session's own store, made on first use,
 * when the session has a store folder, and null otherwise (a caller then
 * makes a store of its own through the class manager).
 *
 * A found item is an object of QEL.STOREDITEM: 708 opens it, 136 fills
 * {646, 17} with its next block of text and {939, 3} with the block's
 * length (blocks of at most 4096 bytes, the file's bytes as they are) and
 * answers the warning 0x1F8AF after the last block, 4 ends it.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/files.h"
#include "hostkernel/objects.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

constexpr status_t status_item_end = vek::status_code(0x0001F8AFu);
constexpr status_t status_bad_item_name = vek::status_code(0x80001017u);
constexpr size_t item_block_length = 4096;

struct item_state {
  std::string name;
  std::string path;
  std::FILE *file = nullptr;
  std::vector<char> block;

  ~item_state() {
    if (file) std::fclose(file);
  }
};

host_class *store_class(session &s) { return s.objects().find("QEL", "STRINGS"); }
host_class *item_class(session &s) { return s.objects().find("QEL", "STOREDITEM"); }

status_t fail(status_t status, std::vector<std::string> inserts) {
  session::current().inserts().set_for(status, std::move(inserts));
  return status;
}

void *make_object(host_class *k, pool *p) {
  vek::host_object context{&k->record, nullptr, p};
  host_arg_item made = vek::item_object(0, nullptr);
  status_t s = vek::kernel_call_fixed(&context, &k->record, vek::method_new, 1, &made);
  return vek::status_failed(s) ? nullptr : made.value.ptr;
}

item_state *state_of(void *object, const method_binding *binding) {
  return *static_cast<item_state **>(vek::instance_data(object, binding));
}

status_t item_open(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  item_state *it = state_of(object, binding);
  if (it->file) {
    std::rewind(it->file);
    return vek::status_ok;
  }
  it->file = std::fopen(it->path.c_str(), "rb");
  if (it->file == nullptr) return fail(status_file_error, {it->path, "opened", std::strerror(errno)});
  return vek::status_ok;
}

status_t item_read(void *object, method_binding *binding, int64_t, int64_t count,
                   host_arg_item *items) {
  item_state *it = state_of(object, binding);
  host_arg_item *block = vek::find_item(items, static_cast<int32_t>(count), vek::attr_item_block);
  host_arg_item *length =
      vek::find_item(items, static_cast<int32_t>(count), vek::attr_item_block_length);
  if (block == nullptr || length == nullptr) return vek::status_bad_request;
  if (it->file == nullptr) return fail(status_not_open_for, {it->name, "reading"});
  it->block.resize(item_block_length);
  size_t n = std::fread(it->block.data(), 1, it->block.size(), it->file);
  if (n == 0 && std::ferror(it->file))
    return fail(status_file_error, {it->path, "read", std::strerror(errno)});
  block->type = vek::item_type_pointer;
  block->value.ptr = n ? it->block.data() : nullptr;
  length->type = vek::item_type_int;
  length->value.u64 = 0;
  length->value.i = static_cast<int32_t>(n);
  return n ? vek::status_ok : status_item_end;
}

status_t item_term(void *object, method_binding *binding, int64_t, int64_t count,
                   host_arg_item *items) {
  session::current().states().detach(object);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

}  // namespace

void define_item_store(session &s) {
  object_system &objects = s.objects();
  objects.define("QEL", "STRINGS", "BASE.OBJECT", 0, 0, nullptr);
  host_class *item = objects.define("QEL", "STOREDITEM", "BASE.OBJECT", sizeof(void *), 0, nullptr);
  objects.install(item, vek::method_open, item_open, vek::install_kind_method);
  objects.install(item, vek::method_read, item_read, vek::install_kind_method);
  objects.install(item, vek::method_term, item_term, vek::install_kind_method);
}

void *host_item_store_get(void *object, vek::method_binding *binding, const char *name,
                          int32_t length) {
  session &s = session::current();
  if (s.files().store_folder().empty()) return nullptr;
  if (s.item_store() == nullptr) s.set_item_store(make_object(store_class(s), &s.default_pool()));
  return s.item_store();
}
HK_SERVICE(host_item_store_get);

status_t host_item_store_find(void *server, void *env, void *store, const char *name,
                              int32_t length, void **item_out) {
  if (item_out == nullptr) return vek::status_bad_request;
  *item_out = nullptr;
  session &s = session::current();
  if (store == nullptr || vek::object_class(store) != &store_class(s)->record)
    return vek::status_bad_request;
  std::string item_name(name ? name : "", name && length > 0 ? static_cast<size_t>(length) : 0);
  if (!safe_entry_name(item_name)) return fail(status_bad_item_name, {item_name});

  const std::string &folder = s.files().store_folder();
  if (folder.empty()) return vek::status_ok;
  std::string path;
  if (vek::status_failed(s.files().resolve(folder + "/" + item_name + ".lua", path_access::read,
                                           &path))) {
    s.inserts().clear();
    return vek::status_ok;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return vek::status_ok;

  host_class *k = item_class(s);
  void *item = make_object(k, s.environment_of(env).node_pool);
  if (item == nullptr) return vek::status_out_of_memory;
  auto state = std::make_shared<item_state>();
  state->name = item_name;
  state->path = path;
  auto slot = reinterpret_cast<item_state **>(static_cast<char *>(item) + k->record.instance_offset);
  *slot = s.states().attach(item, state);
  *item_out = item;
  return vek::status_ok;
}
HK_SERVICE(host_item_store_find);

}  // namespace hk
