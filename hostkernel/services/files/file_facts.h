/*
 * What the file services share: the session's files, a file's facts as a
 * file_info_record fills them, and results written into the caller's
 * buffers within the capacity it gives.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_FILES_FILE_FACTS_H
#define VEK_HOSTKERNEL_SERVICES_FILES_FILE_FACTS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_vector.h"
#include "host/status.h"
#include "hostkernel/files.h"

namespace hk {

session_files &current_files();

/* Information masks: 1 path, 2 record format, 4 data length (the block
 * length of a read), 8 device type, 16 size, 32 note size, 64 type bits,
 * 128 mode, 256 last modification; fields not asked for are left alone.
 * The entry itself is described (a link as a file, never its target). */
void describe_entry(const std::string &path, uint32_t mask, vek::file_info_record *info);

/* The warning or failure that a fileref is not assigned. */
vek::status_t fileref_not_assigned(const char *fileref, bool as_failure);

/* Copies text into buffer when it fits the capacity *length holds; sets
 * *length to its length.  Else the "path too long" failure, nothing written. */
vek::status_t give_text(std::string_view text, char *buffer, int32_t *length);

/* The file name of a member: the name and, for a type (an 8-byte field,
 * blank-padded, a NUL ends it early; null: none), a point and the type in
 * lower case ("lua     " gives NAME.lua).  A name or type that could leave
 * the folder fails with status_bad_member_name. */
vek::status_t member_file_name(std::string_view member, const char *member_type,
                               std::string *file);

/* A counted text as a string_view; false for a negative length or a null
 * text with a length. */
bool counted(const char *text, int32_t length, std::string_view *out);

}  // namespace hk

#endif
