#include "hostkernel/messages.h"

#include <cstdio>
#include <map>
#include <unordered_map>

#include "hostkernel/catalogues.h"

namespace hk {

namespace {

const std::map<std::pair<int, int>, const char *> &catalogue_index() {
  static const auto index = [] {
    std::map<std::pair<int, int>, const char *> m;
    for (const catalogue_entry &e : catalogue_entries()) m[{e.catalogue, e.number}] = e.text;
    return m;
  }();
  return index;
}

const std::unordered_map<uint32_t, const char *> &status_index() {
  static const auto index = [] {
    std::unordered_map<uint32_t, const char *> m;
    for (const status_entry &e : status_entries()) m[e.condition] = e.text;
    return m;
  }();
  return index;
}

}  // namespace

const char *catalogue_text(int catalogue, int number) {
  auto it = catalogue_index().find({catalogue, number});
  return it == catalogue_index().end() ? nullptr : it->second;
}

const char *status_base_text(vek::status_t status) {
  auto it = status_index().find(vek::status_condition(status));
  return it == status_index().end() ? nullptr : it->second;
}

std::string fill_inserts(const char *text, const std::vector<std::string> &inserts) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      size_t k = static_cast<size_t>(p[1] - '1');
      if (k < inserts.size()) out += inserts[k];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string status_text(vek::status_t status, const std::vector<std::string> &inserts) {
  if (status == 0) return {};
  std::string body;
  if (const char *t = status_base_text(status)) {
    body = fill_inserts(t, inserts);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Status 0x%08X.", static_cast<unsigned>(status));
    body = buf;
  }
  return (status < 0 ? "ERROR: " : "WARNING: ") + body;
}

vek::status_t too_long(pending_inserts &inserts, std::string_view what, size_t length,
                       size_t limit) {
  inserts.set_for(vek::status_too_long,
                  {std::string(what), std::to_string(length), std::to_string(limit)});
  return vek::status_too_long;
}

}  // namespace hk
