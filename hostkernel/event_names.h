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

#include "host/event_lists.h"

namespace hk {

using vek::event_option_codes;
using vek::event_option_count;
using vek::event_variable_count;
using vek::event_variable_names;

/* Slots 0 to event_option_slots - 1 can carry an option. */
constexpr int32_t event_option_slots = vek::event_option_named;

/* Positions of the variables the output layer itself sets. */
constexpr int32_t event_var_event_name = vek::event_element_name;
constexpr int32_t event_var_empty = vek::event_element_empty;
constexpr int32_t event_var_state = vek::event_element_state;
constexpr int32_t event_var_source = vek::event_element_source;

/* The slot of a variable name (exact, lower case), or -1. */
int32_t event_variable_index(std::string_view name);

/* The hash the variable names are found by (FNV-1a over the name's bytes),
 * for a reader that hashes a name as it scans it; event_variable_index with
 * the name's hash answers as the one without. */
constexpr uint32_t event_name_hash_start = 2166136261u;
constexpr uint32_t event_name_hash_step(uint32_t hash, unsigned char c) {
  return (hash ^ c) * 16777619u;
}
int32_t event_variable_index(std::string_view name, uint32_t hash);
/* The slot of an option id, or -1. */
int32_t event_option_index(uint32_t id);

/* The id an event variable's item carries (never 0). */
uint16_t event_variable_id(int32_t index);
/* The same ids, all of them by slot. */
const std::array<uint16_t, event_variable_count> &event_variable_ids();

}  // namespace hk

#endif
