/*
 * The class QEL.LUA: its definition and the methods it installs.
 */
#include <iterator>

#include "frame/registrar.h"
#include "host/ids.h"
#include "script/module.h"
#include "script/script_object.h"

namespace vek {

namespace {

/* The method table, in install order, the constructor first. */
constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_run_script),
    member_method(method_load_module),
    member_method(method_push_arguments),
    member_method(method_call_function),
    member_method(method_debugger_delete),
    member_method(method_term),
};

/* Attribute 138, the script name, stored as text in the instance data. */
constexpr class_member_record attribute_records[] = {
    {attr_name, script_name_offset, member_flag_stored_text, -1, 0, item_type_text, 0, 0, {}},
};

// Marks the same offset that attribute_records uses for the script name. Both take it from
// script_name_offset, so a change to that field's place reaches both tables.
constexpr field_flag_record field_flags[] = {
    {class_flag_stored_texts, static_cast<uint32_t>(script_name_offset)},
};

// Pairs each id of method_records with the function that serves it, seven entries in both tables
// and in the same order. A new method needs an entry in each. script_new is the one entry
// installed as a constructor.
constexpr method_install installs[] = {
    {method_new, script_new, install_kind_constructor},
    {method_run_script, script_run, install_kind_method},
    {method_load_module, script_load_module, install_kind_method},
    {method_push_arguments, script_push_arguments, install_kind_method},
    {method_call_function, script_call_function, install_kind_method},
    {method_debugger_delete, script_debugger_delete, install_kind_method},
    {method_term, script_term, install_kind_method},
};

// has_constructor and uninstalled_records must agree with the tables: the constructor is present,
// and no method record lacks an install entry, hence 0.
constexpr class_spec qel_lua = {
    .family = "QEL",
    .class_name = "LUA",
    .module_code = vekrun_module_code,
    .parent_name = "BASE.OBJECT",
    .instance_size = sizeof(script_object),
    .flags = class_flag_continues_parent,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .attributes = attribute_records,
    .field_flags = field_flags,
    .installs = installs,
};

}  // namespace

// qel_lua has static storage, so its address and those of its tables stay valid after this call
// returns.
status_t register_qel_lua(class_request *request) { return register_class(request, qel_lua); }

}  // namespace vek
