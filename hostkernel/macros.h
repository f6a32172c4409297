/*
 * The macro symbol table: named macro variables, each holding a number or
 * a text, behind the one lock the modules take.
 *
 * Names are 1 to 32 characters: a letter or '_' first, then letters, digits
 * or '_'; they compare without regard to case (they are kept upper-cased).
 * A number's text is its shortest exact decimal form, and the missing value
 * (any NaN) reads as ".".  A text reads as a number when the whole of it,
 * blanks around it aside, is a decimal number; "." reads as the missing
 * value; any other text reads as a NaN, the sign that the value is text.
 *
 * The services of hostkernel/services/macro_services.cpp act on the table
 * of the current session (macro_table::session_table(), made on first use
 * and ended with the session); code submission sets variables through the
 * same table.
 */
#ifndef VEK_HOSTKERNEL_MACROS_H
#define VEK_HOSTKERNEL_MACROS_H

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace hk {

/* Results of the table's operations (the values of the macro services). */
enum macro_result : int32_t {
  macro_ok = 0,
  macro_get_not_found = -1,
  macro_get_bad_name = -2,
  macro_set_bad_name = -1,
  macro_set_read_only = -4,
  macro_no_memory = -3,
};

/* The missing numeric value: a NaN with the bits 0xFFFFD10000000000. */
double macro_missing_value();

class macro_table {
 public:
  /* The table the host services act on. */
  static macro_table &session_table();

  static bool valid_name(std::string_view name);

  int32_t set_number(std::string_view name, double value);
  int32_t set_text(std::string_view name, std::string_view text);
  /* A number, or a NaN when the value is text that is not a number. */
  int32_t get_number(std::string_view name, double *value) const;
  int32_t get_text(std::string_view name, std::string *text) const;

  /* A read-only variable refuses set_number and set_text with -4. */
  int32_t define_read_only(std::string_view name, std::string_view text);
  bool erase(std::string_view name);
  bool exists(std::string_view name) const;
  size_t size() const;
  /* Removes every variable (the lock is not touched). */
  void clear();

  /* The symbol table lock: held by one thread at a time, re-entrant for the
   * holder.  unlock by a thread that does not hold it returns false. */
  void lock();
  bool unlock();
  bool held_by_caller() const;

 private:
  struct variable {
    bool is_number = false;
    double number = 0;
    std::string text;
    bool read_only = false;
  };
  static std::string key_of(std::string_view name);
  int32_t store(std::string_view name, variable value);

  mutable std::mutex data_mutex_;
  std::map<std::string, variable> variables_;

  mutable std::mutex lock_mutex_;
  std::condition_variable lock_free_;
  std::thread::id holder_{};
  int depth_ = 0;
};

/* The text of a macro number: "." for a NaN, else its shortest exact form. */
std::string macro_number_text(double value);

}  // namespace hk

#endif
