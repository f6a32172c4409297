/*
 * vekplot's request handler: which family and class selects which class.
 * Families matter for the template and the four named views only; the XML
 * and generic script views and the image are chosen by class name alone.
 */
#include <cstring>

#include "frame/kernel_text.h"
#include "graph/graph_methods.h"
#include "graph/graph_support.h"
#include "graph/module.h"
#include "host/graph_services.h"
#include "host/services.h"

namespace vek {

namespace {

// The wanted name must end in a null, while the name from the request carries its own length.
bool is(const char *want, const char *have, int32_t have_length) {
  return kernel_name_equal(want, static_cast<int32_t>(std::strlen(want)), have, have_length) != 0;
}

using registrar_fn = status_t (*)(class_request *);

// Both names must match before the registrar is called.
struct family_rule {
  const char *family;
  const char *class_name;
  registrar_fn registrar;
};

// Four entries share the class name TarnGraphView, so the family alone tells those views apart.
constexpr family_rule family_rules[] = {
    {"template", "TarnGraph", register_graph_template},
    {"GENDOC", "TarnGraphView", register_document_view},
    {"PRINTER", "TarnGraphView", register_printer_view},
    {"MARKUP", "TarnGraphView", register_markup_view},
    {"SCRIPT", "TarnGraphView", register_script_view},
};

struct class_rule {
  const char *class_name;
  registrar_fn registrar;
};

// Reached only when no family rule matched. The family is not looked at, so TarnGraphImage is
// found under whatever family the request gives.
constexpr class_rule class_rules[] = {
    {"XmlTarnGraphView", register_xml_script_view},
    {"GenTarnGraphView", register_generic_script_view},
    {"TarnGraphImage", register_graph_image},
};

}  // namespace

// Action 0 returns before the request cell is read, so no request is needed for it. Other actions
// look for a class, and the registrar's status becomes the result.
status_t vekplot_request(int32_t action, void **request_cell, void *detail) {
  host_module_reference(0x701CC, "VEKTAGML", 1, detail);
  if (action == 0) return status_ok;
  auto r = static_cast<class_request *>(*request_cell);
  const char *family = r->family_name;
  const int32_t family_length = r->family_name_length;
  const char *klass = r->class_name;
  const int32_t class_length = r->class_name_length;

  for (const family_rule &rule : family_rules)
    if (is(rule.family, family, family_length) && is(rule.class_name, klass, class_length))
      return rule.registrar(r);
  // Comes after the family table, so it catches only families without a view. It issues a message
  // naming the family, whereas the last exit sets inserts for the class and the module.
  if (is("TarnGraphView", klass, class_length)) {
    host_issue_message(nullptr, graph_catalogue, message_no_view_class, 1,
                       static_cast<int64_t>(family_length), family);
    return status_unknown_class;
  }
  for (const class_rule &rule : class_rules)
    if (is(rule.class_name, klass, class_length)) return rule.registrar(r);
  host_set_message_inserts(2, klass, class_length, vekplot_module_code, 8);
  return status_unknown_class;
}

status_t vekplot_handler(int32_t action, void **request_cell) {
  return vekplot_request(action, request_cell, nullptr);
}

}  // namespace vek
