/*
 * The class TEMPLATE.LAYOUT: its definition, its method and attribute
 * records and the order in which its functions are installed.
 */
#include "frame/registrar.h"
#include "host/ids.h"
#include "layout/instance.h"
#include "layout/layout_class.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/module.h"
#include "layout/render_methods.h"

namespace vek {

namespace {

// Declares the methods; each id here also has its function in installs, in the same order. A
// method added to one table needs its entry in the other, as the class is registered with
// uninstalled_records 0.
constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_term),
    member_method(layout_method_compile),
    member_method(layout_method_store),
    member_method(layout_method_load),
    member_method(layout_method_source),
    member_method(layout_method_reset),
    member_method(layout_method_reduce),
    member_method(layout_method_select),
    member_method(layout_method_render),
    member_method(layout_method_page_header),
    member_method(layout_method_page_footer),
    member_method(layout_method_node_header),
    member_method(layout_method_node_footer),
    member_method(layout_method_by_group),
    member_method(layout_method_describe),
};

// The attribute records differ only in their id: each is an integer with the getter flag.
constexpr class_member_record getter_attribute(uint16_t id) {
  return class_member_record{id, -1, member_flag_getter, -1, 0, item_type_int, 0, 0, {}};
}

// These six ids come back at the end of installs, where layout_get is bound to each of them.
constexpr class_member_record attribute_records[] = {
    getter_attribute(layout_has_by_group),   getter_attribute(layout_has_page_header),
    getter_attribute(layout_has_page_footer), getter_attribute(layout_node_has_header),
    getter_attribute(layout_node_has_footer), getter_attribute(layout_has_entry_list),
};

// Binds ids to functions: the constructor first under its own install kind, then the methods, then
// the getters. Several ids may share one function: 1810 and 323 both go to layout_noop, and the
// attributes all go to layout_get, which answers by the id in item 0.
constexpr method_install installs[] = {
    {method_new, layout_new, install_kind_constructor},
    {method_term, layout_term, install_kind_method},
    {layout_method_compile, layout_compile, install_kind_method},
    {layout_method_store, layout_store, install_kind_method},
    {layout_method_load, layout_load, install_kind_method},
    {layout_method_source, layout_noop, install_kind_method},
    {layout_method_reset, layout_noop, install_kind_method},
    {layout_method_reduce, layout_reduce, install_kind_method},
    {layout_method_select, layout_select_entries, install_kind_method},
    {layout_method_render, layout_render, install_kind_method},
    {layout_method_page_header, layout_render_page_header, install_kind_method},
    {layout_method_page_footer, layout_render_page_footer, install_kind_method},
    {layout_method_node_header, layout_render_node_header, install_kind_method},
    {layout_method_node_footer, layout_render_node_footer, install_kind_method},
    {layout_method_by_group, layout_render_by_group, install_kind_method},
    {layout_method_describe, layout_describe, install_kind_method},
    {layout_has_by_group, layout_get, install_kind_getter},
    {layout_has_page_header, layout_get, install_kind_getter},
    {layout_has_page_footer, layout_get, install_kind_getter},
    {layout_node_has_header, layout_get, install_kind_getter},
    {layout_node_has_footer, layout_get, install_kind_getter},
    {layout_has_entry_list, layout_get, install_kind_getter},
};

// The instance size is the fixed 368 bytes, not sizeof(layout_instance); a static_assert in
// layout/instance.h stops the build when the struct outgrows it. The parent named here must be the
// class whose data layout_instance starts with, since layout_new lets the parent construct that
// part before reading it.
constexpr class_spec template_layout = {
    .family = "TEMPLATE",
    .class_name = "LAYOUT",
    .module_code = vekpanes_module_code,
    .parent_name = "TEMPLATE.TEMPLATE",
    .instance_size = layout_instance_size,
    .flags = class_flag_continues_parent,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .attributes = attribute_records,
    .installs = installs,
};

}  // namespace

// Passes a constant with static storage, so the tables the spec refers to outlive the call.
status_t register_template_layout(class_request *request) {
  return register_class(request, template_layout);
}

}  // namespace vek
