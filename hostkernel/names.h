/*
 * The id/name registry: every attribute, option, method and event id that
 * the modules use, with its lower-case name.  Unknown names answer -1.
 */
#ifndef VEK_HOSTKERNEL_NAMES_H
#define VEK_HOSTKERNEL_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

namespace hk {

/* The name of an id, or empty when the id has none. */
std::string_view id_name(uint32_t id);
/* The id of a name (compared without regard to case), or -1. */
int32_t name_id(std::string_view name);

/* The id of a name, giving an unknown name an id of its own (from
 * first_user_id on) for the rest of the process: run options that a user
 * names travel as items like any attribute.  -1 for an empty name or when
 * the ids are used up. */
int32_t intern_name(std::string_view name);

constexpr uint32_t first_user_id = 40000;
constexpr uint32_t last_user_id = 65535;

}  // namespace hk

#endif
