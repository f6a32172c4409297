/*
 * The registry keys and the global through which script-side code reaches
 * the script object and the host kernel.  Values are light userdata unless
 * stated otherwise.
 */
#ifndef VEK_SCRIPT_SCRIPT_KEYS_H
#define VEK_SCRIPT_SCRIPT_KEYS_H

namespace vek {

/* Global: the script bridge object (the QEL.LUA host object). */
inline constexpr char global_object_key[] = "vek.lua.obj";

/* Registry: the environment handle. */
inline constexpr char registry_environment_key[] = "vek.lua.reb";
/* Registry: the class record of QEL.LUA, which locates the instance data. */
inline constexpr char registry_class_key[] = "vek.lua.mcoh";
/* Registry: traceback_errfunc, a C function. */
inline constexpr char registry_error_handler_key[] = "vek.lua.errorhandler";
/* Registry: the class manager. */
inline constexpr char registry_class_manager_key[] = "vek.lua.xob.clsman";
/* Registry: the server object, or a null light userdata. */
inline constexpr char registry_server_key[] = "vek.lua.xob.qel.server";
/* Registry: the output-data object of a tagset. */
inline constexpr char registry_output_data_key[] = "vek.lua.xob.oda";

}  // namespace vek

#endif
