/*
 * Stores two trees of keys with typed values in a SQLite file and serves them through numeric
 * handles. Calls that touch the store run ready() first, which opens the file on first use, then
 * do their work inside one call_transaction, so an early return undoes any writes. Names match by
 * their bytes folded through the constructor's table, while the spelling is stored beside the
 * folded form. A write raises the stamp of the key it changes, and listing_of compares stamps to
 * tell whether a handle's cached listing still holds. fail() records the inserts for a failure's
 * message.
 */
#include "hostkernel/registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

namespace hk {

namespace {

// The tree numbers and root ids are stored in the file: the schema's last statement inserts row 1
// in tree 1 and row 2 in tree 2. Changing a constant here means changing that statement, and
// existing files keep the old numbers.
constexpr int tree_system = 1;
constexpr int tree_user = 2;
constexpr int64_t system_root_id = 1;
constexpr int64_t user_root_id = 2;
// Serves both as SQLite's own busy timeout and as the limit of the sleeps in exec_waiting.
constexpr int busy_timeout_ms = 5000;

// Run at every open, so each statement must do nothing on a file that has it already. path is the
// folded path from the tree's root, and UNIQUE(tree, path) keeps two spellings of one key out.
// AUTOINCREMENT never gives a deleted key's id to a new key, so an old handle can't come to mean a
// key made later at the same path.
const char schema[] =
    "CREATE TABLE IF NOT EXISTS registry_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tree INTEGER NOT NULL,"
    " path TEXT NOT NULL,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " stamp INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(tree, path));"
    "CREATE INDEX IF NOT EXISTS registry_keys_parent ON registry_keys(parent);"
    "CREATE TABLE IF NOT EXISTS registry_values("
    " key INTEGER NOT NULL,"
    " folded TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO registry_keys(id, tree, path, parent, name)"
    " VALUES (1, 1, '', NULL, ''), (2, 2, '', NULL, '');";

/* The statements, prepared once per connection. */
enum statement_id {
  // Each enumerator is the index of its text in statement_text, so both lists must keep the same
  // order.
  st_begin,
  // Takes the write lock at the start. A plain BEGIN that read first could be refused at its first
  // write if another connection had written in between.
  st_begin_write,
  st_commit,
  st_rollback,
  st_key_stamp,
  st_key_by_path,
  st_subkeys,
  st_values,
  st_value,
  st_insert_key,
  st_bump,
  st_upsert_value,
  st_delete_value,
  st_has_subkeys,
  st_delete_values_of,
  st_delete_key,
  // Sizes both statement_text and the array of prepared statements, so it stays last.
  st_count
};

// length(data) lets a listing learn the longest value without loading the data. The upsert keeps
// one row per folded name and takes over the new spelling, type and data.
const char *const statement_text[st_count] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT stamp FROM registry_keys WHERE id = ?1",
    "SELECT id, stamp FROM registry_keys WHERE tree = ?1 AND path = ?2",
    "SELECT name FROM registry_keys WHERE parent = ?1",
    "SELECT folded, length(data) FROM registry_values WHERE key = ?1",
    "SELECT name, type, data FROM registry_values WHERE key = ?1 AND folded = ?2",
    "INSERT INTO registry_keys(tree, path, parent, name) VALUES (?1, ?2, ?3, ?4)",
    "UPDATE registry_keys SET stamp = stamp + 1 WHERE id = ?1",
    "INSERT INTO registry_values(key, folded, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET name = excluded.name, type = excluded.type,"
    " data = excluded.data",
    "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2",
    "SELECT 1 FROM registry_keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM registry_values WHERE key = ?1",
    "DELETE FROM registry_keys WHERE id = ?1",
};

