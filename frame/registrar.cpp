/*
 * Answers a host request for a class: the requested family and name are looked up in a table of
 * offers, and the matching offer's registrar decides the result. The shared registration path
 * turns a class description into a definition for the host, unless the request already has an
 * existing class, and then installs the methods. The request carries the state through all these
 * steps, so its environment must be settled before the first method entry is made.
 */
#include "frame/registrar.h"

#include <cstring>

#include "frame/globals.h"
#include "frame/kernel_text.h"
#include "host/services.h"

namespace vek {

namespace {

int32_t text_length(const char *text) { return static_cast<int32_t>(std::strlen(text)); }

template <typename T>
int32_t count_of(std::span<const T> table) {
  return static_cast<int32_t>(table.size());
}

// want ends in a NUL, while have is measured by the length passed with it.
bool names_match(const char *want, const char *have, int32_t have_length) {
  int32_t want_length = text_length(want);
  return want_length == have_length && kernel_name_equal(want, want_length, have, have_length);
}

}  // namespace

// The definition borrows the tables, names and both arrays by pointer, so they must outlive its
// use.
void fill_class_definition(class_definition &d, class_request *request, const class_spec &desc,
                           const char *const *module_codes, const char *const *parent_names) {
  std::memset(&d, 0, sizeof d);
  // The constructor's record stays in methods but not in the counts: 5 records with a constructor
  // and 1 uninstalled give method_count 4 and installed_method_count 3.
  int32_t others = count_of(desc.methods) - (desc.has_constructor ? 1 : 0);
  d.request = request;
  d.methods = desc.methods.data();
  d.attributes = desc.attributes.empty() ? nullptr : desc.attributes.data();
  d.module_codes = desc.module_code ? module_codes : nullptr;
  d.parent_names = parent_names;
  d.family = desc.family;
  d.class_name = desc.class_name;
  d.class_name_length = text_length(desc.class_name);
  d.family_length = text_length(desc.family);
  d.module_code_count = desc.module_code ? 1 : 0;
  d.parent_name_count = 1;
  d.has_constructor = desc.has_constructor ? 1 : 0;
  d.method_count = others;
  d.attribute_count = count_of(desc.attributes);
  d.has_constructor2 = d.has_constructor;
  d.installed_method_count = others - desc.uninstalled_records;
  d.attribute_count2 = d.attribute_count;
  d.instance_size = desc.instance_size;
  d.flags = desc.flags | (desc.field_flags.empty() ? 0u : class_flag_stored_texts);
  d.constant_701 = 701;
  d.constant_64 = 64;
  d.field_flag_count = count_of(desc.field_flags);
  d.field_flags = desc.field_flags.empty() ? nullptr : desc.field_flags.data();
}

status_t register_class(class_request *request, const class_spec &desc) {
  if (request->existing == nullptr) {
    const char *module_codes[1] = {desc.module_code};
    const char *parent_names[1] = {desc.parent_name};
    class_definition definition;
    fill_class_definition(definition, request, desc, module_codes, parent_names);
    status_t status = host_define_class(request, &definition);
    if (status_failed(status)) return status;
  }

  void *context = host_class_build_context();
  // Values already present in the request are kept; only a zero mark or a null environment is
  // filled in.
  if (request->registered == 0) request->registered = 1;
  if (request->environment == nullptr) request->environment = session_default_environment();

  for (const method_install &m : desc.installs) {
    // The host call takes the address of a cell holding the function pointer, not the function
    // itself.
    method_fn cell = m.function;
    method_entry *entry = nullptr;
    status_t made = host_make_method_entry(reinterpret_cast<void *>(&cell), &entry, 1,
                                           request->environment, vek_module_handle);
    /* An entry that could not be made is never installed. */
    if (status_failed(made) || entry == nullptr) continue;
    host_class_install_method(request, m.id, entry, m.kind, context);
  }
  // Only a failed definition gives a failing status; a skipped entry does not change the result.
  return status_ok;
}

status_t answer_class_request(class_request *request, const class_offer *offers, size_t count,
                              const char *module_code) {
  // The first match wins, so a later duplicate offer is not reached.
  for (size_t i = 0; i < count; ++i) {
    const class_offer &offer = offers[i];
    if (names_match(offer.family, request->family_name, request->family_name_length) &&
        names_match(offer.class_name, request->class_name, request->class_name_length))
      return offer.registrar(request);
  }
  // The module code is passed with a fixed length of 8, so shorter codes need their blank padding.
  host_set_message_inserts(2, request->class_name, request->class_name_length, module_code, 8);
  return status_unknown_class;
}

}  // namespace vek
