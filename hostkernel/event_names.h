/*
 * The two positional name tables of output events.
 *
 * An event's variables travel as a list of event_variable_count items, item
 * i standing for the variable named event_variable_names[i]; its options as
 * a list of event_option_count items, item i standing for the option whose
 * id is event_option_codes[i] (its name is the id's name in the registry).
 * The last option slot has id 0 and never carries a value.
 */
#ifndef VEK_HOSTKERNEL_EVENT_NAMES_H
#define VEK_HOSTKERNEL_EVENT_NAMES_H

#include <array>
#include <cstdint>
#include <string_view>

namespace hk {

constexpr int32_t event_variable_count = 220;
constexpr int32_t event_option_count = 152;
/* Slots 0 to event_option_slots - 1 can carry an option. */
constexpr int32_t event_option_slots = 151;

extern const std::array<std::string_view, event_variable_count> event_variable_names;
extern const std::array<uint32_t, event_option_count> event_option_codes;

/* Positions of the variables the output layer itself sets. */
constexpr int32_t event_var_event_name = 24;
constexpr int32_t event_var_empty = 25;
constexpr int32_t event_var_state = 39;
constexpr int32_t event_var_source = 219;

/* The slot of a variable name (exact, lower case), or -1. */
int32_t event_variable_index(std::string_view name);
/* The slot of an option id, or -1. */
int32_t event_option_index(uint32_t id);

/* The id an event variable's item carries (never 0). */
uint16_t event_variable_id(int32_t index);

}  // namespace hk

#endif