/* Whether the file's header promises more pages than the file holds. */
bool truncated_database(const std::string &file, std::string *why) {
  // A file that can't be read here, such as one not made yet, counts as not truncated; opening it
  // then creates it or reports the error.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(in.tellg());
  // SQLite takes an empty file as a new database.
  if (size == 0) return false;
  unsigned char header[100] = {};
  in.seekg(0);
  in.read(reinterpret_cast<char *>(header), sizeof header);
  // The 16 bytes compared include the NUL that ends the literal, which is part of SQLite's header.
  if (size < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    *why = "it is not a database";
    return true;
  }
  // Header numbers are big-endian: bytes 0x10 0x00 give 4096. The size 65536 does not fit two
  // bytes and is written as 1.
  uint64_t page_size = (uint64_t{header[16]} << 8) | header[17];
  if (page_size == 1) page_size = 65536;
  const uint64_t pages = (uint64_t{header[28]} << 24) | (uint64_t{header[29]} << 16) |
                         (uint64_t{header[30]} << 8) | header[31];
  // The page count holds only when the change counter at 24 equals the copy at 92; a writer that
  // does not maintain the count leaves them different, and then the size is not judged.
  const bool counted = std::memcmp(header + 24, header + 92, 4) == 0;
  // With 10 pages of 4096 bytes the file needs 40960 bytes: 36864 is refused, while a longer file
  // passes.
  if (counted && pages != 0 && page_size != 0 && size < pages * page_size) {
    *why = "the file is truncated";
    return true;
  }
  return false;
}

}  // namespace

