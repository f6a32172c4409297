/*
 * Escaping of attribute and element values for XML output.  A text that
 * XML 1.0 cannot hold (a control character other than TAB, LF and CR, or
 * bytes that are not UTF-8 where the text is UTF-8) is refused.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_XML_XML_ESCAPE_H
#define VEK_HOSTKERNEL_SERVICES_XML_XML_ESCAPE_H

#include <string>
#include <string_view>

namespace hk {

/* & < > and the quote (" or '; 0: both) as references, TAB, LF and CR as
 * character references. */
bool xml_escape_attribute(std::string_view text, char quote, bool utf8, std::string *out);

/* & < > and CR as references; with quotes both quote characters too. */
bool xml_escape_element(std::string_view text, bool quotes, bool utf8, std::string *out);

}  // namespace hk

#endif
