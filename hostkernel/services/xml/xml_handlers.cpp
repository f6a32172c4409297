#include "hostkernel/services/xml/xml_handlers.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "hostkernel/callbacks.h"
#include "hostkernel/services/xml/xml_instance.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

using vek::xml_callback;

/* Namespace parts of a name as expat gives it with triplets. */
constexpr char ns_separator = '\x01';

void split(const XML_Char *name, bool namespaces, split_name *s) {
  std::string_view all(name);
  s->uri = s->prefix = {};
  if (!namespaces) {
    s->local = s->written = all;
    return;
  }
  size_t a = all.find(ns_separator);
  if (a == std::string_view::npos) {
    s->local = all;
  } else {
    s->uri = all.substr(0, a);
    std::string_view rest = all.substr(a + 1);
    size_t b = rest.find(ns_separator);
    s->local = rest.substr(0, b);
    if (b != std::string_view::npos) s->prefix = rest.substr(b + 1);
  }
  if (s->prefix.empty()) {
    s->written = s->local;
  } else {
    s->joined.assign(s->prefix).append(":").append(s->local);
    s->written = s->joined;
  }
}

xml_instance *of(void *data) { return static_cast<xml_instance *>(data); }

uint32_t len32(std::string_view t) { return static_cast<uint32_t>(t.size()); }

void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
  xml_instance *x = of(data);
  x->flush_run();
  bool root = !x->root_seen;
  x->root_seen = true;
  ++x->depth;
  if (!x->registered(xml_callback::xml_cb_elem_start) || x->stop != 0) return;
  bool ns = (x->flags & vek::xml_flag_namespace) != 0;
  split_name e;
  split(name, ns, &e);
  std::string_view ns1, ns2, nm;
  if (!x->text(e.uri, &ns1) || !x->text(e.prefix, &ns2) || !x->text(e.written, &nm)) return;
  size_t count = 0;
  while (attributes[2 * count] != nullptr) ++count;
  /* Kept by the instance: no allocation for an element once they grew. */
  auto &records = x->attribute_records;
  auto &pointers = x->attribute_pointers;
  auto &names = x->attribute_names;
  if (records.size() < count) {
    records.resize(count);
    pointers.resize(count);
    names.resize(count);
  }
  for (size_t i = 0; i < count; ++i) {
    split(attributes[2 * i], ns, &names[i]);
    std::string_view t1, t2, tn, tv;
    if (!x->text(names[i].uri, &t1) || !x->text(names[i].prefix, &t2) ||
        !x->text(names[i].written, &tn) || !x->text(attributes[2 * i + 1], &tv))
      return;
    records[i] = {{t1.data(), len32(t1), 0}, {t2.data(), len32(t2), 0}, {tn.data(), len32(tn), 0},
                  {tv.data(), len32(tv), 0}};
    pointers[i] = &records[i];
  }
  auto fn = reinterpret_cast<vek::xml_elem_start_fn>(x->routine(xml_callback::xml_cb_elem_start));
  x->check(fn(x->callbacks, ns1.data(), len32(ns1), ns2.data(), len32(ns2), nm.data(), len32(nm),
              count > 0, root, static_cast<uint32_t>(count), nullptr, pointers.data()));
}

void on_end(void *data, const XML_Char *name) {
  xml_instance *x = of(data);
  x->flush_run();
  --x->depth;
  if (!x->registered(xml_callback::xml_cb_elem_end) || x->stop != 0) return;
  bool empty_tag = XML_GetCurrentByteCount(x->active) == 0;
  split_name e;
  split(name, (x->flags & vek::xml_flag_namespace) != 0, &e);
  std::string_view ns1, ns2, nm;
  if (!x->text(e.uri, &ns1) || !x->text(e.prefix, &ns2) || !x->text(e.written, &nm)) return;
  auto fn = reinterpret_cast<vek::xml_elem_end_fn>(x->routine(xml_callback::xml_cb_elem_end));
  x->check(fn(x->callbacks, ns1.data(), len32(ns1), ns2.data(), len32(ns2), nm.data(), len32(nm),
              empty_tag));
}