/* One connection and its statements. */
class host_registry::database {
 public:
  // Statements go before the connection, since sqlite3_close refuses one that still has them.
  // Finalizing null does nothing, so an open that stopped halfway is cleaned up here too.
  ~database() {
    for (sqlite3_stmt *s : statements_) sqlite3_finalize(s);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  /* Opens file; false with why on a failure. */
  bool open(const std::string &file, std::string *why) {
    // SQLite normally hands back a connection even when opening fails, so db_ can still give the
    // message and is closed by the destructor.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      return failed(why);
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    // Runs before the transaction below because the journal mode can't change inside one. With
    // WAL, readers go on while another connection writes.
    if (!exec_waiting("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) return failed(why);
    // Holding the write lock over the schema makes two processes that open a new file at once set
    // it up one after the other.
    if (!exec_waiting("BEGIN IMMEDIATE")) return failed(why);
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      // The message is read before the ROLLBACK, which would replace it.
      failed(why);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(why);
    // Preparing has to follow the schema, because SQLite checks the table names at this point.
    for (int i = 0; i < st_count; ++i)
      if (sqlite3_prepare_v3(db_, statement_text[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                             nullptr) != SQLITE_OK)
        return failed(why);
    return true;
  }

  /* A statement reset and cleared, ready for its parameters. */
  sqlite3_stmt *get(statement_id id) {
    // There is one statement per id, so asking for the same id again ends its earlier use; column
    // results must be copied out before that. Clearing the bindings keeps a former call's
    // parameters from leaking into this one.
    sqlite3_stmt *s = statements_[id];
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
  }

  std::string message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }
  sqlite3 *handle() { return db_; }

 private:
  /* Runs sql, waiting out another connection that holds the file (which
   * switching to WAL does not leave to the busy handler) up to the busy
   * timeout. */
  bool exec_waiting(const char *sql) {
    // waited adds up the sleeps: with a limit of 5000 and steps of 10 there are up to 501 tries
    // and 500 sleeps between them.
    for (int waited = 0;; waited += 10) {
      int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) return true;
      // The low byte is the primary result code, so the extended forms of busy and locked are
      // waited for as well. Other errors end the loop at once.
      if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return false;
      if (waited >= busy_timeout_ms) return false;
      sqlite3_sleep(10);
    }
  }

  bool failed(std::string *why) {
    *why = message();
    return false;
  }

  sqlite3 *db_ = nullptr;
  sqlite3_stmt *statements_[st_count] = {};
};

namespace {

void bind_text(sqlite3_stmt *s, int index, std::string_view text) {
  // An empty view may hold a null pointer, which SQLite would bind as NULL: the NOT NULL columns
  // refuse it and no comparison with = matches it. SQLITE_TRANSIENT makes SQLite copy the text, so
  // callers may pass a temporary such as fold(name).
  sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

/* A name as a message shows it: its first 64 bytes, then "...", and a
 * NUL as \0. */
std::string shown_name(std::string_view name) {
  // Counts bytes of the name, not of the result: a 70-byte name gives 64 bytes and the dots, 67 in
  // all, and each NUL among the 64 adds one more.
  constexpr size_t shown = 64;
  std::string out;
  for (char c : name.substr(0, shown)) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  if (name.size() > shown) out += "...";
  return out;
}

/* Resets every statement of the connection, so that none holds a read
 * snapshot beyond its call. */
void reset_statements(sqlite3 *db) {
  for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s != nullptr; s = sqlite3_next_stmt(db, s))
    sqlite3_reset(s);
}

std::string column_text(sqlite3_stmt *s, int column) {
  // The explicit length keeps NUL bytes inside the data. SQLite returns a null pointer for a
  // zero-length blob, which becomes an empty string.
  const void *bytes = sqlite3_column_blob(s, column);
  int length = sqlite3_column_bytes(s, column);
  return bytes ? std::string(static_cast<const char *>(bytes), static_cast<size_t>(length))
               : std::string();
}

/* A transaction over one call: rolled back unless committed. */
class call_transaction {
 public:
  call_transaction(sqlite3 *db, sqlite3_stmt *begin, sqlite3_stmt *commit, sqlite3_stmt *rollback)
      : db_(db), commit_(commit), rollback_(rollback) {
    // If BEGIN fails, as when the lock is held past the busy timeout, ok_ stays false and the
    // destructor has nothing to roll back.
    sqlite3_reset(begin);
    ok_ = sqlite3_step(begin) == SQLITE_DONE;
    sqlite3_reset(begin);
  }
  ~call_transaction() {
    reset_statements(db_);
    if (ok_ && !done_) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
  }
  call_transaction(const call_transaction &) = delete;
  call_transaction &operator=(const call_transaction &) = delete;
  bool ok() const { return ok_; }
  bool commit() {
    // A SELECT not stepped to its end would hold its snapshot past the COMMIT. The reset makes
    // column pointers invalid, so results must be copied before commit() is called.
    reset_statements(db_);
    // A failed COMMIT leaves done_ false, and the destructor then rolls back.
    done_ = sqlite3_step(commit_) == SQLITE_DONE;
    sqlite3_reset(commit_);
    return done_;
  }

 private:
  sqlite3 *db_;
  sqlite3_stmt *commit_, *rollback_;
  bool ok_ = false, done_ = false;
};

}  // namespace

// XDG_STATE_HOME counts only as an absolute path: /var/state gives /var/state/vekhost. Otherwise
// HOME is used, and with that unset or empty the folder lies below the working directory.
std::string default_registry_folder() {
  const char *state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vekhost";
  const char *home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/state/vekhost";
}

// Touches no file; that waits for ready(). file_ is built from folder_, so folder_ has to be
// declared before it in the class.
host_registry::host_registry(std::string folder, const std::array<uint8_t, 256> &fold)
    : folder_(std::move(folder)), file_(folder_ + "/registry.db"), fold_(fold) {
  // resolve() picks these by position: top, system root, user root. The top handle starts at the
  // user's root, so keys created and values set through it land in the user tree.
  roots_[0] = {user_root_id, tree_user, "", {}};
  roots_[1] = {system_root_id, tree_system, "", {}};
  roots_[2] = {user_root_id, tree_user, "", {}};
}

// Defined here because the class database is complete only in this file, and destroying db_ needs
// it complete.
host_registry::~host_registry() = default;

// Replaces the former inserts and hands the status back, so a caller can fail and return in one
// step.
vek::status_t host_registry::fail(vek::status_t status, std::vector<std::string> inserts) {
  inserts_ = std::move(inserts);
  return status;
}

vek::status_t host_registry::ready() {
  // Drops the inserts of the previous call, so that they aren't taken for this one's.
  inserts_.clear();
  if (db_ != nullptr) return vek::status_ok;
  // A failed open is remembered and not tried again: later calls on this object get the same
  // status and inserts.
  if (open_status_ != vek::status_ok) return fail(open_status_, open_inserts_);
  std::string why;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    why = "the folder " + folder_ + " cannot be made: " + ec.message();
  } else if (!truncated_database(file_, &why)) {
    // db_ is set only once open() has succeeded, so a non-null db_ means that the schema is there
    // and every statement is prepared.
    auto db = std::make_unique<database>();
    if (db->open(file_, &why)) {
      db_ = std::move(db);
      return vek::status_ok;
    }
  }
  open_status_ = status_registry_file;
  open_inserts_ = {file_, why};
  return fail(open_status_, open_inserts_);
}

std::string host_registry::fold(std::string_view text) const {
  // Folds byte for byte, so the length stays the same. The cast to uint8_t matters where char is
  // signed: a byte from 0x80 up would give a negative index.
  std::string out(text);
  for (char &c : out) c = static_cast<char>(fold_[static_cast<uint8_t>(c)]);
  return out;
}

vek::status_t host_registry::check_path(std::string_view path, bool allow_empty) {
  auto refuse = [&](const char *why) {
    return fail(status_registry_bad_name, {shown_name(path), why});
  };
  if (path.find('\0') != std::string_view::npos) return refuse("it holds a NUL byte");
  if (path.empty()) return allow_empty ? vek::status_ok : refuse("it is empty");
  // For a\b the levels are at 0 and 2, each of length 1. A backslash at the start, at the end or
  // next to another one gives a level of length 0, which is refused.
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    size_t length = (end == std::string_view::npos ? path.size() : end) - start;
    if (length == 0) return refuse("it has an empty level");
    if (length > registry_level_limit) return refuse("a level is longer than 255 bytes");
    if (end == std::string_view::npos) return vek::status_ok;
    start = end + 1;
  }
}

