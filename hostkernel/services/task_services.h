/*
 * The session's task: host handle slot 11.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_TASK_SERVICES_H
#define VEK_HOSTKERNEL_SERVICES_TASK_SERVICES_H

namespace hk {

/* Host handle slot 11 (vek::handle_current_task_fn). */
void *handle_current_task(void *handle);

}  // namespace hk

#endif
