/*
 * A stand-in host session: the host vector and everything it leads to, the
 * object system, the log, the loaded modules.  One session is current at a
 * time; host services (which take no session argument) act on it.
 */
#ifndef VEK_HOSTKERNEL_SESSION_H
#define VEK_HOSTKERNEL_SESSION_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_vector.h"
#include "hostkernel/environment.h"
#include "hostkernel/log.h"
#include "hostkernel/messages.h"
#include "hostkernel/object_states.h"
#include "hostkernel/objects.h"
#include "hostkernel/pool.h"
#include "hostkernel/service_tables.h"

namespace hk {

struct loaded_module;
class settings_store;
struct host_handle_objects;
class session_files;
class host_registry;
struct transcoder;

/* The session encoding: UTF-8 (a multi-byte encoding whose tables fold ASCII
 * only) or Latin-1 (single-byte, its tables fold the accented letters too). */
enum class session_charset { utf8, latin1, ascii = utf8 };

struct session_options {
  session_charset charset = session_charset::utf8;   /* latin1 for a Latin-1 session */
  std::string module_dir;          /* where modules are found; empty: the built-in default */
  std::FILE *log_sink = nullptr;   /* where log lines go as they end */
  std::string store_dir;           /* the item store's folder; empty: no item store */
  std::string output_dir;          /* where files are written; empty: the current folder */
  std::string registry_dir;        /* the registry's folder; empty: default_registry_folder() */
};

class session {
 public:
  explicit session(session_options options = {});
  /* Ends the modules, then the log's open line, so that nothing written
   * is lost. */
  ~session();
  session(const session &) = delete;
  session &operator=(const session &) = delete;

  /* The session host services act on. */
  static session &current();
  static bool has_current();

  void **host_vector() { return vector_.data(); }
  service_tables &services() { return services_; }
  environment &default_environment() { return *default_environment_; }
  pool &default_pool() { return *default_pool_; }
  hk::log &log() { return log_; }
  object_system &objects() { return objects_; }
  pending_inserts &inserts() { return inserts_; }
  /* Host settings, and the objects behind the host handle's journal,
   * national-language and system service slots. */
  settings_store &settings() { return *settings_; }
  host_handle_objects &handle_objects() { return *handle_objects_; }
  void *class_manager() { return class_manager_; }
  const session_options &options() const { return options_; }

  /* Pools and environments the session owns. */
  pool *make_pool(environment *owner, std::string name);
  void destroy_pool(pool *p);
  bool owns_pool(const pool *p) const;
  size_t pool_count() const { return pools_.size(); }
  environment *make_environment(std::string name);
  /* The environment behind a handle a module passed: the default one for
   * null or for a handle the session did not make. */
  environment &environment_of(void *handle);
  /* The session's environment at handle, or null when handle is none of them. */
  environment *find_environment(const void *handle);

  /* Files: the folders, the fileref table, open files and directories. */
  session_files &files() { return *files_; }
  /* Assigns a fileref to a path the driver trusts (a script folder), before
   * the first module call. */
  vek::status_t assign_fileref(std::string_view name, std::string path);

  /* The host registry (its database opens at its first call). */
  hk::host_registry &registry();

  /* C++ state of the stand-in's host objects. */
  object_states &states() { return states_; }
  /* The item store in use (made on first use when there is a store folder). */
  void *item_store() const { return item_store_; }
  void set_item_store(void *store) { item_store_ = store; }

  /* Modules. */
  loaded_module *load_module(const std::string &name, std::string *error);
  const std::vector<std::unique_ptr<loaded_module>> &modules() const { return modules_; }
  loaded_module *find_module(const std::string &name) const;

  /* The host's handle of a module, passed to mcn_main. */
  struct module_handle_record {
    char name[16];
    loaded_module *module;
  };

  uint8_t *upper_table() { return upper_.data(); }
  uint8_t *lower_table() { return lower_.data(); }
  uint8_t *class_table() { return class_.data(); }
  void *host_handle() { return host_handle_.data(); }
  uint8_t *nls_record() { return nls_.data(); }

 private:
  void build_tables();
  void build_vector();
  void build_nls_record();

  session_options options_;
  service_tables services_;
  std::array<void *, vek::hv_word_count> vector_{};
  std::array<void *, 64> session_record_{};
  std::array<void *, 8> encoding_object_{};
  std::array<uint8_t, 128> encoding_info_{};
  std::array<void *, 16> startup_record_{};
  std::array<void *, vek::host_handle_slot_count> host_handle_{};
  std::vector<uint8_t> nls_;
  std::vector<std::unique_ptr<transcoder>> nls_transcoders_;   /* the record's own */
  std::array<uint8_t, 256> upper_{}, lower_{}, class_{};

  std::vector<std::unique_ptr<pool>> pools_;
  std::vector<std::unique_ptr<environment>> environments_;
  pool *default_pool_ = nullptr;
  environment *default_environment_ = nullptr;
  hk::log log_;
  pending_inserts inserts_;
  std::unique_ptr<settings_store> settings_;
  std::unique_ptr<host_handle_objects> handle_objects_;
  std::unique_ptr<session_files> files_;
  object_states states_;
  void *item_store_ = nullptr;
  std::unique_ptr<hk::host_registry> registry_;
  object_system objects_{nullptr, &inserts_};
  void *class_manager_ = nullptr;
  std::vector<std::unique_ptr<loaded_module>> modules_;
  session *previous_ = nullptr;
};

}  // namespace hk

#endif