uint32_t host_registry::issue(open_handle key) {
  uint32_t handle = next_handle_++;
  // resolve() answers this fixed number from roots_ before it looks in handles_, so a key issued
  // under it could not be reached.
  if (handle == registry_user_root) handle = next_handle_++;
  handles_.emplace(handle, std::move(key));
  return handle;
}

/* The key behind a handle, checked to exist still. */
vek::status_t host_registry::resolve(uint32_t handle, open_handle *out, open_handle **entry) {
  // Gives the key in two ways: out is a copy without cached listings, to walk on from, and entry
  // points at the stored key itself, so that a listing made through it stays with the handle.
  open_handle *key = nullptr;
  if (handle == registry_top) key = &roots_[0];
  else if (handle == registry_system_root) key = &roots_[1];
  else if (handle == registry_user_root) key = &roots_[2];
  else if (auto it = handles_.find(handle); it != handles_.end()) key = &it->second;
  if (key == nullptr) return fail(status_registry_handle_not_open, {std::to_string(handle)});
  // The row is looked up on every call because another handle or another process may have deleted
  // the key since. No row means deleted, which gets its own status, apart from a handle that was
  // never issued or is closed.
  sqlite3_stmt *s = db_->get(st_key_stamp);
  sqlite3_bind_int64(s, 1, key->id);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return fail(status_registry_key_deleted, {std::to_string(handle)});
  if (rc != SQLITE_ROW) return fail(status_registry_file, {file_, db_->message()});
  if (out != nullptr) *out = {key->id, key->tree, key->path, {}};
  if (entry != nullptr) *entry = key;
  return vek::status_ok;
}

