/*
 * Object-system services: method entries, class definitions and installs,
 * the class manager.
 */
#include <memory>
#include <vector>

#include "hostkernel/classes/host_classes.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

using vek::status_t;

namespace {

/* Entries made for modules live as long as the process's sessions do. */
std::vector<std::unique_ptr<vek::method_entry>> &made_entries() {
  static std::vector<std::unique_ptr<vek::method_entry>> entries;
  return entries;
}

int build_context_token;

}  // namespace

status_t host_make_method_entry(void *cell, vek::method_entry **entry_out, int32_t count,
                                void *environment, void *module_handle) {
  if (entry_out == nullptr) return vek::status_code(0x80008009u);
  *entry_out = nullptr;
  if (cell == nullptr || *static_cast<void **>(cell) == nullptr || count != 1)
    return vek::status_code(0x80008009u);
  auto entry = std::make_unique<vek::method_entry>();
  entry->function = *static_cast<vek::method_fn *>(cell);
  *entry_out = entry.get();
  made_entries().push_back(std::move(entry));
  return vek::status_ok;
}
HK_SERVICE(host_make_method_entry);

/* A parent the session has not met yet is asked of the modules first, as
 * a class the output layer needs would be. */
static void resolve_parent(session &s, const vek::class_definition *definition) {
  if (definition == nullptr || definition->parent_name_count < 1 ||
      definition->parent_names == nullptr || definition->parent_names[0] == nullptr)
    return;
  std::string_view full = definition->parent_names[0];
  size_t point = full.find('.');
  if (point == std::string_view::npos) return;
  host_class *parent = nullptr;
  resolve_class_named(s, full.substr(0, point), full.substr(point + 1), &parent);
}

status_t host_define_class(vek::class_request *request, vek::class_definition *definition) {
  session &s = session::current();
  resolve_parent(s, definition);
  return s.objects().define(request, definition);
}
HK_SERVICE(host_define_class);

void *host_class_build_context(void) { return &build_context_token; }
HK_SERVICE(host_class_build_context);

status_t host_class_install_method(vek::class_request *request, uint32_t id,
                                   vek::method_entry *entry, int32_t kind, void *context) {
  if (request == nullptr || entry == nullptr) return vek::status_code(0x80008009u);
  host_class *c = session::current().objects().find(request->existing);
  if (c == nullptr) return vek::status_unknown_class;
  if (kind != vek::install_kind_constructor && kind != vek::install_kind_method &&
      kind != vek::install_kind_getter)
    return vek::status_code(0x80008009u);
  return session::current().objects().install(c, id, entry->function,
                                              static_cast<vek::install_kind>(kind));
}
HK_SERVICE(host_class_install_method);

status_t host_class_manager(void **manager_out, void *, void *, void *) {
  if (manager_out == nullptr) return vek::status_code(0x80008009u);
  *manager_out = session::current().class_manager();
  return *manager_out ? vek::status_ok : vek::status_unknown_class;
}
HK_SERVICE(host_class_manager);

}  // namespace hk
