/*
 * The class QEL.LUAXML: a script object that loads the XML extension for
 * its life, so that the xmlparser library finds it loaded in the state.
 */
#include <iterator>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "frame/registrar.h"
#include "host/ids.h"
#include "host/item.h"
#include "host/services.h"
#include "host/xml.h"
#include "lauxlib.h"
#include "script/lib/xmlparser_call.h"
#include "script/module.h"
#include "script/script_object.h"
#include "script/script_protect.h"

namespace vek {

namespace {

/* The extension the constructor loaded: the one the destructor releases. */
constexpr char own_extension_key[] = "vek.lua.xmlproc.own";

struct keys_to_store {
  void *handle;
  void *extension;
};

int store_work(lua_State *L, void *context) {
  auto k = static_cast<keys_to_store *>(context);
  lua_pushlightuserdata(L, k->handle);
  lua_setfield(L, LUA_REGISTRYINDEX, host_handle_key);
  if (k->extension != nullptr) {
    lua_pushlightuserdata(L, k->extension);
    lua_setfield(L, LUA_REGISTRYINDEX, extension_key);
    lua_pushlightuserdata(L, k->extension);
    lua_setfield(L, LUA_REGISTRYINDEX, own_extension_key);
  }
  return 0;
}

int own_extension_work(lua_State *L, void *context) {
  lua_getfield(L, LUA_REGISTRYINDEX, own_extension_key);
  *static_cast<void **>(context) = lua_touserdata(L, -1);
  return 0;
}

status_t xml_new(void *context, method_binding *binding, int64_t, int64_t count,
                 host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  return method_barrier([&]() -> status_t {
    status_t status = parent_construct(context, binding, count, items);
    if (status_failed(status)) return status;
    void *object = items[0].value.ptr;
    script_object *so = script_of(object, binding);
    void *handle = vek_host_handle;
    auto load = reinterpret_cast<handle_load_extension_fn>(
        static_cast<void **>(handle)[handle_load_extension]);
    keys_to_store keys{handle, load(handle, xml_extension_name, xml_extension_name_length, nullptr)};
    lua_State *L = so->state;
    {
      stack_guard guard(L);
      if (script_protected(L, store_work, &keys, 0, 0) != 0 && keys.extension != nullptr) {
        interface_call<void>(keys.extension, xml_ext_release);
        keys.extension = nullptr;
      }
    }
    items[0] = item_object(attr_out, object);
    if (keys.extension == nullptr) {
      host_report_rc(so->environment, status_xml_extension_failed);
      return status_xml_extension_failed;
    }
    return status_ok;
  });
}

status_t xml_run(void *object, method_binding *binding, int64_t, int64_t count,
                 host_arg_item *items) {
  return kernel_call_parent(object, binding, method_run_script, static_cast<int32_t>(count), items);
}

status_t xml_after_run(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return status_ok;
}

/* The parent's end closes the state first, so that parsers still open
 * release their instances before the extension goes. */
status_t xml_term(void *object, method_binding *binding, int64_t, int64_t count,
                  host_arg_item *items) {
  void *own = nullptr;
  method_barrier([&] {
    script_object *so = script_of(object, binding);
    if (so->state != nullptr) {
      stack_guard guard(so->state);
      script_protected(so->state, own_extension_work, &own, 0, 0);
    }
    return status_ok;
  });
  method_barrier([&] {
    return kernel_call_parent(object, binding, method_term, static_cast<int32_t>(count), items);
  });
  if (own != nullptr) interface_call<void>(own, xml_ext_release);
  return status_ok;
}

constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_run_script),
    member_method(method_after_run),
    member_method(method_term),
};

constexpr method_install installs[] = {
    {method_new, xml_new, install_kind_constructor},
    {method_run_script, xml_run, install_kind_method},
    {method_after_run, xml_after_run, install_kind_method},
    {method_term, xml_term, install_kind_method},
};

constexpr class_spec qel_luaxml = {
    .family = "QEL",
    .class_name = "LUAXML",
    .module_code = vekrun_module_code,
    .parent_name = "QEL.LUA",
    .instance_size = sizeof(script_object),
    .flags = class_flag_continues_parent,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .installs = installs,
};

}  // namespace

status_t register_qel_luaxml(class_request *request) { return register_class(request, qel_luaxml); }

}  // namespace vek
