/*
 * vekhost info: each module's descriptor and version record.
 */
#include <cinttypes>
#include <cstdio>
#include <string>

#include "hostkernel/loader.h"
#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"

namespace vekhost {

namespace {

// Loads each named module into one shared session and prints its descriptor and version record as
// aligned label and value lines. A module that does not load is reported on standard error and the
// next one is tried, so the output may cover just some of the names.
const char *kind_name(uint32_t kind) {
  switch (kind) {
    case vek::module_kind_classes: return "class module";
    case vek::module_kind_command: return "command entry";
    default: return "unknown";
  }
}

void print_text(const char *label, const char *text) {
  // A text field of the record may be null, and passing null to %s is undefined, hence the
  // substitute.
  std::printf("  %-18s %s\n", label, text ? text : "(none)");
}

void print_module(const hk::loaded_module &m) {
  const vek::module_descriptor &d = *m.descriptor;
  const vek::version_control_record &v = m.version_record();
  std::printf("%s\n", m.descriptor_name().c_str());
  std::printf("  %-18s %" PRIu32 " (%s)\n", "kind", d.kind, kind_name(d.kind));
  std::printf("  %-18s 0x%08" PRIX32 "\n", "descriptor value", d.own_value);
  print_text("release", v.release_id);
  print_text("build path", v.build_path);
  std::printf("  %-18s %" PRIu64 "\n", "build time", v.build_time);
  print_text("component", v.component_id);
  print_text("family", v.qel);
  print_text("version", v.version);
  print_text("hotfix", v.hotfix);
  print_text("image description", v.image_description);
  print_text("platform", v.platform);
  // The precision stops the read after 30 bytes, so a date that fills that many needs no closing
  // null.
  std::printf("  %-18s %.30s\n", "build date", m.image->build_date);
}

}  // namespace

int run_info(std::span<char *> args) {
  const command &self = *find_command("info");
  if (args.empty()) return usage_error(self, "name at least one module");
  hk::session session;
  int status = exit_ok;
  for (char *name : args) {
    std::string error;
    hk::loaded_module *m = session.load_module(name, &error);
    if (m == nullptr) {
      std::fprintf(stderr, "vekhost info: %s\n", error.c_str());
      // One failed load fixes the final status at 2; later modules that load do not set it back.
      status = exit_usage;
      continue;
    }
    print_module(*m);
  }
  return status;
}

}  // namespace vekhost
