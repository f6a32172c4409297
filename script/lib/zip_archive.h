/*
 * What the zip libraries share: the archive record behind every reader and
 * writer object, the entry record, the path-or-fileref rule, closing and
 * collection, the entry objects with their information table, reading and
 * skipping, and extraction of entry data into files.
 */
#ifndef VEK_SCRIPT_LIB_ZIP_ARCHIVE_H
#define VEK_SCRIPT_LIB_ZIP_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host/host_vector.h"
#include "host/item.h"
#include "host/status.h"
#include "lua.h"

namespace vek::zipl {

inline constexpr char sequential_meta[] = "vek.lua.unzip.file.meta";
inline constexpr char direct_meta[] = "vek.lua.unzip.direct.meta";
inline constexpr char direct_entry_meta[] = "vek.lua.zip.direct.entry.meta";
inline constexpr char entry_meta[] = "vek.lua.zip.entry.meta";
inline constexpr char writer_meta[] = "vek.lua.zip.file.meta";

constexpr size_t fileref_size = 8;
constexpr int32_t path_capacity = 260;
constexpr uint32_t default_count = 32768;

struct zip_archive_record {
  void *environment;
  void *pool;
  void *bottom;            /* flat-file stream, or the zip file object */
  void *middle;            /* byte stream; null for the direct reader */
  void *top;               /* zip sequence, or the open entry's stream */
  char fileref[fileref_size];
  uint8_t generated;
  uint8_t entry_open;
  void *buffer;
  uint64_t buffer_size;
  /* The host entry object whose data top gives (current in a sequence,
   * open in a direct reader, being written in a writer), or null. */
  void *current;
  uint64_t path_length;
  char path[1];
};

struct zip_entry_record {
  void *entry;             /* the host entry object; null once closed */
  uint64_t name_length;
  char name[1];
};

enum class archive_kind { sequential, direct, writer };

/* The bridge object's pool and class manager, checked. */
void bridge_of(lua_State *L, void **pool, void **manager);

/* Sends 147 to the class manager with family, class, the out item, the
 * extra items and the environment; *out the object or null. */
status_t create_object(void *manager, const char *family, const char *klass,
                       std::initializer_list<host_arg_item> extra, void *env, void **out);

/* zip_path_fileref: fileref (8 bytes) and whether it was generated. */
status_t path_fileref(void *env, const char *path, size_t length, char *fileref, bool *generated);

/* The readers' required file information, with the open's codes; on
 * success *info holds the physical path. */
status_t required_file_info(void *env, const char *fileref, bool generated, const char *path,
                            size_t length, file_info_record *info);

/* A new archive userdata with the metatable, filled; left on the stack. */
zip_archive_record *push_archive(lua_State *L, const char *meta, void *env, void *pool,
                                 const char *fileref, bool generated, const char *path,
                                 size_t path_length);

/* The archive at index (of the metatable); raises "zip file is closed"
 * when it is not open. */
zip_archive_record *check_open(lua_State *L, int index, archive_kind kind);
bool archive_open(const zip_archive_record *a, archive_kind kind);
archive_kind kind_of(lua_State *L, int index);

/* A new entry object over a host entry object, its environment table
 * {archive at archive_index}; left on the stack. */
zip_entry_record *push_entry(lua_State *L, const char *meta, int archive_index, void *entry,
                             const char *name, size_t length);

/* The entry object at index, open (and its archive open), else the
 * argument error "zip entry is closed". */
zip_entry_record *check_entry(lua_State *L, int index, const char *meta);
/* Pushes the entry's archive (from its environment table). */
zip_archive_record *entry_archive(lua_State *L, int index);

/* nil and the host's message; returns 2. */
int push_failure(lua_State *L, status_t status);

/* The shared functions of the metatables. */
int archive_close(lua_State *L);
int archive_gc(lua_State *L);
int archive_tostring(lua_State *L);
int archive_read(lua_State *L, zip_archive_record *a);
int archive_skip(lua_State *L, zip_archive_record *a);
int entry_info(lua_State *L);
int entry_tostring(lua_State *L);
/* The entry metatable's close (readers and writers). */
int entry_close(lua_State *L);

/* Makes "vek.lua.zip.entry.meta" unless it is made. */
void register_entry_meta(lua_State *L);

/* extract_entry with the entry object at 2; extract with the name at 2. */
int extract_entry(lua_State *L, zip_archive_record *a, const char *meta);
int extract_named(lua_State *L, zip_archive_record *a);

/* The transfer buffer at least size bytes (steps of 1024); false when it
 * cannot be had (buffer null, size 0). */
bool grow_buffer(zip_archive_record *a, uint64_t size);

}  // namespace vek::zipl

#endif
