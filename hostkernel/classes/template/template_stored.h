/*
 * The stored form of a template's own part, written ahead of what the
 * classes below it store: the name, description and notes texts; the
 * attribute count and each attribute as its name text and its value; the
 * variable count and each variable as its name, kind, whether it has a
 * default, its default and its label.  Every piece is a value of
 * host_stream_write_value with id 0.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STORED_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STORED_H

#include "host/status.h"
#include "host/store_stream.h"

namespace hk {

struct template_state;

vek::status_t store_template_part(const template_state &state, void *stream, void *context);
/* Reads the part into state (replacing what it held); pool receives the
 * texts and style objects the reads make. */
vek::status_t load_template_part(template_state &state, vek::store_stream *stream, void *pool,
                                 void *context);

}  // namespace hk

#endif
