/*
 * The objects of vekxx and what its files share: the fileref, file (and
 * member) and directory records behind the userdata, 8-byte host names,
 * and the results of host calls.
 */
#ifndef VEK_SCRIPT_LIB_VEKXX_OBJECTS_H
#define VEK_SCRIPT_LIB_VEKXX_OBJECTS_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"
#include "lua.h"

namespace vek {
struct file_info_record;
}

namespace vek::xx {

inline constexpr char fileref_meta[] = "vek.lua.xx.logical.meta";
inline constexpr char file_meta[] = "vek.lua.xx.file.meta";
inline constexpr char dir_meta[] = "vek.lua.xx.dir.meta";
inline constexpr char member_meta[] = "vek.lua.xx.mem.meta";
inline constexpr char position_meta[] = "vek.lua.xx.pos.ud";

inline constexpr size_t name_length = 8;
inline constexpr char blanks[] = "        ";
/* Paths and names the host writes for this library. */
inline constexpr int32_t path_capacity = 260;

struct fileref_object {
  char name[name_length];
  uint8_t keep_assigned;
};

struct file_object {
  char name[name_length];
  void *handle;
  char *pad_buffer;
  int32_t record_length;
  int32_t note_size;
  uint32_t record_format;
  uint32_t mode;
};

struct directory_object {
  char name[name_length];
  void *handle;
  uint64_t listing_state;
};

/* The script's text at index in an 8-byte blank-padded field (cut to 8). */
void name_field(lua_State *L, int index, char *field);
void name_field(const char *text, size_t length, char *field);
/* An 8-byte field upper-cased with the session's rules. */
void uppercase_field(char *field);
/* The length of an 8-byte field without its trailing blanks and NULs. */
size_t field_length(const char *field);
/* True when the name is released: it starts with a blank or a NUL. */
inline bool released(const char *name) { return name[0] == ' ' || name[0] == '\0'; }

/* nil and the host's message; returns 2. */
int push_failure(lua_State *L, status_t status);
/* "%s (%s)" of a name (or "(closed/deassigned)") and a word. */
int push_described(lua_State *L, const char *name, const char *word);

fileref_object *check_fileref(lua_State *L, int index);
/* A new fileref object with the name, its metatable set. */
void push_fileref(lua_State *L, const char *name, bool keep_assigned);

/* Opens a file of a fileref (index 1) or a member of a directory (index 1,
 * the member name at 2): the object, or nil and the host's message. */
int open_file_object(lua_State *L);
int open_member_object(lua_State *L);
/* The file information table of a fileref (handle null) or of an open file. */
int push_file_info(lua_State *L, void *handle, const char *fileref);

/* Set in the table on top: devtype (trimmed) and filesize; then
 * last_modified (as text) and last_modified_dt. */
void set_device_fields(lua_State *L, const file_info_record &info);
void set_modified_fields(lua_State *L, const file_info_record &info);

/* The directory object of a fileref (index 1). */
int open_directory_object(lua_State *L);
/* Removing a folder tree through a fileref (index 1), or by path. */
int remove_tree_of_fileref(lua_State *L);
int remove_tree_of_path(lua_State *L);

/* The methods of each metatable, registered by the opener. */
void register_file_methods(lua_State *L, const char *meta, bool member);
void register_directory_methods(lua_State *L);

}  // namespace vek::xx

#endif
