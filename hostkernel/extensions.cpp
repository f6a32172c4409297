#include "hostkernel/extensions.h"

#include <algorithm>

#include "host/host_vector.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/services/http/http_extension.h"
#include "hostkernel/services/http/uri_extension.h"
#include "hostkernel/services/launch/launch_extension.h"
#include "hostkernel/services/xml/xml_extension.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

extension_registry &registry() { return session::current().handle_objects().extensions; }

void op_release(void *extension) { registry().release(static_cast<host_extension *>(extension)); }

/* Names are compared without regard to ASCII case. */
std::u16string folded(std::u16string name) {
  for (char16_t &c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return name;
}

}  // namespace

host_extension::host_extension(std::string n) : name(std::move(n)) {
  fill_with_traps(slots, std::size(slots), trapped_object::extension);
  slots[vek::interface_release_slot] = reinterpret_cast<void *>(&op_release);
}

host_extension *extension_registry::load(const std::u16string &name) {
  std::unique_ptr<host_extension> made;
  if (folded(name) == u"jvexml") made = make_xml_extension();
  if (folded(name) == u"jvhttp") made = make_http_extension();
  if (folded(name) == u"jveuri") made = make_uri_extension();
  if (folded(name) == u"jvels") made = make_launch_extension();
  if (made == nullptr) return nullptr;
  extensions_.push_back(std::move(made));
  return extensions_.back().get();
}

void extension_registry::release(host_extension *extension) {
  if (extension->released) {
    session::current().log().line("WARNING: The host extension was released twice; the second "
                                  "release does nothing.");
    return;
  }
  extension->released = true;
}

size_t extension_registry::live() const {
  return static_cast<size_t>(std::count_if(extensions_.begin(), extensions_.end(),
                                           [](const auto &p) { return !p->released; }));
}

void *handle_load_extension(void *, const char16_t *name, int64_t length, void *) {
  if (name == nullptr || length <= 0 || length > 64) return nullptr;
  return registry().load(std::u16string(name, static_cast<size_t>(length)));
}

}  // namespace hk
