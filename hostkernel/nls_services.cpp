#include "hostkernel/nls_services.h"

#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

void *op_make_transcoder(nls_services *, int64_t encoding, int64_t, int64_t) {
  if (encoding < INT32_MIN || encoding > INT32_MAX) return nullptr;
  return session::current().handle_objects().transcoders.create(
      vek::encoding_utf16le, static_cast<int32_t>(encoding));
}

int32_t op_session_encoding(nls_services *services) { return services->session_encoding; }

}  // namespace

nls_services::nls_services(int32_t encoding) : session_encoding(encoding) {
  fill_with_traps(slots, vek::nls_service_slot_count, trapped_object::nls_services);
  slots[vek::nls_make_transcoder] = reinterpret_cast<void *>(&op_make_transcoder);
  slots[vek::nls_session_encoding_id] = reinterpret_cast<void *>(&op_session_encoding);
}

}  // namespace hk
