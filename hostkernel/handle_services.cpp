#include "hostkernel/handle_services.h"

#include <type_traits>

#include "host/handle_services.h"
#include "host/journal.h"
#include "host/named_pool.h"
#include "host/xml.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/task_services.h"
#include "hostkernel/session.h"
#include "hostkernel/settings.h"

namespace hk {

static_assert(std::is_same_v<decltype(&handle_create_journal), vek::handle_create_journal_fn>);
static_assert(std::is_same_v<decltype(&handle_load_extension), vek::handle_load_extension_fn>);
static_assert(std::is_same_v<decltype(&handle_get_setting), vek::handle_get_setting_fn>);
static_assert(std::is_same_v<decltype(&walk_native_stack), vek::system_walk_stack_fn>);
static_assert(std::is_same_v<decltype(&handle_create_pool), vek::handle_create_pool_fn>);

/* A named pool is a pool of the session's default environment, under the
 * name given; its slot 2 destroys it. */
void *handle_create_pool(void *, const vek::named_pool_parameters *parameters, void *,
                         const char *name) {
  if (parameters == nullptr || name == nullptr) return nullptr;
  session &s = session::current();
  return s.make_pool(&s.environment_of(nullptr), name);
}

host_handle_objects::host_handle_objects(session &s)
    : nls(session_encoding_id(s.options().charset)) {
  s.settings().set_integer(
      std::u16string_view(vek::setting_session_encoding, vek::setting_session_encoding_length),
      nls.session_encoding);
}

void host_handle_objects::install(void **host_handle) {
  host_handle[vek::handle_create_event] = reinterpret_cast<void *>(&handle_create_event);
  host_handle[vek::handle_create_journal] = reinterpret_cast<void *>(&handle_create_journal);
  host_handle[vek::handle_create_pool] = reinterpret_cast<void *>(&handle_create_pool);
  host_handle[vek::handle_load_extension] = reinterpret_cast<void *>(&handle_load_extension);
  host_handle[vek::handle_current_task] = reinterpret_cast<void *>(&handle_current_task);
  host_handle[vek::handle_get_setting] = reinterpret_cast<void *>(&handle_get_setting);
  host_handle[vek::handle_nls_services] = &nls;
  host_handle[vek::handle_system_services] = &system;
}

}  // namespace hk