void on_characters(void *data, const XML_Char *s, int length) {
  xml_instance *x = of(data);
  x->run.append(s, static_cast<size_t>(length));
  constexpr size_t piece = size_t{1} << 20;
  while (x->run.size() >= piece && x->stop == 0) {
    /* Cut before a character that the piece would split. */
    size_t cut = piece;
    while (cut > 0 && (static_cast<uint8_t>(x->run[cut]) & 0xC0) == 0x80) --cut;
    std::string head = x->run.substr(0, cut);
    x->run.erase(0, cut);
    x->deliver(head, x->in_cdata);
  }
}

void on_cdata_start(void *data) {
  xml_instance *x = of(data);
  x->flush_run();
  x->in_cdata = true;
}

void on_cdata_end(void *data) {
  xml_instance *x = of(data);
  x->flush_run();
  x->in_cdata = false;
}

void call_text(xml_instance *x, xml_callback cb, std::string_view utf8) {
  x->flush_run();
  if (!x->registered(cb) || x->stop != 0) return;
  std::string_view t;
  if (!x->text(utf8, &t)) return;
  auto fn = reinterpret_cast<vek::xml_text_fn>(x->routine(cb));
  x->check(fn(x->callbacks, t.data(), static_cast<int64_t>(t.size())));
}

void on_comment(void *data, const XML_Char *text) {
  call_text(of(data), xml_callback::xml_cb_comment, text);
}

void on_pi(void *data, const XML_Char *target, const XML_Char *pi_data) {
  xml_instance *x = of(data);
  x->flush_run();
  if (!x->registered(xml_callback::xml_cb_pi) || x->stop != 0) return;
  std::string_view t, d;
  if (!x->text(target, &t) || !x->text(pi_data ? pi_data : "", &d)) return;
  auto fn = reinterpret_cast<vek::xml_two_texts_fn>(x->routine(xml_callback::xml_cb_pi));
  x->check(fn(x->callbacks, t.data(), len32(t), d.data(), len32(d)));
}

void call_four(xml_instance *x, xml_callback cb, std::string_view a, std::string_view b,
               std::string_view c, std::string_view d) {
  x->flush_run();
  if (!x->registered(cb) || x->stop != 0) return;
  std::string_view t[4];
  if (!x->text(a, &t[0]) || !x->text(b, &t[1]) || !x->text(c, &t[2]) || !x->text(d, &t[3])) return;
  auto fn = reinterpret_cast<vek::xml_four_texts_fn>(x->routine(cb));
  x->check(fn(x->callbacks, t[0].data(), len32(t[0]), t[1].data(), len32(t[1]), t[2].data(),
              len32(t[2]), t[3].data(), len32(t[3])));
}

void on_xml_decl(void *data, const XML_Char *version, const XML_Char *encoding, int standalone) {
  if (version == nullptr) return;   /* the text declaration of an external entity */
  const char *sa = standalone == 1 ? "yes" : standalone == 0 ? "no" : "";
  call_four(of(data), xml_callback::xml_cb_xml_decl, version, encoding ? encoding : "", sa, "");
}

void on_doctype(void *data, const XML_Char *name, const XML_Char *system_id,
                const XML_Char *public_id, int has_internal_subset) {
  call_four(of(data), xml_callback::xml_cb_doctype_decl, name, system_id ? system_id : "",
            public_id ? public_id : "", has_internal_subset ? "yes" : "no");
}

/* The stream of an external entity: the current stream's resolve, else
 * the new_stream callback; null when neither gives one. */
void *entity_stream(xml_instance *x, std::string_view system_id, std::string_view public_id) {
  std::string_view s, p;
  if (!x->text(system_id, &s) || !x->text(public_id, &p)) return nullptr;
  if (!x->streams.empty()) {
    if (void *r = stream_routine(x->streams.back(), vek::xml_stream_resolve)) {
      auto fn = reinterpret_cast<vek::xml_stream_resolve_fn>(r);
      return fn(x->streams.back(), s.data(), len32(s), p.data(), len32(p));
    }
  }
  if (!x->registered(xml_callback::xml_cb_new_stream)) return nullptr;
  void *stream = nullptr;
  auto fn = reinterpret_cast<vek::xml_new_stream_fn>(x->routine(xml_callback::xml_cb_new_stream));
  if (!x->check(fn(x->callbacks, s.data(), len32(s), p.data(), len32(p), &stream))) return nullptr;
  return stream;
}

