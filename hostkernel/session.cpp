/*
 * Builds the host side that loaded modules run against: a vector of pointers leading to service
 * tables, character tables, pools and records, many of them arrays inside the session object
 * itself. The constructor makes the session current, then builds pools, settings, handle objects
 * and tables, each step using what earlier ones made. Services find the session through current(),
 * and load_module passes the vector to the module loader. The destructor puts the previous session
 * back, so nested sessions must end in reverse order of their making.
 */
#include "hostkernel/session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hostkernel/charset.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/files.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/handle_traps.h"
#include "hostkernel/loader.h"
#include "hostkernel/registry.h"
#include "hostkernel/settings.h"

namespace hk {

namespace {

session *current_session = nullptr;

}  // namespace

session &session::current() {
  if (current_session == nullptr) std::abort(); /* a service ran outside any session */
  return *current_session;
}

bool session::has_current() { return current_session != nullptr; }

session::session(session_options options)
    : options_(std::move(options)), nls_(vek::nls_record_size, 0), log_(options_.log_sink) {
  previous_ = current_session;
  current_session = this;
  files_ = std::make_unique<session_files>(options_.output_dir, options_.store_dir);

  // The environment comes first because the pool needs an owner. default_pool_ is still null at
  // this point, so the environment is made without a pool and gets its node_pool two steps later.
  default_environment_ = make_environment("session");
  default_pool_ = make_pool(default_environment_, "session");
  default_environment_->node_pool = default_pool_;

  settings_ = std::make_unique<settings_store>();
  // Must exist before build_nls_record, which reads the session encoding from it, and before
  // build_vector, which lets it install its slots.
  handle_objects_ = std::make_unique<host_handle_objects>(*this);
  build_tables();
  build_nls_record();
  build_vector();
  define_host_classes(*this);
  class_manager_ = objects_.class_manager();
}

session::~session() {
  // The session stays current until the last step, so code that runs while pools and modules go
  // can still call current().
  pools_.clear();
  for (auto &m : modules_) unload_module_file(*m);
  modules_.clear();
  /* Text written without a last new line (a prompt, a last piece) is
   * still the session's output. */
  log_.end_line();
  current_session = previous_;
}

void session::build_tables() {
  build_charset_tables(options_.charset, upper_.data(), lower_.data(), class_.data());
  /* UTF-8 is a multi-byte encoding; Latin-1 is not. */
  encoding_info_[vek::encoding_multibyte_byte] =
      options_.charset == session_charset::ascii ? 1 : 0;
  encoding_object_[vek::encoding_info_word] = encoding_info_.data();
}

/* The session encoding and the transcoders between it and UTF-16 and
 * UTF-8.  The session keeps them: a module's release of one releases
 * nothing. */
void session::build_nls_record() {
  const int32_t encoding = handle_objects_->nls.session_encoding;
  // The record is a plain byte buffer, so words are copied in by offset, with no need for the
  // offsets to be aligned.
  std::memcpy(nls_.data() + vek::nls_session_encoding, &encoding, sizeof encoding);
  const struct {
    size_t offset;
    int32_t from, to;
  } words[] = {
      {vek::nls_to_utf16, encoding, vek::encoding_utf16le},
      {vek::nls_from_utf16, vek::encoding_utf16le, encoding},
      {vek::nls_to_utf8, encoding, vek::encoding_utf8},
  };
  // The record holds raw pointers. They stay valid as the vector grows, because growth moves the
  // owning pointers and not the transcoders.
  for (const auto &w : words) {
    nls_transcoders_.push_back(make_transcoder(w.from, w.to));
    void *t = nls_transcoders_.back().get();
    std::memcpy(nls_.data() + w.offset, &t, sizeof t);
  }
}

void session::build_vector() {
  // Each slot first gets a trap that knows its own number. install must come after this loop, or
  // the traps would overwrite the real services.
  for (size_t slot = 0; slot < host_handle_.size(); ++slot)
    host_handle_[slot] = handle_slot_trap(slot);
  host_handle_[vek::handle_standin_task_word] = nullptr;
  handle_objects_->install(host_handle_.data());

  session_record_[vek::session_default_environment_word] = default_environment_;

  // These words are addresses of session members, so the vector is good just as long as the
  // session lives. The layout and graph words share the default pool.
  vector_[vek::hv_service_tables] = services_.tables();
  vector_[vek::hv_flag_bytes] = services_.flags();
  vector_[vek::hv_session] = session_record_.data();
  vector_[vek::hv_layout_pool] = default_pool_;
  vector_[vek::hv_upper_table] = upper_.data();
  vector_[vek::hv_lower_table] = lower_.data();
  vector_[vek::hv_class_table] = class_.data();
  vector_[vek::hv_encoding] = encoding_object_.data();
  vector_[vek::hv_graph_pool] = default_pool_;
  vector_[vek::hv_nls] = nls_.data();
  vector_[vek::hv_startup] = startup_record_.data();
  vector_[vek::hv_host_handle] = host_handle_.data();
}

pool *session::make_pool(environment *owner, std::string name) {
  pools_.push_back(std::make_unique<pool>(owner, std::move(name)));
  return pools_.back().get();
}

// Looks the pool up by address and ignores a pointer the session does not own. Do not pass the
// default pool: default_pool_ and the vector keep its address.
void session::destroy_pool(pool *p) {
  for (auto it = pools_.begin(); it != pools_.end(); ++it)
    if (it->get() == p) {
      pools_.erase(it);
      return;
    }
}

bool session::owns_pool(const pool *p) const {
  for (const auto &owned : pools_)
    if (owned.get() == p) return true;
  return false;
}

// Compares addresses and never reads through handle, so a stale or foreign value gives null.
environment *session::find_environment(const void *handle) {
  if (handle != nullptr)
    for (const auto &e : environments_)
      if (e.get() == handle) return e.get();
  return nullptr;
}

environment &session::environment_of(void *handle) {
  environment *e = find_environment(handle);
  return e != nullptr ? *e : *default_environment_;
}

vek::status_t session::assign_fileref(std::string_view name, std::string path) {
  char field[fileref_length];
  std::string padded = fileref_padded(name);
  std::copy(padded.begin(), padded.end(), field);
  return files_->assign(field, nullptr, path, true);
}

environment *session::make_environment(std::string name) {
  environments_.push_back(std::make_unique<environment>(this, default_pool_, std::move(name)));
  return environments_.back().get();
}

loaded_module *session::find_module(const std::string &name) const {
  for (auto &m : modules_)
    if (m->name == name) return m.get();
  return nullptr;
}

loaded_module *session::load_module(const std::string &name, std::string *error) {
  // A name already loaded returns the same module, and error is left untouched.
  if (loaded_module *m = find_module(name)) return m;
  auto m = std::make_unique<loaded_module>();
  if (!load_module_file(module_directory(options_), name, host_vector(), *m, error)) return nullptr;
  // Kept after a successful load, so a failed one leaves no entry and the same name can be tried
  // again.
  modules_.push_back(std::move(m));
  return modules_.back().get();
}

}  // namespace hk

namespace hk {

host_registry &session::registry() {
  // Made at the first call. The fold table is a copy of the session's lower-case table, so it
  // follows the session charset.
  if (registry_ == nullptr) {
    std::array<uint8_t, 256> fold{};
    std::copy(lower_.begin(), lower_.end(), fold.begin());
    registry_ = std::make_unique<hk::host_registry>(
        options_.registry_dir.empty() ? default_registry_folder() : options_.registry_dir, fold);
  }
  return *registry_;
}

}  // namespace hk
