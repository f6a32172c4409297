/*
 * Compiled templates in the item store's folder (the one store for
 * scripts and templates): template NAME is the file NAME.tpl there,
 * holding "VEKTPL01", the template's class name as a stored text
 * ("TEMPLATE.LAYOUT"), then the bytes its method 183 wrote to a store
 * stream.
 *
 * Storing writes a temporary file in the folder and renames it to
 * NAME.tpl only when 183 succeeded and every byte was written, so a
 * failed store leaves any earlier NAME.tpl as it was.  Loading makes an
 * object of the stored class through the class manager and hands its
 * method 184 a store stream record over the bytes after the header.
 *
 * NAME is 1 to 32 letters, digits, "_" and inner "." (never two in a
 * row), and does not start with a digit.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STORE_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STORE_H

#include <string_view>

#include "host/status.h"

namespace hk {

class session;

inline constexpr std::string_view template_file_magic = "VEKTPL01";

constexpr vek::status_t status_bad_template_name = vek::status_code(0x80001074u);
constexpr vek::status_t status_no_template_store = vek::status_code(0x80001075u);
constexpr vek::status_t status_template_not_found = vek::status_code(0x80001076u);
constexpr vek::status_t status_not_a_template_file = vek::status_code(0x80001077u);
constexpr vek::status_t status_template_write_failed = vek::status_code(0x80001078u);

bool valid_template_name(std::string_view name);

/* Stores a template object under a name. */
vek::status_t store_template(session &s, void *object, std::string_view name);
/* Loads the template of a name into a new object (*out; null on failure). */
vek::status_t load_template(session &s, std::string_view name, void **out);

}  // namespace hk

#endif
