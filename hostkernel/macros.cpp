#include "hostkernel/macros.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "hostkernel/session.h"

namespace hk {

namespace {

bool name_start(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool name_char(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9'); }

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

/* A decimal number filling the whole text (no hexadecimal, no inf/nan). */
bool parse_decimal(std::string_view s, double *value) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  std::string copy(s);
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  *value = v;
  return true;
}

}  // namespace

double macro_missing_value() { return std::bit_cast<double>(uint64_t{0xFFFFD10000000000u}); }

std::string macro_number_text(double value) {
  if (std::isnan(value)) return ".";
  if (std::isinf(value)) return value > 0 ? "I" : "M";
  if (value == 0) return "0";
  char text[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

/* Kept with the session's object states, so each session has a table of
 * its own that ends with it. */
macro_table &macro_table::session_table() {
  static const char key = 0;
  object_states &states = session::current().states();
  void *slot = const_cast<char *>(&key);
  if (auto table = states.shared<macro_table>(slot)) return *table;
  return *states.attach(slot, std::make_shared<macro_table>());
}

bool macro_table::valid_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  if (!name_start(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!name_char(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string macro_table::key_of(std::string_view name) {
  std::string key(name);
  for (char &c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

int32_t macro_table::store(std::string_view name, variable value) {
  if (!valid_name(name)) return macro_set_bad_name;
  try {
    std::lock_guard guard(data_mutex_);
    std::string key = key_of(name);
    auto it = variables_.find(key);
    if (it != variables_.end()) {
      if (it->second.read_only) return macro_set_read_only;
      it->second = std::move(value);
    } else {
      variables_.emplace(std::move(key), std::move(value));
    }
  } catch (const std::bad_alloc &) {
    return macro_no_memory;
  }
  return macro_ok;
}

int32_t macro_table::set_number(std::string_view name, double value) {
  variable v;
  v.is_number = true;
  v.number = value;
  return store(name, std::move(v));
}

int32_t macro_table::set_text(std::string_view name, std::string_view text) {
  try {
    variable v;
    v.text.assign(text);
    return store(name, std::move(v));
  } catch (const std::bad_alloc &) {
    return macro_no_memory;
  }
}

int32_t macro_table::define_read_only(std::string_view name, std::string_view text) {
  if (!valid_name(name)) return macro_set_bad_name;
  std::lock_guard guard(data_mutex_);
  variable &v = variables_[key_of(name)];
  v = variable{};
  v.text.assign(text);
  v.read_only = true;
  return macro_ok;
}

int32_t macro_table::get_number(std::string_view name, double *value) const {
  if (!valid_name(name)) return macro_get_bad_name;
  std::lock_guard guard(data_mutex_);
  auto it = variables_.find(key_of(name));
  if (it == variables_.end()) return macro_get_not_found;
  const variable &v = it->second;
  if (v.is_number) {
    *value = v.number;
  } else {
    std::string_view text = trim(v.text);
    double parsed = 0;
    if (text == ".")
      *value = macro_missing_value();
    else if (parse_decimal(text, &parsed))
      *value = parsed;
    else
      *value = std::bit_cast<double>(uint64_t{0x7FF8000000000000u});
  }
  return macro_ok;
}

int32_t macro_table::get_text(std::string_view name, std::string *text) const {
  if (!valid_name(name)) return macro_get_bad_name;
  try {
    std::lock_guard guard(data_mutex_);
    auto it = variables_.find(key_of(name));
    if (it == variables_.end()) return macro_get_not_found;
    *text = it->second.is_number ? macro_number_text(it->second.number) : it->second.text;
  } catch (const std::bad_alloc &) {
    return macro_no_memory;
  }
  return macro_ok;
}

bool macro_table::erase(std::string_view name) {
  std::lock_guard guard(data_mutex_);
  return variables_.erase(key_of(name)) > 0;
}

bool macro_table::exists(std::string_view name) const {
  std::lock_guard guard(data_mutex_);
  return variables_.count(key_of(name)) > 0;
}

size_t macro_table::size() const {
  std::lock_guard guard(data_mutex_);
  return variables_.size();
}

void macro_table::clear() {
  std::lock_guard guard(data_mutex_);
  variables_.clear();
}

void macro_table::lock() {
  std::unique_lock guard(lock_mutex_);
  const auto self = std::this_thread::get_id();
  if (depth_ > 0 && holder_ == self) {
    ++depth_;
    return;
  }
  lock_free_.wait(guard, [this] { return depth_ == 0; });
  holder_ = self;
  depth_ = 1;
}

bool macro_table::unlock() {
  std::unique_lock guard(lock_mutex_);
  if (depth_ == 0 || holder_ != std::this_thread::get_id()) return false;
  if (--depth_ == 0) {
    holder_ = {};
    guard.unlock();
    lock_free_.notify_one();
  }
  return true;
}

bool macro_table::held_by_caller() const {
  std::lock_guard guard(lock_mutex_);
  return depth_ > 0 && holder_ == std::this_thread::get_id();
}

}  // namespace hk
