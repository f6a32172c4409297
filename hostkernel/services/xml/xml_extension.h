/*
 * jvexml, the host's XML extension, over expat: slot 9 makes parser
 * instances (xml_instance.h); the extension keeps what it made until the
 * session ends.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_XML_XML_EXTENSION_H
#define VEK_HOSTKERNEL_SERVICES_XML_XML_EXTENSION_H

#include <memory>
#include <string_view>

#include "hostkernel/extensions.h"

namespace hk {

std::unique_ptr<host_extension> make_xml_extension();

struct xml_instance;
/* Forgets a released instance and gives its extension back. */
void release_xml_instance(xml_instance *instance);

/* Adds an error line to a journal the session made (else nothing). */
void xml_journal_line(void *journal, std::string_view line);

/* Parser instances not yet released, over all extensions of the session. */
size_t live_xml_instances();

}  // namespace hk

#endif
