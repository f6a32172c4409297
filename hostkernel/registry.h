/*
 * The host registry: two trees of keys, user and system, each key holding
 * named values of five types, kept in one SQLite database, registry.db, in
 * the registry folder.  The database opens at the first call (the folder is
 * made when missing) in WAL mode with synchronous NORMAL and a busy timeout
 * of 5 s, so that two sessions may write at once; every call is one
 * transaction, and names and data reach SQLite only as bound parameters.
 *
 * Handles: 0 the top (the user tree's top level, merged with the system's
 * in the overlay view), 1 the system root, 0x3E81 the user root; others are
 * counted up per store and never reused.  A closed handle, or one whose key
 * was deleted, gets a failure of its own.
 *
 * Names: key paths of '\'-separated levels (not empty, no NUL, each level at
 * most 255 bytes), compared without regard to case through the fold table
 * given and kept as written.  Value names may be empty.
 *
 * Views (option): 0 the key's own entries; 0x20 the user and the system
 * key of the key's path merged, the user's entry winning a name both have;
 * 0x100 the user key of the path when it exists, else the system key.
 * Listings are sorted by folded name; a handle keeps a listing while the
 * keys behind it are unchanged.
 */
#ifndef VEK_HOSTKERNEL_REGISTRY_H
#define VEK_HOSTKERNEL_REGISTRY_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

struct sqlite3;

namespace hk {

/* Statuses; their texts are in catalogues.cpp. */
constexpr vek::status_t status_registry_key_not_found = vek::status_code(0x8001B001u);
constexpr vek::status_t status_registry_value_not_found = vek::status_code(0x8001B002u);
constexpr vek::status_t status_registry_handle_not_open = vek::status_code(0x8001B003u);
constexpr vek::status_t status_registry_key_deleted = vek::status_code(0x8001B004u);
constexpr vek::status_t status_registry_bad_name = vek::status_code(0x8001B005u);
constexpr vek::status_t status_registry_no_more_subkeys = vek::status_no_more_subkeys;
constexpr vek::status_t status_registry_no_more_values = vek::status_no_more_values;
constexpr vek::status_t status_registry_buffer_too_small = vek::status_registry_buffer_too_small;
constexpr vek::status_t status_registry_has_subkeys = vek::status_code(0x8001B009u);
constexpr vek::status_t status_registry_bad_type = vek::status_code(0x8001B00Au);
constexpr vek::status_t status_registry_bad_length = vek::status_code(0x8001B00Bu);
constexpr vek::status_t status_registry_file = vek::status_code(0x8001B00Cu);
constexpr vek::status_t status_registry_delete_unnamed = vek::status_code(0x8001B00Du);
constexpr vek::status_t status_registry_too_large = vek::status_code(0x8001B00Eu);

/* Value types. */
constexpr int32_t registry_binary = 1;
constexpr int32_t registry_double = 2;
constexpr int32_t registry_string = 3;
constexpr int32_t registry_ulong = 4;
constexpr int32_t registry_long = 5;

/* Handles and view options. */
constexpr uint32_t registry_top = 0;
constexpr uint32_t registry_system_root = 1;
constexpr uint32_t registry_user_root = 0x3E81;
constexpr int32_t registry_view_overlay = 0x20;
constexpr int32_t registry_view_user_if_available = 0x100;

constexpr size_t registry_level_limit = 255;

struct registry_counts {
  uint32_t subkeys = 0;
  uint32_t longest_subkey = 0;
  uint32_t values = 0;
  uint32_t longest_value_name = 0;
  uint32_t longest_data = 0;
};

struct registry_value {
  std::string name;
  int32_t type = 0;
  std::string data;
};

/* The default registry folder: $XDG_STATE_HOME/vekhost, else
 * ~/.local/state/vekhost. */
std::string default_registry_folder();

class host_registry {
 public:
  /* folder holds registry.db; fold maps each byte to its lower case. */
  host_registry(std::string folder, const std::array<uint8_t, 256> &fold);
  ~host_registry();
  host_registry(const host_registry &) = delete;
  host_registry &operator=(const host_registry &) = delete;

  /* Every call returns a status; a failure's inserts are in inserts(). */
  vek::status_t open_key(uint32_t parent, std::string_view name, uint32_t *handle);
  vek::status_t create_key(uint32_t parent, std::string_view name, uint32_t *handle,
                           bool *created);
  vek::status_t close_key(uint32_t handle);
  vek::status_t query_key(uint32_t handle, int32_t option, registry_counts *counts);
  vek::status_t subkey_at(uint32_t handle, uint32_t index, int32_t option, std::string *name);
  vek::status_t value_at(uint32_t handle, uint32_t index, int32_t option, registry_value *value);
  vek::status_t get_value(uint32_t handle, std::string_view name, int32_t option,
                          registry_value *value);
  vek::status_t set_value(uint32_t handle, std::string_view name, int32_t type,
                          std::string_view data);
  vek::status_t delete_key(uint32_t handle, std::string_view name);
  /* A value of the key (name) or, from the top, a value path whose part
   * after the last '\' names the value. */
  vek::status_t delete_value(uint32_t handle, std::string_view name);

  const std::vector<std::string> &inserts() const { return inserts_; }
  const std::string &file() const { return file_; }

  struct key_ref {
    int64_t id = 0;
    int64_t stamp = 0;
    bool operator==(const key_ref &) const = default;
  };
  /* A value of a listing: its folded name and the key that holds it (its
   * name as written, type and data are read when it is asked for). */
  struct listed_value {
    std::string folded;
    int64_t key = 0;
  };
  struct listing {
    bool valid = false;
    std::vector<key_ref> view;
    std::vector<std::string> subkeys;   /* as written, in folded order */
    std::vector<listed_value> values;
    registry_counts counts;
  };
  struct open_handle {
    int64_t id = 0;
    int tree = 0;
    std::string path;          /* folded; "" for a root */
    std::map<int32_t, listing> listings;   /* by view */
  };

 private:
  class database;
  vek::status_t fail(vek::status_t status, std::vector<std::string> inserts);
  vek::status_t ready();
  std::string fold(std::string_view text) const;
  vek::status_t check_path(std::string_view path, bool allow_empty);
  vek::status_t resolve(uint32_t handle, open_handle *out, open_handle **entry);
  std::vector<key_ref> view_of(const open_handle &key, int32_t option);
  vek::status_t listing_of(open_handle &key, int32_t option, const listing **out);
  /* listing_of the key behind an open handle. */
  vek::status_t listing_of_handle(uint32_t handle, int32_t option, const listing **out);
  vek::status_t find_key(const open_handle &parent, std::string_view name, open_handle *out,
                         bool create, bool *created);
  uint32_t issue(open_handle key);

  std::string folder_;
  std::string file_;
  std::array<uint8_t, 256> fold_;
  std::unique_ptr<database> db_;
  vek::status_t open_status_ = vek::status_ok;
  std::vector<std::string> open_inserts_;
  std::vector<std::string> inserts_;
  std::map<uint32_t, open_handle> handles_;
  open_handle roots_[3];   /* top, system root, user root */
  uint32_t next_handle_ = 2;
};

}  // namespace hk

#endif
