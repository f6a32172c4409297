/*
 * QEL.STORESTREAM: the stream a template's store writes to.  Method 7102
 * (504 the bytes, 939 their count) appends to the bytes it holds; 4 ends
 * it.  What was written is then stored, and read back through a store
 * stream record over it (store_stream_over).
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_STORE_STREAM_CLASS_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_STORE_STREAM_CLASS_H

#include <string>

#include "host/status.h"

namespace hk {

class session;

void define_store_stream(session &s);

/* A new, empty store stream object. */
vek::status_t make_store_stream(session &s, void **out);
/* The bytes written to a store stream object; null for any other object. */
const std::string *store_stream_bytes(void *object);

}  // namespace hk

#endif
