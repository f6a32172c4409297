/*
 * XML documents through the stand-in's XML extension.  The input is one
 * document; it is parsed whole, then in two pieces cut where its first
 * byte says, and then byte by byte: every way gives the same calls with
 * the same texts, and the same verdict.  Each element's name is escaped
 * both ways, which must give text or a refusal, never a crash.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "host/host_vector.h"
#include "host/xml.h"
#include "hostkernel/session.h"

namespace hk {
vek::status_t host_make_callback(void *routine, void **handle_out, void *env, void *module_handle);
vek::status_t host_free_callback(void *handle);
}

namespace {

using vek::status_t;

struct recorder {
  void *handles[vek::xml_callback_count];   /* must stay first: the callback array */
  std::vector<std::string> calls;
  void *instance = nullptr;
};

recorder *of(void *callbacks) { return static_cast<recorder *>(callbacks); }

std::string text(const char *t, uint64_t n) { return std::string(t ? t : "", t ? n : 0); }

status_t on_text_flag(void *cb, const char *t, int64_t n, uint8_t flag) {
  of(cb)->calls.push_back("T" + std::to_string(flag) + text(t, static_cast<uint64_t>(n)));
  return 0;
}
status_t on_text(void *cb, const char *t, int64_t n) {
  of(cb)->calls.push_back("C" + text(t, static_cast<uint64_t>(n)));
  return 0;
}
status_t on_end_doc(void *cb) {
  of(cb)->calls.push_back("E");
  return 0;
}
status_t on_elem_end(void *cb, const char *, uint32_t, const char *, uint32_t, const char *name,
                     uint32_t n, uint8_t empty) {
  of(cb)->calls.push_back("/" + text(name, n) + std::to_string(empty));
  return 0;
}
status_t on_elem_start(void *cb, const char *ns1, uint32_t l1, const char *, uint32_t,
                       const char *name, uint32_t n, uint8_t has, uint8_t root, uint32_t count,
                       void *, const vek::xml_attribute_record *const *attributes) {
  recorder *r = of(cb);
  std::string call = "<" + text(name, n) + text(ns1, l1) + std::to_string(has) + std::to_string(root);
  for (uint32_t i = 0; i < count; ++i)
    call += " " + text(attributes[i]->name.text, attributes[i]->name.length) + "=" +
            text(attributes[i]->value.text, attributes[i]->value.length);
  r->calls.push_back(call);
  const char *out = nullptr;
  uint32_t length = 0;
  vek::interface_call<status_t>(r->instance, vek::xml_instance_escape_attr, name, int64_t{n},
                                uint8_t{0}, &out, &length);
  vek::interface_call<status_t>(r->instance, vek::xml_instance_escape_elem, uint8_t{1}, name,
                                int64_t{n}, &out, &length);
  return 0;
}
status_t on_two(void *cb, const char *a, uint32_t la, const char *b, uint32_t lb) {
  of(cb)->calls.push_back("P" + text(a, la) + "|" + text(b, lb));
  return 0;
}
status_t on_four(void *cb, const char *a, uint32_t la, const char *b, uint32_t lb, const char *c,
                 uint32_t lc, const char *d, uint32_t ld) {
  of(cb)->calls.push_back("D" + text(a, la) + "|" + text(b, lb) + "|" + text(c, lc) + "|" + text(d, ld));
  return 0;
}

void *const routines[vek::xml_callback_count] = {
    reinterpret_cast<void *>(&on_text_flag), reinterpret_cast<void *>(&on_text),
    reinterpret_cast<void *>(&on_end_doc),   reinterpret_cast<void *>(&on_text),
    reinterpret_cast<void *>(&on_elem_end),  reinterpret_cast<void *>(&on_elem_start),
    reinterpret_cast<void *>(&on_text_flag), nullptr,
    reinterpret_cast<void *>(&on_two),       reinterpret_cast<void *>(&on_four),
    reinterpret_cast<void *>(&on_four)};

struct outcome {
  std::vector<std::string> calls;
  bool ok = false;
};

/* The document in pieces that end at each of cuts. */
outcome parse(hk::session &s, std::string_view doc, const std::vector<size_t> &cuts, uint32_t flags) {
  recorder r{};
  for (size_t i = 0; i < vek::xml_callback_count; ++i)
    if (routines[i]) hk::host_make_callback(routines[i], &r.handles[i], nullptr, nullptr);
  auto handle = static_cast<void **>(s.host_handle());
  auto load = reinterpret_cast<vek::handle_load_extension_fn>(handle[vek::handle_load_extension]);
  void *extension = load(handle, vek::xml_extension_name, vek::xml_extension_name_length, nullptr);
  vek::xml_parser_options options{};
  options.flags = flags;
  options.callbacks = &r;
  char name[vek::xml_name_area_size];
  r.instance = vek::interface_call<void *>(extension, vek::xml_ext_create_parser,
                                           static_cast<const vek::xml_parser_options *>(&options),
                                           static_cast<void *>(nullptr), static_cast<char *>(name));
  outcome o;
  if (r.instance == nullptr) vekfuzz::fault("xml", "no parser instance");
  status_t status = 0;
  size_t at = 0;
  for (size_t cut : cuts) {
    if (status != 0) break;
    status = vek::interface_call<status_t>(r.instance, vek::xml_instance_parse, doc.data() + at,
                                           static_cast<int64_t>(cut - at), uint8_t{1});
    at = cut;
  }
  if (status == 0)
    status = vek::interface_call<status_t>(r.instance, vek::xml_instance_parse, doc.data() + at,
                                           static_cast<int64_t>(doc.size() - at), uint8_t{0});
  o.ok = status == 0;
  vek::interface_call<status_t>(r.instance, vek::xml_instance_release);
  vek::interface_call<void>(extension, vek::xml_ext_release);
  for (void *h : r.handles) hk::host_free_callback(h);
  o.calls = std::move(r.calls);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  static hk::session session;
  const uint32_t flags = (data[0] & 1) ? 0x80000000u : 0;
  std::string_view doc(reinterpret_cast<const char *>(data) + 1, size - 1);
  outcome whole = parse(session, doc, {}, flags);
  outcome halves = parse(session, doc, {doc.size() * data[0] / 256}, flags);
  std::vector<size_t> every;
  for (size_t i = 1; i < doc.size(); ++i) every.push_back(i);
  outcome bytes = parse(session, doc, every, flags);
  for (const outcome *o : {&halves, &bytes}) {
    if (o->ok != whole.ok) vekfuzz::fault("xml", "the verdict depends on the pieces", "document", doc);
    /* A failed parse may stop at another event of the piece it fails in. */
    if (whole.ok && o->calls != whole.calls)
      vekfuzz::fault("xml", "the calls depend on the pieces", "document", doc);
  }
  return 0;
}
