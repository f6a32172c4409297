#include "hostkernel/services/xml/xml_extension.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/xml.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/journal.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/xml/xml_instance.h"
#include "hostkernel/session.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {


/* The instances of the session, whichever extension made them. */
struct instance_list {
  std::vector<std::unique_ptr<xml_instance>> live;
};

instance_list &instances() { return area_state<instance_list>(); }

/* The encoding of an id: its iconv name, or null (journalled). */
const char *known_encoding(void *journal, uint32_t id, const char *what) {
  const char *name = iconv_name(static_cast<int32_t>(id));
  if (name == nullptr)
    xml_journal_line(journal, std::string("The XML parser does not read the ") + what + " encoding " +
                              std::to_string(id) + ".");
  return name;
}

void *op_create(void *self, const vek::xml_parser_options *options, void *journal,
                char *name_area) {
  auto extension = static_cast<host_extension *>(self);
  if (options == nullptr || options->callbacks == nullptr) return nullptr;
  auto x = std::make_unique<xml_instance>(extension, journal);
  x->callbacks = options->callbacks;
  x->stream = options->stream;
  x->flags = options->flags;
  if (options->document_encoding != 0) {
    const char *name = known_encoding(journal, options->document_encoding, "document");
    if (name == nullptr) return nullptr;
    x->document_encoding = name;
  }
  int32_t callback_encoding = options->callback_encoding != 0
                                  ? static_cast<int32_t>(options->callback_encoding)
                                  : session::current().handle_objects().nls.session_encoding;
  if (known_encoding(journal, static_cast<uint32_t>(callback_encoding), "callback") == nullptr ||
      !x->converter.open(callback_encoding)) {
    return nullptr;
  }
  x->utf8_callbacks = x->converter.is_utf8();
  if (options->base != nullptr && options->base_length > 0) {
    std::string_view units(reinterpret_cast<const char *>(options->base),
                           size_t{options->base_length} * 2);
    if (!transcode(vek::encoding_utf16le, vek::encoding_utf8, units, &x->base) ||
        !x->converter.convert(x->base, &x->base_for_callbacks)) {
      xml_journal_line(journal, "The XML parser's base cannot be held by the callback encoding.");
      return nullptr;
    }
  }
  if (!x->start_parser()) {
    xml_journal_line(journal, "The XML parser could not be made.");
    return nullptr;
  }
  if (name_area != nullptr) name_area[0] = '\0';
  instances().live.push_back(std::move(x));
  return instances().live.back().get();
}

}  // namespace

std::unique_ptr<host_extension> make_xml_extension() {
  auto extension = std::make_unique<host_extension>("jvexml");
  extension->slots[vek::xml_ext_create_parser] = reinterpret_cast<void *>(&op_create);
  return extension;
}

void release_xml_instance(xml_instance *instance) {
  std::erase_if(instances().live,
                [instance](const std::unique_ptr<xml_instance> &p) { return p.get() == instance; });
}

void xml_journal_line(void *journal, std::string_view line) {
  if (hk::journal *j = session::current().handle_objects().journals.find(journal))
    j->add_text(vek::journal_kind_error, utf16_from_session(line));
}

size_t live_xml_instances() { return instances().live.size(); }

}  // namespace hk
