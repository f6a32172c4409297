/*
 * The script object: the instance data of QEL.LUA, which the instance data
 * of the classes built on it (the tagset, the XML-enabled object) begins
 * with.  A binary record shared with the host kernel (it reads the stored
 * script name at offset 40) and with those classes.
 */
#ifndef VEK_SCRIPT_SCRIPT_OBJECT_H
#define VEK_SCRIPT_SCRIPT_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "host/item.h"
#include "host/object.h"

struct lua_State;

namespace vek {

struct script_object {
  lua_State *state;                 /* null until the constructor made it */
  void *environment;                /* the object's environment handle */
  void *state_pool;                 /* the state's private memory pool */
  void *server;                     /* attribute 2327, or null */
  void *script_directory;           /* directory of fileref VEKRUN, or null */
  stored_text script_name;          /* attribute 138: the run's short name */
  stored_text chunk_name;           /* "@name.lua" of the chunk being loaded */
  void *reserved0[2];
  uint32_t reader_block_length;     /* block length the member reader asks for */
  uint32_t reserved1;
  void *open_member;                /* host file handle of the member being loaded */
  void *open_item;                  /* stored item being loaded */
  host_arg_item *results;           /* result list of the last function call */
  int32_t result_count;
  int32_t result_capacity;
  void *profile_table;              /* per-source profile entries, or null */
  void *current_profile_entry;      /* entry of the running line, or null */
  void *reserved2;
  uint8_t debugger_on;              /* the luadebug script has been started */
  uint8_t profiling_on;             /* the profiler's line hook is installed */
  uint8_t reserved3[6];
};

static_assert(sizeof(script_object) == 160);
static_assert(offsetof(script_object, state) == 0);
static_assert(offsetof(script_object, environment) == 8);
static_assert(offsetof(script_object, state_pool) == 16);
static_assert(offsetof(script_object, server) == 24);
static_assert(offsetof(script_object, script_directory) == 32);
static_assert(offsetof(script_object, script_name) == 40);
static_assert(offsetof(script_object, chunk_name) == 56);
static_assert(offsetof(script_object, reserved0) == 72);
static_assert(offsetof(script_object, reader_block_length) == 88);
static_assert(offsetof(script_object, open_member) == 96);
static_assert(offsetof(script_object, open_item) == 104);
static_assert(offsetof(script_object, results) == 112);
static_assert(offsetof(script_object, result_count) == 120);
static_assert(offsetof(script_object, result_capacity) == 124);
static_assert(offsetof(script_object, profile_table) == 128);
static_assert(offsetof(script_object, current_profile_entry) == 136);
static_assert(offsetof(script_object, debugger_on) == 152);
static_assert(offsetof(script_object, profiling_on) == 153);

/* Instance offset of the stored script name, as the class definition gives it. */
constexpr int32_t script_name_offset = offsetof(script_object, script_name);

/* The script object of a QEL.LUA object (or of one derived from it). */
inline script_object *script_of(void *object, const method_binding *binding) {
  return reinterpret_cast<script_object *>(static_cast<char *>(object) +
                                           binding->installer->instance_offset);
}

/* The methods of QEL.LUA. */
status_t script_new(void *object, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);
status_t script_term(void *object, method_binding *binding, int64_t id, int64_t count,
                     host_arg_item *items);
status_t script_run(void *object, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);
status_t script_load_module(void *object, method_binding *binding, int64_t id, int64_t count,
                            host_arg_item *items);
status_t script_push_arguments(void *object, method_binding *binding, int64_t id, int64_t count,
                               host_arg_item *items);
status_t script_call_function(void *object, method_binding *binding, int64_t id, int64_t count,
                              host_arg_item *items);
status_t script_debugger_delete(void *object, method_binding *binding, int64_t id, int64_t count,
                                host_arg_item *items);

/* Frees the result list of the last function call. */
void script_free_results(void *object, script_object *so);

/* The lua_Alloc of every script state; ud is the script_object. */
void *script_allocator(void *ud, void *block, size_t old_size, size_t new_size);

}  // namespace vek

#endif
