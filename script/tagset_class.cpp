/*
 * The class QEL.LUATAGSET: its definition and the methods it installs.
 */
#include <iterator>

#include "frame/registrar.h"
#include "host/ids.h"
#include "script/module.h"
#include "script/tagset_methods.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

/* An attribute the host keeps in the instance data, as an object. */
constexpr uint32_t member_flag_stored = 0x200;

/* The method table, in install order, the constructor first. */
constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_after_run),
    member_method(method_term),
    member_method(method_do_event),
    member_method(method_with_style),
    member_method(method_trigger),
    member_method(method_get_script_attribute),
    member_method(method_attach_stream),
    member_method(method_push_stream),
    member_method(method_detach_stream),
    member_method(method_flush_output),
    member_method(method_reset_body),
    member_method(method_close_output_file),
    member_method(method_add_event_object),
    member_method(method_merge_options),
    member_method(method_current_style),
    member_method(method_set_byvars),
    member_method(method_tagset_new_output_file),
};

/* Attribute 443, the output-data object, stored in the instance data. */
constexpr class_member_record attribute_records[] = {
    {attr_output, output_data_object_offset, member_flag_stored, -1, 0, item_type_object, 0, 0,
     {}},
};

// Pairs each method id with the function that runs for it, row for row in the order of
// method_records. Handlers may be shared: method_flush_output and method_close_output_file both go
// to tagset_forward_to_output_data, while method_current_style goes to
// tagset_forward_to_event_output. Only the method_new row has the constructor kind.
constexpr method_install installs[] = {
    {method_new, tagset_new, install_kind_constructor},
    {method_after_run, tagset_after_run, install_kind_method},
    {method_term, tagset_term, install_kind_method},
    {method_do_event, tagset_do_event, install_kind_method},
    {method_with_style, tagset_with_style, install_kind_method},
    {method_trigger, tagset_trigger, install_kind_method},
    {method_get_script_attribute, tagset_get_script_attribute, install_kind_method},
    {method_attach_stream, tagset_attach_stream, install_kind_method},
    {method_push_stream, tagset_push_stream, install_kind_method},
    {method_detach_stream, tagset_detach_stream, install_kind_method},
    {method_flush_output, tagset_forward_to_output_data, install_kind_method},
    {method_reset_body, tagset_reset_body, install_kind_method},
    {method_close_output_file, tagset_forward_to_output_data, install_kind_method},
    {method_add_event_object, tagset_add_event_object, install_kind_method},
    {method_merge_options, tagset_merge_options, install_kind_method},
    {method_current_style, tagset_forward_to_event_output, install_kind_method},
    {method_set_byvars, tagset_set_byvars, install_kind_method},
    {method_tagset_new_output_file, tagset_new_output_file, install_kind_method},
};

// The instance size is that of the whole tagset_object, which holds the script_object part as well
// as the tagset's own fields, so a field added to that struct is covered here without a change.
// The zero for uninstalled records agrees with the tables above, where every method record has an
// install row. Designated initializers must keep the order in which class_spec declares its
// members.
constexpr class_spec qel_luatagset = {
    .family = "QEL",
    .class_name = "LUATAGSET",
    .module_code = vekrun_module_code,
    .parent_name = "QEL.LUA",
    .instance_size = sizeof(tagset_object),
    .flags = class_flag_continues_parent,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .attributes = attribute_records,
    .installs = installs,
};

// A new method needs a record, an install row and a new number here; changing one table alone
// stops the build.
static_assert(std::size(method_records) == 18);
// Compares lengths only: two rows with swapped handlers would still compile, so check the pairing
// by eye.
static_assert(std::size(installs) == std::size(method_records));

}  // namespace

// The spec is a constant with static storage, so the reference passed on stays valid after this
// call returns. The status of register_class goes back to the caller unchanged.
status_t register_qel_luatagset(class_request *request) {
  return register_class(request, qel_luatagset);
}

}  // namespace vek
