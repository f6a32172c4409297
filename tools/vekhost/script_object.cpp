/*
 * Drives one script object through the kernel: it is created under a class name, told to run a
 * script, and terminated when its owner goes away. A run is turned into a single list of attribute
 * items, the script name first and the options last, and handed over in one method call.
 * Everything is checked while the list is built, so a refused name or option returns before the
 * object is called.
 */
#include "tools/vekhost/script_object.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/messages.h"
#include "hostkernel/names.h"

namespace vekhost {

namespace {

/* A plain decimal number: digits with an optional sign, point and exponent. */
bool reads_as_decimal(const std::string &text, double *value) {
  // The character check keeps out forms that strtod would take but an option should keep as text,
  // such as "0x1F", "inf" or " 5".
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "1-2" stays text although strtod reads its 1. A value out
  // of range, such as "1e999", stays text too.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

script_object::~script_object() {
  // object_ stays null when create() was not called, and then there is nothing to terminate.
  if (object_) vek::object_term(object_);
}

vek::status_t script_object::create() {
  return hk::create_host_object(session_, "qel", class_, {}, &object_);
}

vek::status_t script_object::run(const std::string &name,
                                 const std::vector<std::pair<std::string, std::string>> &options,
                                 bool profile) {
  /* The name travels in a text item and the script object keeps it with
   * its NUL in a 16-bit capacity. */
  constexpr size_t run_name_limit = UINT16_MAX - 1;
  // Sizes travel as uint16_t, where a length of 65536 would wrap to 0, so long texts are refused
  // before the cast.
  if (name.size() > run_name_limit)
    return hk::too_long(session_.inserts(), "The script name", name.size(), run_name_limit);
  std::vector<vek::host_arg_item> items;
  // A deque does not move its elements when it grows, so the c_str() pointers already placed in
  // items stay valid until the call.
  std::deque<std::string> texts; /* stable storage for the option texts */
  items.push_back(vek::item_text(0, name.c_str(), static_cast<uint16_t>(name.size())));
  if (profile) items.push_back(vek::item_boolean(vek::attr_profile, true));
  if (!options.empty()) items.push_back(vek::item_int(vek::attr_script_options, 0));
  for (const auto &[key, value] : options) {
    if (value.size() > UINT16_MAX)
      return hk::too_long(session_.inserts(), "The value of the run option " + key, value.size(),
                          UINT16_MAX);
    int32_t id = hk::intern_name(key);
    if (id < 0) return vek::status_bad_request;
    double number = 0;
    if (reads_as_decimal(value, &number)) {
      items.push_back(vek::item_double(static_cast<uint16_t>(id), number));
    } else {
      const std::string &kept = texts.emplace_back(value);
      items.push_back(vek::item_text(static_cast<uint16_t>(id), kept.c_str(),
                                     static_cast<uint16_t>(kept.size())));
    }
  }
  return vek::kernel_call_method(object_, nullptr, vek::method_run_script,
                                 static_cast<int32_t>(items.size()), items.data());
}

}  // namespace vekhost
