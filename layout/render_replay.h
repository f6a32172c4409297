/*
 * The replay code a document path node hands the document manager:
 * "PROC DOCUMENT name=NAME; REPLAY \PATH;run;quit;".  It is built only for
 * a NAME of one or two levels (letters, digits and "_", a "." between the
 * levels) and a PATH of elements -- a name, or a text in quotes with its
 * quotes doubled and no ";" -- separated by "\" or ".", the last name
 * perhaps with a "#n",
 * so that nothing in a stored template can add code of its own; and only
 * when it fits the 256-byte buffer, never cut.
 */
#ifndef VEK_LAYOUT_RENDER_REPLAY_H
#define VEK_LAYOUT_RENDER_REPLAY_H

#include <string>
#include <string_view>

namespace vek {

constexpr size_t replay_code_capacity = 256;

bool replay_document_name(std::string_view name);
/* True when path is empty or elements as above; else *reason says why. */
bool replay_path(std::string_view path, std::string *reason);

/* The code into *code; false with *reason when the name or the path is
 * refused or the code would not fit (255 bytes at most). */
bool build_replay_code(std::string_view name, std::string_view path, std::string *code,
                       std::string *reason);

}  // namespace vek

#endif
