/*
 * The expat handlers of a parser instance: each turns one expat event into
 * the call of the module's callback, with character data collected into
 * runs between the other events.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_XML_XML_HANDLERS_H
#define VEK_HOSTKERNEL_SERVICES_XML_XML_HANDLERS_H

#include <expat.h>

namespace hk {

struct xml_instance;

/* Installs the handlers of the callbacks the module registered. */
void install_xml_handlers(XML_Parser parser, xml_instance *instance);

/* Streams: the routine behind a stream record's handle, or null. */
void *stream_routine(void *stream, int handle);

}  // namespace hk

#endif
