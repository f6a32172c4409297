/*
 * Temporary names: a context made for an environment (xtrakcp), prepared
 * (xttpshi), given a prefix and released; host_temp_file_path gives a new
 * fileref whose next assignment to a bare file name lands in the session's
 * temporary folder.  (host_scanner_control, given such a context, does
 * nothing and answers null: see scanner_services.cpp.)
 */
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "host/graph_services.h"
#include "hostkernel/files.h"
#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

namespace {

struct temp_name_context {
  std::string prefix;
};

struct temp_name_table {
  std::map<void *, std::unique_ptr<temp_name_context>> contexts;
};

temp_name_table &table() { return area_state<temp_name_table>(); }

temp_name_context *find(void *context) {
  auto it = table().contexts.find(context);
  return it == table().contexts.end() ? nullptr : it->second.get();
}

}  // namespace

void *xtrakcp(void *) {
  auto c = std::make_unique<temp_name_context>();
  void *key = c.get();
  table().contexts.emplace(key, std::move(c));
  return key;
}
HK_SERVICE(xtrakcp);

int32_t xttpshi(void *context) { return find(context) ? 0 : 1; }
HK_SERVICE(xttpshi);

vek::status_t host_temp_name_prefix(void *context, const char *prefix, int32_t length) {
  temp_name_context *c = find(context);
  if (c == nullptr || prefix == nullptr || length < 0) return vek::status_bad_request;
  c->prefix.assign(prefix, static_cast<size_t>(length));
  return vek::status_ok;
}
HK_SERVICE(host_temp_name_prefix);

void host_temp_name_release(void *context) { table().contexts.erase(context); }
HK_SERVICE(host_temp_name_release);

vek::status_t host_temp_file_path(char *fileref_out, void *, const char *, int32_t, void *context,
                                  vek::temp_path_work_area *, vek::temp_path_options *) {
  if (fileref_out == nullptr || find(context) == nullptr) return vek::status_bad_request;
  std::memset(fileref_out, ' ', fileref_length);
  session_files &files = current_files();
  vek::status_t status = files.assign(fileref_out, "TEMP    ", "", false);
  if (vek::status_failed(status)) return status;
  files.expect_temporary(fileref_key(fileref_out));
  return vek::status_ok;
}
HK_SERVICE(host_temp_file_path);

}  // namespace hk