// Turns a handle's key into the keys to read, the user's first, each with its current stamp. The
// overlay and user-if-available views look the same path up in both trees; the plain view takes
// the handle's key by id. If a\b exists in both trees, an overlay gives two entries and
// user-if-available only the user's. Overlay wins if both bits are set.
std::vector<host_registry::key_ref> host_registry::view_of(const open_handle &key, int32_t option) {
  auto at = [&](int tree) -> std::optional<key_ref> {
    sqlite3_stmt *s = db_->get(st_key_by_path);
    sqlite3_bind_int(s, 1, tree);
    bind_text(s, 2, key.path);
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return key_ref{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
  };
  std::vector<key_ref> view;
  if (option & registry_view_overlay) {
    if (auto user = at(tree_user)) view.push_back(*user);
    if (auto system = at(tree_system)) view.push_back(*system);
  } else if (option & registry_view_user_if_available) {
    if (auto user = at(tree_user)) view.push_back(*user);
    else if (auto system = at(tree_system)) view.push_back(*system);
  } else {
    sqlite3_stmt *s = db_->get(st_key_stamp);
    sqlite3_bind_int64(s, 1, key.id);
    if (sqlite3_step(s) == SQLITE_ROW) view.push_back({key.id, sqlite3_column_int64(s, 0)});
  }
  return view;
}

/* The sorted listing of a view, made again only when a key behind it
 * changed. */
vek::status_t host_registry::listing_of(open_handle &key, int32_t option, const listing **out) {
  // Reduces the option to the three cases view_of tells apart, in the same order, so that other
  // bits make no cache slots of their own.
  const int32_t view_kind = (option & registry_view_overlay)            ? registry_view_overlay
                            : (option & registry_view_user_if_available) ? registry_view_user_if_available
                                                                          : 0;
  std::vector<key_ref> view = view_of(key, view_kind);
  listing &l = key.listings[view_kind];
  // A key_ref carries id and stamp, so a stamp going from 4 to 5 makes the views differ and the
  // listing is built again. The stamps come from the file, so writes by other processes are
  // noticed too.
  if (l.valid && l.view == view) {
    *out = &l;
    return vek::status_ok;
  }
  /* The user's key comes first in a view, so a stable sort and keeping
   * the first of equal names lets its entries win. */
  std::vector<std::string> subkeys;
  // Each value keeps the id of the key it came from, so value_at can read it from the right tree.
  std::vector<listed_value> values;
  registry_counts counts;
  for (const key_ref &k : view) {
    sqlite3_stmt *s = db_->get(st_subkeys);
    sqlite3_bind_int64(s, 1, k.id);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) subkeys.push_back(column_text(s, 0));
    if (rc != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
    s = db_->get(st_values);
    sqlite3_bind_int64(s, 1, k.id);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      values.push_back({column_text(s, 0), k.id});
      // Taken over the values of all keys in the view, before equal names are dropped. The 64-bit
      // length is capped to fit the count.
      counts.longest_data = std::max(counts.longest_data, static_cast<uint32_t>(std::min<int64_t>(
                                                              sqlite3_column_int64(s, 1), UINT32_MAX)));
    }
    if (rc != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  }
  // Subkeys are compared folded but listed as they were spelled.
  auto folded_less = [this](const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [this](char x, char y) {
      return fold_[static_cast<uint8_t>(x)] < fold_[static_cast<uint8_t>(y)];
    });
  };
  auto folded_equal = [&](const std::string &a, const std::string &b) {
    return !folded_less(a, b) && !folded_less(b, a);
  };
  // Equal names can only come from two keys, as UNIQUE(tree, path) rules them out below one
  // parent; a single key needs neither the stable sort nor the erase. If the table folds case, a
  // user's Abc hides the system's ABC.
  if (view.size() > 1) {
    std::stable_sort(subkeys.begin(), subkeys.end(), folded_less);
    subkeys.erase(std::unique(subkeys.begin(), subkeys.end(), folded_equal), subkeys.end());
  } else {
    std::sort(subkeys.begin(), subkeys.end(), folded_less);
  }
  // These names come folded from the file, so a plain comparison does.
  auto value_less = [](const listed_value &a, const listed_value &b) { return a.folded < b.folded; };
  std::stable_sort(values.begin(), values.end(), value_less);
  values.erase(std::unique(values.begin(), values.end(),
                           [](const listed_value &a, const listed_value &b) { return a.folded == b.folded; }),
               values.end());
  // Counted after the duplicates are gone, so the counts match the indexes that subkey_at and
  // value_at accept.
  counts.subkeys = static_cast<uint32_t>(subkeys.size());
  counts.values = static_cast<uint32_t>(values.size());
  for (const std::string &n : subkeys)
    counts.longest_subkey = std::max(counts.longest_subkey, static_cast<uint32_t>(n.size()));
  // The folded name serves for the length, since folding does not change it.
  for (const listed_value &v : values)
    counts.longest_value_name = std::max(counts.longest_value_name, static_cast<uint32_t>(v.folded.size()));
  // The cached listing is replaced only here, after every query worked; a failure above leaves the
  // old one whole.
  l.valid = true;
  l.view = std::move(view);
  l.subkeys = std::move(subkeys);
  l.values = std::move(values);
  l.counts = counts;
  *out = &l;
  return vek::status_ok;
}

/* The key name below parent (made level by level when create is set). */
vek::status_t host_registry::listing_of_handle(uint32_t handle, int32_t option,
                                               const listing **out) {
  open_handle *key = nullptr;
  // Asks for the stored entry, not a copy, or the listing would be lost at the end of the call.
  // Failure statuses are negative.
  if (vek::status_t s = resolve(handle, nullptr, &key); s < 0) return s;
  return listing_of(*key, option, out);
}

