/*
 * The tagset's catalogued messages and statuses (catalogue 580).
 */
#ifndef VEK_SCRIPT_TAGSET_CODES_H
#define VEK_SCRIPT_TAGSET_CODES_H

#include <cstdint>

#include "host/status.h"

namespace vek {

/* Messages of catalogue 580. */
enum tagset_message : int32_t {
  message_tagset_function_error = 928,   /* a function of with_style failed: name, first line */
  message_event_error = 934,             /* do_event failed: event name, first line */
};

/* The script left no global table named like the tagset: run name. */
constexpr status_t status_tagset_table_missing = status_code(0x801223A7u);
/* get_attribute answered nothing: attribute name, tagset name. */
constexpr status_t status_attribute_unanswered = status_code(0x801223A8u);
/* with_style or trigger was called while no event is dispatched: method. */
constexpr status_t status_tagset_not_dispatching = status_code(0x801223B4u);
/* No event has brought the tagset an event output object yet. */
constexpr status_t status_tagset_no_event_output = status_code(0x801223B5u);
/* The tagset was made without an output-data object. */
constexpr status_t status_tagset_no_output_data = status_code(0x801223B6u);
/* A stream method was given a number that is no stream kind: the number. */
constexpr status_t status_tagset_stream_kind = status_code(0x801223B7u);

}  // namespace vek

#endif
