/*
 * Macro variable services: the session's symbol table, its lock, and the
 * values of its variables (hostkernel/macros.h).
 */
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "hostkernel/macros.h"
#include "hostkernel/service.h"

namespace hk {

namespace {

/* An unlock by a task that does not hold the lock. */
constexpr vek::status_t status_not_locked = vek::status_code(0x8000A110u);

macro_table *table_of(void *table) {
  return table ? static_cast<macro_table *>(table) : &macro_table::session_table();
}

std::string_view name_of(const char *name, int32_t length) {
  if (name == nullptr || length <= 0) return {};
  return {name, static_cast<size_t>(length)};
}

}  // namespace

void *host_symtab_get(void) { return &macro_table::session_table(); }
HK_SERVICE(host_symtab_get);

vek::status_t host_symtab_lock(void *table, int32_t operation) {
  macro_table *t = table_of(table);
  if (operation == 0) {
    t->lock();
    return vek::status_ok;
  }
  return t->unlock() ? vek::status_ok : status_not_locked;
}
HK_SERVICE(host_symtab_lock);

void host_symtab_free_text(void *table, char *text) { delete[] text; }
HK_SERVICE(host_symtab_free_text);

int32_t host_macro_get_number(void *table, const char *name, int32_t length, double *value,
                              int32_t mode, void *scratch) {
  double number = 0;
  int32_t result = table_of(table)->get_number(name_of(name, length), &number);
  if (result == macro_ok && value) *value = number;
  return result;
}
HK_SERVICE(host_macro_get_number);

int32_t host_macro_get_text(void *table, const char *name, int32_t length, char **text,
                            int32_t *text_length, int32_t mode, void *scratch) {
  std::string value;
  int32_t result = table_of(table)->get_text(name_of(name, length), &value);
  if (result != macro_ok) return result;
  if (value.size() > 0x7FFFFFFE) return -5;
  char *copy = new (std::nothrow) char[value.size() + 1];
  if (copy == nullptr) return macro_no_memory;
  std::memcpy(copy, value.data(), value.size());
  copy[value.size()] = '\0';
  if (text)
    *text = copy;
  else
    delete[] copy;
  if (text_length) *text_length = static_cast<int32_t>(value.size());
  return macro_ok;
}
HK_SERVICE(host_macro_get_text);

int32_t host_macro_set_number(void *table, const char *name, int32_t length, double value,
                              int32_t mode, void *scratch) {
  return table_of(table)->set_number(name_of(name, length), value);
}
HK_SERVICE(host_macro_set_number);

int32_t host_macro_set_text(void *table, const char *name, int32_t length, const char *text,
                            int32_t text_length, int32_t mode, void *scratch) {
  if (text_length < 0 || (text == nullptr && text_length > 0)) return -5;
  std::string_view value = text ? std::string_view(text, static_cast<size_t>(text_length))
                                : std::string_view();
  return table_of(table)->set_text(name_of(name, length), value);
}
HK_SERVICE(host_macro_set_text);

}  // namespace hk