vek::status_t host_registry::find_key(const open_handle &parent, std::string_view name,
                                 open_handle *out, bool create, bool *created) {
  open_handle key = parent;
  // The cached listings belong to the parent and would be wrong for the key found.
  key.listings.clear();
  bool made = false;
  size_t start = 0;
  // For a\b, of size 3, start goes 0, 2, 4 and the loop ends after two levels. The name must have
  // passed check_path, since an empty one would still run once with an empty level.
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view level = name.substr(start, end - start);
    // A root's path is empty, so a first level gets no leading backslash: a below the root is a,
    // then b below that is a\b. key.path is already folded, so only the new level needs folding.
    std::string path = key.path.empty() ? fold(level) : key.path + "\\" + fold(level);
    sqlite3_stmt *s = db_->get(st_key_by_path);
    sqlite3_bind_int(s, 1, key.tree);
    bind_text(s, 2, path);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      key.id = sqlite3_column_int64(s, 0);
    } else if (rc != SQLITE_DONE) {
      return fail(status_registry_file, {file_, db_->message()});
    } else if (!create) {
      return fail(status_registry_key_not_found, {std::string(name)});
    } else {
      s = db_->get(st_insert_key);
      sqlite3_bind_int(s, 1, key.tree);
      bind_text(s, 2, path);
      // key.id is still the parent's id here; the level keeps its given spelling in name.
      sqlite3_bind_int64(s, 3, key.id);
      bind_text(s, 4, level);
      if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
      const int64_t parent_id = key.id;
      // Read right after the insert, before another insert could change it. The parent's id was
      // saved above because this overwrites it.
      key.id = sqlite3_last_insert_rowid(db_->handle());
      // The parent gained a subkey, so its cached listings must be built again.
      s = db_->get(st_bump);
      sqlite3_bind_int64(s, 1, parent_id);
      if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
      made = true;
    }
    key.path = std::move(path);
    start = end + 1;
  }
  // True if any level was made, not just the last one.
  if (created) *created = made;
  *out = std::move(key);
  return vek::status_ok;
}

// These macros return from the method that uses them, and the transaction one declares txn in its
// scope. They are several statements, so they can't be the body of an unbraced if.
#define HK_REGISTRY_READY()                          \
  if (vek::status_t ready_status = ready(); ready_status < 0) return ready_status

// On an early return the status and message are built before txn is destroyed, so the rollback
// can't replace SQLite's message.
#define HK_REGISTRY_BEGIN(write)                                                              \
  call_transaction txn(db_->handle(), db_->get((write) ? st_begin_write : st_begin), db_->get(st_commit),    \
                       db_->get(st_rollback));                                                \
  if (!txn.ok()) return fail(status_registry_file, {file_, db_->message()})

#define HK_REGISTRY_COMMIT() \
  if (!txn.commit()) return fail(status_registry_file, {file_, db_->message()})

vek::status_t host_registry::open_key(uint32_t parent, std::string_view name, uint32_t *handle) {
  HK_REGISTRY_READY();
  if (vek::status_t s = check_path(name, false); s < 0) return s;
  // A read transaction makes all lookups of the call see one state of the file.
  HK_REGISTRY_BEGIN(false);
  open_handle base;
  if (vek::status_t s = resolve(parent, &base, nullptr); s < 0) return s;
  open_handle key;
  vek::status_t s = find_key(base, name, &key, false, nullptr);
  // Only the top handle falls back to the system tree, and only when the user tree lacks the key;
  // a file error is returned as it is.
  if (s == status_registry_key_not_found && parent == registry_top)
    s = find_key(roots_[1], name, &key, false, nullptr);
  if (s < 0) return s;
  // The handle is issued after the commit, so a failed one leaves no handle behind.
  HK_REGISTRY_COMMIT();
  *handle = issue(std::move(key));
  return vek::status_ok;
}

vek::status_t host_registry::create_key(uint32_t parent, std::string_view name, uint32_t *handle,
                                   bool *created) {
  HK_REGISTRY_READY();
  if (vek::status_t s = check_path(name, false); s < 0) return s;
  HK_REGISTRY_BEGIN(true);
  open_handle base;
  if (vek::status_t s = resolve(parent, &base, nullptr); s < 0) return s;
  open_handle key;
  // Levels made before a failure are undone together with the rest when txn goes.
  if (vek::status_t s = find_key(base, name, &key, true, created); s < 0) return s;
  HK_REGISTRY_COMMIT();
  *handle = issue(std::move(key));
  return vek::status_ok;
}

vek::status_t host_registry::close_key(uint32_t handle) {
  inserts_.clear();
  // The fixed handles are never in handles_, and closing them succeeds without effect. Nothing
  // here needs the database, so ready() isn't called.
  if (handle == registry_top || handle == registry_system_root || handle == registry_user_root)
    return vek::status_ok;
  if (handles_.erase(handle) == 0)
    return fail(status_registry_handle_not_open, {std::to_string(handle)});
  return vek::status_ok;
}

