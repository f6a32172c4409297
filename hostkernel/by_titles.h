/*
 * Titles filled in with the current BY group.  In a title text, {byN} is
 * the N-th value of the group (N from 1), {bynameN} its name, {by:NAME}
 * the value of the variable NAME (found without regard to case) and
 * {bygroup} every NAME=VALUE pair, separated by blanks.  A placeholder the
 * group cannot fill, and all other text, stay as they are.
 */
#ifndef VEK_HOSTKERNEL_BY_TITLES_H
#define VEK_HOSTKERNEL_BY_TITLES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hostkernel/output_event.h"

namespace hk {

/* A BY value as it appears in a title: texts as they are, integers in
 * decimal, other numbers with up to 14 significant digits. */
std::string by_value_text(const event_value &value);

std::string fill_by_title(std::string_view title, const std::vector<named_value> &group);

/* The longest prefix of text of at most limit bytes that does not split a
 * UTF-8 character (utf8 false: every byte is a character). */
size_t character_prefix(std::string_view text, size_t limit, bool utf8);

}  // namespace hk

#endif