int on_external_entity(XML_Parser parser, const XML_Char *context, const XML_Char *,
                       const XML_Char *system_id, const XML_Char *public_id) {
  xml_instance *x = of(XML_GetUserData(parser));
  x->flush_run();
  if (x->stop != 0) return XML_STATUS_ERROR;
  std::string_view sys = system_id ? system_id : "", pub = public_id ? public_id : "";
  void *stream = entity_stream(x, sys, pub);
  if (x->stop != 0) return XML_STATUS_ERROR;
  if (stream == nullptr) return XML_STATUS_OK;   /* skipped */
  XML_Parser entity = XML_ExternalEntityParserCreate(parser, context, nullptr);
  if (entity == nullptr) {
    x->journal_line("The XML parser has no memory for an external entity.");
    x->error_logged = true;
    return XML_STATUS_ERROR;
  }
  XML_Parser outer = x->active;
  x->active = entity;
  x->streams.push_back(stream);
  std::string_view s, p;
  x->text(sys, &s);
  x->text(pub, &p);
  vek::status_t status = 0;
  uint32_t encoding = 0;
  auto open = reinterpret_cast<vek::xml_stream_open_fn>(stream_routine(stream, vek::xml_stream_open));
  auto read = reinterpret_cast<vek::xml_stream_read_fn>(stream_routine(stream, vek::xml_stream_read));
  auto close = reinterpret_cast<vek::xml_stream_close_fn>(stream_routine(stream, vek::xml_stream_close));
  bool ok = open != nullptr && read != nullptr && close != nullptr;
  if (ok) {
    x->opened.push_back(stream);
    ok = x->check(open(stream, s.data(), len32(s), p.data(), len32(p), &encoding));
  }
  if (ok && encoding != 0) {
    if (const char *name = iconv_name(static_cast<int32_t>(encoding))) XML_SetEncoding(entity, name);
  }
  while (ok) {
    const char *chunk = nullptr;
    uint64_t length = 0;
    status = read(stream, &chunk, &length);
    bool last = status == vek::status_stream_end;
    if (!last && !x->check(status)) break;
    if (last) length = 0;
    if (XML_Parse(entity, chunk, static_cast<int>(length), last) == XML_STATUS_ERROR) {
      if (x->stop == 0 && !x->error_logged) {
        x->journal_error(entity, XML_ErrorString(XML_GetErrorCode(entity)));
        x->error_logged = true;
      }
      ok = false;
      break;
    }
    if (last) break;
  }
  if (close != nullptr && !x->streams.empty()) x->check(close(stream));
  std::erase(x->opened, stream);
  x->streams.pop_back();
  x->active = outer;
  XML_ParserFree(entity);
  return ok && x->stop == 0 ? XML_STATUS_OK : XML_STATUS_ERROR;
}

}  // namespace

void *stream_routine(void *stream, int handle) {
  if (stream == nullptr) return nullptr;
  void *h = static_cast<void **>(stream)[handle];
  const callback *cb = h ? find_callback(h) : nullptr;
  return cb ? cb->routine : nullptr;
}

void install_xml_handlers(XML_Parser p, xml_instance *x) {
  using vek::xml_callback;
  bool characters = x->registered(xml_callback::xml_cb_char_data) ||
                    x->registered(xml_callback::xml_cb_ignore_space);
  /* Tags, comments, PIs and CDATA edges end runs of character data. */
  if (characters || x->registered(xml_callback::xml_cb_elem_start) ||
      x->registered(xml_callback::xml_cb_elem_end))
    XML_SetElementHandler(p, &on_start, &on_end);
  if (characters) {
    XML_SetCharacterDataHandler(p, &on_characters);
    XML_SetCdataSectionHandler(p, &on_cdata_start, &on_cdata_end);
  }
  if (characters || x->registered(xml_callback::xml_cb_comment)) XML_SetCommentHandler(p, &on_comment);
  if (characters || x->registered(xml_callback::xml_cb_pi))
    XML_SetProcessingInstructionHandler(p, &on_pi);
  if (x->registered(xml_callback::xml_cb_xml_decl)) XML_SetXmlDeclHandler(p, &on_xml_decl);
  if (x->registered(xml_callback::xml_cb_doctype_decl))
    XML_SetStartDoctypeDeclHandler(p, &on_doctype);
  XML_SetExternalEntityRefHandler(p, &on_external_entity);
  XML_SetParamEntityParsing(p, (x->flags & vek::xml_flag_skip_dtd) ? XML_PARAM_ENTITY_PARSING_NEVER
                                                         : XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
}

}  // namespace hk