vek::status_t host_registry::query_key(uint32_t handle, int32_t option, registry_counts *counts) {
  HK_REGISTRY_READY();
  HK_REGISTRY_BEGIN(false);
  const listing *l = nullptr;
  if (vek::status_t s = listing_of_handle(handle, option, &l); s < 0) return s;
  HK_REGISTRY_COMMIT();
  *counts = l->counts;
  return vek::status_ok;
}

vek::status_t host_registry::subkey_at(uint32_t handle, uint32_t index, int32_t option,
                                  std::string *name) {
  HK_REGISTRY_READY();
  HK_REGISTRY_BEGIN(false);
  const listing *l = nullptr;
  if (vek::status_t s = listing_of_handle(handle, option, &l); s < 0) return s;
  HK_REGISTRY_COMMIT();
  // The normal end of a walk over indexes from 0, so no inserts are set. Indexes refer to the
  // sorted listing as it is at this call: deleting the subkey at 0 moves the one at 1 to 0.
  if (index >= l->subkeys.size()) return status_registry_no_more_subkeys;
  *name = l->subkeys[index];
  return vek::status_ok;
}

vek::status_t host_registry::value_at(uint32_t handle, uint32_t index, int32_t option,
                                 registry_value *value) {
  HK_REGISTRY_READY();
  HK_REGISTRY_BEGIN(false);
  const listing *l = nullptr;
  if (vek::status_t s = listing_of_handle(handle, option, &l); s < 0) return s;
  // Returning without a commit is fine for a read: the rollback has nothing to undo.
  if (index >= l->values.size()) return status_registry_no_more_values;
  const listed_value &v = l->values[index];
  sqlite3_stmt *s = db_->get(st_value);
  sqlite3_bind_int64(s, 1, v.key);
  bind_text(s, 2, v.folded);
  // The listing was checked in this same transaction, so the row must exist, and a missing one
  // counts as a file error.
  if (sqlite3_step(s) != SQLITE_ROW) return fail(status_registry_file, {file_, db_->message()});
  value->name = column_text(s, 0);
  value->type = sqlite3_column_int(s, 1);
  value->data = column_text(s, 2);
  HK_REGISTRY_COMMIT();
  return vek::status_ok;
}

vek::status_t host_registry::get_value(uint32_t handle, std::string_view name, int32_t option,
                                  registry_value *value) {
  HK_REGISTRY_READY();
  // Only NUL is refused; an empty name and one with backslashes are looked up as they stand.
  if (name.find('\0') != std::string_view::npos)
    return fail(status_registry_bad_name, {shown_name(name), "it holds a NUL byte"});
  HK_REGISTRY_BEGIN(false);
  open_handle *key = nullptr;
  if (vek::status_t s = resolve(handle, nullptr, &key); s < 0) return s;
  const std::string folded = fold(name);
  // The first key that has the value wins, so in an overlay the user's value hides the system's.
  for (const key_ref &k : view_of(*key, option)) {
    sqlite3_stmt *s = db_->get(st_value);
    sqlite3_bind_int64(s, 1, k.id);
    bind_text(s, 2, folded);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) return fail(status_registry_file, {file_, db_->message()});
    value->name = column_text(s, 0);
    value->type = sqlite3_column_int(s, 1);
    value->data = column_text(s, 2);
    HK_REGISTRY_COMMIT();
    return vek::status_ok;
  }
  return fail(status_registry_value_not_found, {std::string(name)});
}

