#include "hostkernel/nls_services.h"

#include <cstring>
#include <string>

#include "host/http.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/journal.h"
#include "hostkernel/session.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

void *op_make_transcoder(nls_services *, int64_t encoding, int64_t, int64_t) {
  if (encoding < INT32_MIN || encoding > INT32_MAX) return nullptr;
  return session::current().handle_objects().transcoders.create(
      vek::encoding_utf16le, static_cast<int32_t>(encoding));
}

void *op_make_transcoder_from_request(nls_services *, int64_t encoding,
                                      const vek::nls_transcoder_request *request,
                                      void *journal) {
  session &s = session::current();
  void *made = nullptr;
  if (request != nullptr && request->kind == vek::nls_transcoder_request_kind &&
      encoding >= INT32_MIN && encoding <= INT32_MAX)
    made = s.handle_objects().transcoders.create(static_cast<int32_t>(encoding),
                                                 vek::encoding_utf16le);
  if (made == nullptr)
    journal_error_line(journal, "No transcoder from the encoding " + std::to_string(encoding) +
                                    " to UTF-16 can be made.");
  return made;
}

int64_t op_text_length(encoding_services *services, const void *text) {
  if (text == nullptr) return -1;
  if (services->encoding == vek::encoding_utf16le) {
    const auto *units = static_cast<const char16_t *>(text);
    int64_t n = 0;
    while (units[n] != 0) ++n;
    return n;
  }
  return static_cast<int64_t>(std::strlen(static_cast<const char *>(text)));
}

vek::status_t op_encoding_services(nls_services *services, int64_t encoding, int64_t,
                                   void **object) {
  if (object == nullptr) return vek::status_bad_request;
  *object = nullptr;
  if (encoding < INT32_MIN || encoding > INT32_MAX ||
      iconv_name(static_cast<int32_t>(encoding)) == nullptr)
    return vek::status_bad_request;
  for (const auto &known : services->encodings)
    if (known->encoding == encoding) {
      *object = known.get();
      return vek::status_ok;
    }
  services->encodings.push_back(std::make_unique<encoding_services>(static_cast<int32_t>(encoding)));
  *object = services->encodings.back().get();
  return vek::status_ok;
}

int32_t op_session_encoding(nls_services *services) { return services->session_encoding; }

void op_keep(encoding_services *) {}

/* ASCII is a subset of UTF-8; every other encoding converts. */
uint32_t flags_of(int32_t encoding) {
  return encoding == vek::encoding_utf8 || encoding == vek::encoding_ascii
             ? vek::encoding_flag_utf8_as_is
             : 0;
}

}  // namespace

encoding_services::encoding_services(int32_t id) : information{flags_of(id)}, encoding(id) {
  fill_with_traps(words, std::size(words), trapped_object::encoding_services);
  words[vek::interface_release_slot] = reinterpret_cast<void *>(&op_keep);
  words[vek::encoding_services_information_word] = &information;
  words[vek::encoding_text_length] = reinterpret_cast<void *>(&op_text_length);
}

nls_services::nls_services(int32_t encoding) : session_encoding(encoding) {
  fill_with_traps(slots, vek::nls_service_slot_count, trapped_object::nls_services);
  slots[vek::nls_make_transcoder_from_request] =
      reinterpret_cast<void *>(&op_make_transcoder_from_request);
  slots[vek::nls_make_transcoder] = reinterpret_cast<void *>(&op_make_transcoder);
  slots[vek::nls_encoding_services] = reinterpret_cast<void *>(&op_encoding_services);
  slots[vek::nls_session_encoding_id] = reinterpret_cast<void *>(&op_session_encoding);
}

}  // namespace hk
