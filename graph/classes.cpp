/*
 * The definitions of vekplot's eight classes: their records, counts and
 * the order in which their functions are installed.
 */
#include "frame/registrar.h"
#include "graph/graph_methods.h"
#include "graph/module.h"
#include "host/graph.h"
#include "host/graph_ids.h"
#include "host/ids.h"

namespace vek {

namespace {

constexpr const char *parent_view = "QEL.VIEW";
constexpr const char *parent_document = "GENDOC.TARNGRAPHVIEW";
constexpr const char *parent_markup = "MARKUP.TARNGRAPHVIEW";
constexpr char zubr_module_code[] = "VEKZUBR ";

constexpr method_install kind1(uint32_t id, method_fn fn) {
  return {id, fn, install_kind_method};
}

/* ---- TEMPLATE.TARNGRAPH ---- */

/* 263 is listed without a function: its record names the id again. */
constexpr class_member_record listed_only(uint32_t id) {
  return class_member_record{id, -1, member_flag_method, -1, 0, 0, 0, id, {}};
}

constexpr class_member_record stored_text_attribute(uint32_t id, int32_t offset) {
  return class_member_record{id, offset, member_flag_stored_text, -1, 0, item_type_text, 0, 0, {}};
}

constexpr int32_t graph_ve_offset = 248;
constexpr int32_t graph_report_offset = 264;
constexpr int32_t graph_template_size = 280;

constexpr class_member_record template_methods[] = {
    member_method(method_new), listed_only(method_template_query), member_method(method_term),
    member_method(method_store), member_method(method_load)};
constexpr class_member_record template_attributes[] = {
    stored_text_attribute(attr_graph_ve, graph_ve_offset),
    stored_text_attribute(attr_graph_report, graph_report_offset)};
constexpr field_flag_record template_field_flags[] = {{0x800, graph_ve_offset},
                                                      {0x800, graph_report_offset}};
constexpr method_install template_installs[] = {
    {method_new, graph_template_new, install_kind_constructor},
    kind1(method_term, graph_noop),
    kind1(method_store, graph_template_store),
    kind1(method_load, graph_template_load)};

constexpr class_spec graph_template = {
    .family = "TEMPLATE",
    .class_name = "TARNGRAPH",
    .module_code = vekplot_module_code,
    .parent_name = "TEMPLATE.TEMPLATE",
    .instance_size = graph_template_size,
    .flags = 0x801,
    .methods = template_methods,
    .has_constructor = true,
    .uninstalled_records = 1,
    .attributes = template_attributes,
    .field_flags = template_field_flags,
    .installs = template_installs,
};

/* ---- the views ---- */

constexpr class_member_record document_methods[] = {
    member_method(method_term), member_method(method_setup), member_method(method_view_finish),
    member_method(method_render_view), member_method(method_choose_output_type)};
constexpr method_install document_installs[] = {
    kind1(method_term, document_view_end), kind1(method_setup, document_view_setup),
    kind1(method_view_finish, document_view_finish),
    kind1(method_render_view, document_view_render),
    kind1(method_choose_output_type, choose_output_type)};

constexpr class_member_record markup_methods[] = {
    member_method(method_setup), member_method(method_view_finish), member_method(method_term),
    member_method(method_render_view), member_method(method_reference_markup)};
constexpr method_install markup_installs[] = {
    kind1(method_setup, markup_view_setup), kind1(method_view_finish, markup_view_finish),
    kind1(method_term, markup_view_end), kind1(method_render_view, markup_view_render),
    kind1(method_reference_markup, markup_reference)};

constexpr class_member_record printer_methods[] = {
    member_method(method_setup), member_method(method_view_finish), member_method(method_term)};
constexpr method_install printer_installs[] = {kind1(method_setup, printer_view_setup),
                                               kind1(method_view_finish, printer_view_finish),
                                               kind1(method_term, printer_view_end)};

constexpr class_member_record script_methods[] = {member_method(method_setup),
                                                  member_method(method_term)};
constexpr method_install script_installs[] = {kind1(method_setup, script_view_setup),
                                              kind1(method_term, script_view_end)};

constexpr class_member_record generic_methods[] = {
    member_method(method_setup), member_method(method_view_finish),
    member_method(method_render_view), member_method(method_reference_markup),
    member_method(method_term)};
constexpr method_install generic_installs[] = {
    kind1(method_setup, generic_view_setup), kind1(method_view_finish, printer_view_finish),
    kind1(method_render_view, generic_view_render),
    kind1(method_reference_markup, generic_image_event), kind1(method_term, generic_view_end)};

constexpr class_spec view_spec(const char *family, const char *name, const char *code,
                               const char *parent, int32_t size,
                               std::span<const class_member_record> methods,
                               std::span<const method_install> installs) {
  return class_spec{.family = family,
                    .class_name = name,
                    .module_code = code,
                    .parent_name = parent,
                    .instance_size = size,
                    .flags = class_flag_continues_parent,
                    .methods = methods,
                    .has_constructor = false,
                    .uninstalled_records = 0,
                    .installs = installs};
}

constexpr class_spec document_view =
    view_spec("GENDOC", "TARNGRAPHVIEW", vekplot_module_code, parent_view, view_record_size,
              document_methods, document_installs);
constexpr class_spec markup_view =
    view_spec("MARKUP", "TARNGRAPHVIEW", zubr_module_code, parent_document, markup_view_size,
              markup_methods, markup_installs);
constexpr class_spec printer_view =
    view_spec("PRINTER", "TARNGRAPHVIEW", vekplot_module_code, parent_document,
              markup_view_size, printer_methods, printer_installs);
constexpr class_spec script_view =
    view_spec("SCRIPT", "TARNGRAPHVIEW", vekplot_module_code, parent_document, script_view_size,
              script_methods, script_installs);
constexpr class_spec xml_script_view = view_spec("SCRIPT", "XMLTARNGRAPHVIEW", nullptr,
                                                 parent_markup, markup_view_size, {}, {});
constexpr class_spec generic_script_view =
    view_spec("SCRIPT", "GENTARNGRAPHVIEW", vekplot_module_code, parent_document,
              markup_view_size, generic_methods, generic_installs);

/* ---- QEL.TARNGRAPHIMAGE ---- */

constexpr class_member_record image_methods[] = {
    member_method(method_new), member_method(method_term), member_method(method_render)};
constexpr method_install image_installs[] = {{method_new, graph_image_new, install_kind_constructor},
                                             kind1(method_term, graph_noop),
                                             kind1(method_render, graph_image_render)};
constexpr class_spec graph_image = {
    .family = "QEL",
    .class_name = "TARNGRAPHIMAGE",
    .module_code = zubr_module_code,
    .parent_name = "QEL.QEL",
    .instance_size = static_cast<int32_t>(sizeof(graph_image_record)),
    .flags = class_flag_continues_parent,
    .methods = image_methods,
    .has_constructor = true,
    .uninstalled_records = 0,
    .installs = image_installs,
};

}  // namespace

status_t register_graph_template(class_request *r) { return register_class(r, graph_template); }
status_t register_document_view(class_request *r) { return register_class(r, document_view); }
status_t register_markup_view(class_request *r) { return register_class(r, markup_view); }
status_t register_printer_view(class_request *r) { return register_class(r, printer_view); }
status_t register_script_view(class_request *r) { return register_class(r, script_view); }
status_t register_generic_script_view(class_request *r) {
  return register_class(r, generic_script_view);
}
status_t register_graph_image(class_request *r) { return register_class(r, graph_image); }

/* Defines the class and installs nothing: it inherits every method. */
status_t register_xml_script_view(class_request *r) {
  if (r->existing != nullptr) return status_ok;
  return register_class(r, xml_script_view);
}

}  // namespace vek