vek::status_t host_registry::set_value(uint32_t handle, std::string_view name, int32_t type,
                                  std::string_view data) {
  HK_REGISTRY_READY();
  if (name.find('\0') != std::string_view::npos)
    return fail(status_registry_bad_name, {shown_name(name), "it holds a NUL byte"});
  // 0 means that any length will do. A registry_long given 8 bytes fails with the type, 8 and 4 as
  // inserts.
  size_t size = 0;
  switch (type) {
    case registry_double: size = 8; break;
    case registry_long:
    case registry_ulong: size = 4; break;
    case registry_string:
    case registry_binary: break;
    default: return fail(status_registry_bad_type, {std::to_string(type)});
  }
  if (size != 0 && data.size() != size)
    return fail(status_registry_bad_length,
                {std::to_string(type), std::to_string(data.size()), std::to_string(size)});
  // The arguments are checked before this, so a bad call never takes the write lock.
  HK_REGISTRY_BEGIN(true);
  open_handle *key = nullptr;
  if (vek::status_t s = resolve(handle, nullptr, &key); s < 0) return s;
  sqlite3_stmt *s = db_->get(st_upsert_value);
  sqlite3_bind_int64(s, 1, key->id);
  bind_text(s, 2, fold(name));
  bind_text(s, 3, name);
  sqlite3_bind_int(s, 4, type);
  // SQLITE_STATIC saves a copy; data lives until the step below is done. Empty data is bound as ""
  // because a null pointer would store NULL, which the column refuses.
  sqlite3_bind_blob64(s, 5, data.empty() ? "" : data.data(), data.size(), SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  // Done in the same transaction as the value, so no reader sees the new value with the old stamp.
  s = db_->get(st_bump);
  sqlite3_bind_int64(s, 1, key->id);
  if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  HK_REGISTRY_COMMIT();
  return vek::status_ok;
}

vek::status_t host_registry::delete_key(uint32_t handle, std::string_view name) {
  HK_REGISTRY_READY();
  if (name.empty()) return fail(status_registry_delete_unnamed, {});
  if (vek::status_t s = check_path(name, false); s < 0) return s;
  HK_REGISTRY_BEGIN(true);
  open_handle base;
  if (vek::status_t s = resolve(handle, &base, nullptr); s < 0) return s;
  open_handle key;
  if (vek::status_t s = find_key(base, name, &key, false, nullptr); s < 0) return s;
  // A key with subkeys is refused, since its rows below would be left without a parent.
  sqlite3_stmt *s = db_->get(st_has_subkeys);
  sqlite3_bind_int64(s, 1, key.id);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return fail(status_registry_has_subkeys, {std::string(name)});
  if (rc != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  /* The parent loses a subkey. */
  const size_t cut = key.path.rfind('\\');
  // The name may span several levels, so the parent is found from the path and not from the
  // handle: a\b\c gives a\b, and a alone gives the empty path of the root.
  const std::string parent_path = cut == std::string::npos ? "" : key.path.substr(0, cut);
  s = db_->get(st_key_by_path);
  sqlite3_bind_int(s, 1, key.tree);
  bind_text(s, 2, parent_path);
  const int64_t parent_id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  // The schema has no cascade, so the values are deleted explicitly. Bumping the parent makes its
  // listings drop the key; handles still open on it get the key-deleted status from resolve().
  for (statement_id id : {st_delete_values_of, st_delete_key, st_bump}) {
    s = db_->get(id);
    sqlite3_bind_int64(s, 1, id == st_bump ? parent_id : key.id);
    if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  }
  HK_REGISTRY_COMMIT();
  return vek::status_ok;
}

vek::status_t host_registry::delete_value(uint32_t handle, std::string_view name) {
  HK_REGISTRY_READY();
  std::string_view key_path, value_name = name;
  if (handle == registry_top) {
    const size_t cut = name.rfind('\\');
    if (cut != std::string_view::npos) {
      key_path = name.substr(0, cut);
      value_name = name.substr(cut + 1);
      if (vek::status_t s = check_path(key_path, false); s < 0) return s;
    }
  }
  if (value_name.find('\0') != std::string_view::npos)
    return fail(status_registry_bad_name, {shown_name(name), "it holds a NUL byte"});
  HK_REGISTRY_BEGIN(true);
  open_handle key;
  if (vek::status_t s = resolve(handle, &key, nullptr); s < 0) return s;
  // The walk starts from a copy, because key is also where the result goes. There is no fallback
  // to the system tree here, unlike in open_key.
  if (!key_path.empty())
    if (vek::status_t s = find_key(open_handle(key), key_path, &key, false, nullptr); s < 0) return s;
  sqlite3_stmt *s = db_->get(st_delete_value);
  sqlite3_bind_int64(s, 1, key.id);
  bind_text(s, 2, fold(value_name));
  if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  // Deleting no row is no error to SQLite, so the count tells whether the value existed. It must
  // be read before the bump, whose UPDATE would replace it.
  if (sqlite3_changes(db_->handle()) == 0)
    return fail(status_registry_value_not_found, {std::string(name)});
  s = db_->get(st_bump);
  sqlite3_bind_int64(s, 1, key.id);
  if (sqlite3_step(s) != SQLITE_DONE) return fail(status_registry_file, {file_, db_->message()});
  HK_REGISTRY_COMMIT();
  return vek::status_ok;
}

}  // namespace hk
