/*
 * The methods of QEL.LUATAGSET, its registrar, and the conversion of a
 * script's answer into the item type the host asked for.
 */
#ifndef VEK_SCRIPT_TAGSET_METHODS_H
#define VEK_SCRIPT_TAGSET_METHODS_H

#include <cstdint>

#include "host/item.h"
#include "host/object.h"
#include "host/status.h"

namespace vek {

/* QEL.LUATAGSET, the tagset class. */
status_t register_qel_luatagset(class_request *request);

/* Life, run check and dispatch. */
status_t tagset_new(void *context, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);
status_t tagset_term(void *object, method_binding *binding, int64_t id, int64_t count,
                     host_arg_item *items);
status_t tagset_after_run(void *object, method_binding *binding, int64_t id, int64_t count,
                          host_arg_item *items);
status_t tagset_do_event(void *object, method_binding *binding, int64_t id, int64_t count,
                         host_arg_item *items);

/* Styles, triggers and attribute queries. */
status_t tagset_with_style(void *object, method_binding *binding, int64_t id, int64_t count,
                           host_arg_item *items);
status_t tagset_trigger(void *object, method_binding *binding, int64_t id, int64_t count,
                        host_arg_item *items);
status_t tagset_get_script_attribute(void *object, method_binding *binding, int64_t id,
                                     int64_t count, host_arg_item *items);

/* Streams, files, event objects, tables for the script and forwarders. */
status_t tagset_attach_stream(void *object, method_binding *binding, int64_t id, int64_t count,
                              host_arg_item *items);
status_t tagset_push_stream(void *object, method_binding *binding, int64_t id, int64_t count,
                            host_arg_item *items);
status_t tagset_detach_stream(void *object, method_binding *binding, int64_t id, int64_t count,
                              host_arg_item *items);
status_t tagset_new_output_file(void *object, method_binding *binding, int64_t id, int64_t count,
                                host_arg_item *items);
status_t tagset_forward_to_output_data(void *object, method_binding *binding, int64_t id,
                                       int64_t count, host_arg_item *items);
status_t tagset_reset_body(void *object, method_binding *binding, int64_t id, int64_t count,
                           host_arg_item *items);
status_t tagset_forward_to_event_output(void *object, method_binding *binding, int64_t id,
                                        int64_t count, host_arg_item *items);
status_t tagset_add_event_object(void *object, method_binding *binding, int64_t id, int64_t count,
                                 host_arg_item *items);
status_t tagset_merge_options(void *object, method_binding *binding, int64_t id, int64_t count,
                              host_arg_item *items);
status_t tagset_set_byvars(void *object, method_binding *binding, int64_t id, int64_t count,
                           host_arg_item *items);

/*
 * Writes a script's answer into the host's item, whose type says what is
 * wanted and whose id stays: a text as it is (whatever was wanted), a
 * number as a double or a truncated integer, a boolean as itself, a
 * number, 1 or 0, or "1" or "0", a userdata as a pointer or host string; a
 * value that is not finite (nil reaches here as the missing value) as the
 * zero of the wanted type.  Anything else leaves the item unchanged.  A
 * text answer points at the caller's copy of it.
 */
void script_result_to_item(const host_arg_item &result, host_arg_item *item);

}  // namespace vek

#endif
