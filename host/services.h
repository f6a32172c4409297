/*
 * Prototypes of the host services, one per entry of host/services.def.
 *
 * A module calls a service through its stub (frame/service_stubs.S), which
 * carries exactly these names; the stand-in host kernel implements each one
 * under the same name in namespace hk and checks its signature against the
 * prototype here.  A service gets its prototype when its first caller lands;
 * the calling Part states its arguments.
 */
#ifndef VEK_HOST_SERVICES_H
#define VEK_HOST_SERVICES_H

#include <cstdarg>
#include <cstdint>

#include "host/item.h"
#include "host/object.h"
#include "host/status.h"

extern "C" {

/* ---- table 0: general kernel services -------------------------------- */

/* Make a method entry for the function held in *cell. */
vek::status_t host_make_method_entry(void *cell, vek::method_entry **entry_out, int32_t count,
                                     void *environment, void *module_handle);

/* Attach message inserts, count (text, length) pairs, to the next failure. */
vek::status_t host_set_message_inserts(int32_t count, ...);

/* ---- table 1: small utilities ----------------------------------------- */

/* Error hook of the double-precision mathematics routines. */
int32_t host_matherr(void *exception);

/* ---- table 4: multi-byte text services -------------------------------- */

/* 1 when the two texts are equal without regard to case. */
int32_t host_mbcs_equal_nocase(const char *a, int32_t a_length, const char *b, int32_t b_length);

/* ---- table 326: the object system -------------------------------------- */

vek::status_t host_define_class(vek::class_request *request, vek::class_definition *definition);
void *host_class_build_context(void);
vek::status_t host_class_install_method(vek::class_request *request, uint32_t id,
                                        vek::method_entry *entry, int32_t kind, void *context);

/* The class manager of a context: (manager out, 0, context, detail). */
vek::status_t host_class_manager(void **manager_out, void *reserved, void *context, void *detail);

}  // extern "C"

#endif
