/*
 * The national-language service object behind host handle slot 27: it
 * makes transcoders from an encoding to UTF-16 from a request record (slot
 * 15) and from UTF-16 to an encoding (slot 16), gives the encoding service
 * object of an encoding (slot 64) and answers the session encoding id
 * (slot 78).  Its other slots trap.
 */
#ifndef VEK_HOSTKERNEL_NLS_SERVICES_H
#define VEK_HOSTKERNEL_NLS_SERVICES_H

#include <cstdint>
#include <memory>
#include <vector>

#include "host/handle_services.h"

namespace hk {

/* The encoding service object of one encoding: slot 2 releases nothing,
 * word 3 leads to the information record, slot 72 measures a NUL-ended
 * text, the other slots trap. */
struct encoding_services {
  void *words[vek::encoding_services_word_count];   /* must stay first */
  vek::encoding_information information;
  int32_t encoding;

  explicit encoding_services(int32_t encoding);
};

struct nls_services {
  void *slots[vek::nls_service_slot_count];   /* must stay first */
  int32_t session_encoding;
  /* One object per encoding asked about, kept for the session. */
  std::vector<std::unique_ptr<encoding_services>> encodings;

  explicit nls_services(int32_t session_encoding);
};

}  // namespace hk

#endif
