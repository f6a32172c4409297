#include "hostkernel/services/xml/xml_instance.h"

#include <algorithm>
#include <climits>

#include "hostkernel/callbacks.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/journal.h"
#include "hostkernel/services/xml/xml_escape.h"
#include "hostkernel/services/xml/xml_extension.h"
#include "hostkernel/services/xml/xml_handlers.h"
#include "hostkernel/session.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

using vek::status_t;

/* The piece of a long text handed to expat at a time. */
constexpr int64_t parse_piece = 1 << 30;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string stripped(std::string_view t) {
  size_t a = 0, b = t.size();
  while (a < b && is_blank(t[a])) ++a;
  while (b > a && is_blank(t[b - 1])) --b;
  return std::string(t.substr(a, b - a));
}

std::string compressed(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  bool blank = false;
  for (char c : t) {
    if (is_blank(c)) {
      if (!blank) out.push_back(' ');
      blank = true;
    } else {
      out.push_back(c);
      blank = false;
    }
  }
  return out;
}

status_t op_release(void *self);

status_t op_parse(void *self, const char *text, int64_t length, uint8_t more) {
  auto x = static_cast<xml_instance *>(self);
  if (length < 0 || (text == nullptr && length > 0)) return vek::status_bad_request;
  if (text == nullptr && length == 0 && x->stream != nullptr && !more) return x->parse_stream();
  return x->parse(text, length, more != 0);
}

void op_get_base(void *self, const char **text, uint32_t *length) {
  auto x = static_cast<xml_instance *>(self);
  if (text) *text = x->base_for_callbacks.data();
  if (length) *length = static_cast<uint32_t>(x->base_for_callbacks.size());
}

int32_t op_column(void *self) {
  auto x = static_cast<xml_instance *>(self);
  return static_cast<int32_t>(XML_GetCurrentColumnNumber(x->active ? x->active : x->root));
}

int32_t op_line(void *self) {
  auto x = static_cast<xml_instance *>(self);
  return static_cast<int32_t>(XML_GetCurrentLineNumber(x->active ? x->active : x->root));
}

status_t op_escape_attr(void *self, const char *text, int64_t length, uint8_t quote,
                        const char **result, uint32_t *length_out) {
  auto x = static_cast<xml_instance *>(self);
  if (length < 0 || (text == nullptr && length > 0) || length > UINT32_MAX) return vek::status_bad_request;
  if (!xml_escape_attribute(std::string_view(text ? text : "", static_cast<size_t>(length)),
                            static_cast<char>(quote), x->utf8_callbacks, &x->escaped) ||
      x->escaped.size() > UINT32_MAX)
    return vek::status_bad_request;
  *result = x->escaped.data();
  *length_out = static_cast<uint32_t>(x->escaped.size());
  return vek::status_ok;
}

status_t op_escape_elem(void *self, uint8_t quotes, const char *text, int64_t length,
                        const char **result, uint32_t *length_out) {
  auto x = static_cast<xml_instance *>(self);
  if (length < 0 || (text == nullptr && length > 0) || length > UINT32_MAX) return vek::status_bad_request;
  if (!xml_escape_element(std::string_view(text ? text : "", static_cast<size_t>(length)),
                          quotes != 0, x->utf8_callbacks, &x->escaped) ||
      x->escaped.size() > UINT32_MAX)
    return vek::status_bad_request;
  *result = x->escaped.data();
  *length_out = static_cast<uint32_t>(x->escaped.size());
  return vek::status_ok;
}

}  // namespace

xml_instance::xml_instance(host_extension *e, void *j) : extension(e), journal(j) {
  fill_with_traps(slots, std::size(slots), trapped_object::xml_instance);
  slots[vek::xml_instance_release] = reinterpret_cast<void *>(&op_release);
  slots[vek::xml_instance_parse] = reinterpret_cast<void *>(&op_parse);
  slots[vek::xml_instance_get_base] = reinterpret_cast<void *>(&op_get_base);
  slots[vek::xml_instance_pos_second] = reinterpret_cast<void *>(&op_column);
  slots[vek::xml_instance_pos_first] = reinterpret_cast<void *>(&op_line);
  slots[vek::xml_instance_escape_attr] = reinterpret_cast<void *>(&op_escape_attr);
  slots[vek::xml_instance_escape_elem] = reinterpret_cast<void *>(&op_escape_elem);
}

xml_instance::~xml_instance() {
  if (root != nullptr) XML_ParserFree(root);
}

bool xml_instance::start_parser() {
  /* The handles live as long as the instance: their routines are read once. */
  for (size_t i = 0; i < vek::xml_callback_count; ++i) {
    const callback *c = find_callback(static_cast<void *const *>(callbacks)[i]);
    routines[i] = c ? c->routine : nullptr;
  }
  const char *encoding = document_encoding.empty() ? nullptr : document_encoding.c_str();
  root = (flags & vek::xml_flag_namespace) ? XML_ParserCreateNS(encoding, '\x01') : XML_ParserCreate(encoding);
  if (root == nullptr) return false;
  if (flags & vek::xml_flag_namespace) XML_SetReturnNSTriplet(root, XML_TRUE);
  XML_SetUserData(root, this);
  XML_SetUnknownEncodingHandler(root, &xml_unknown_encoding, nullptr);
  install_xml_handlers(root, this);
  active = root;
  return true;
}





bool xml_instance::check(status_t status) {
  if (status == 0) return true;
  if (stop == 0) stop = status;
  XML_StopParser(active, XML_FALSE);
  if (active != root) XML_StopParser(root, XML_FALSE);
  return false;
}

void xml_instance::journal_line(std::string_view line) { xml_journal_line(journal, line); }

void xml_instance::journal_error(XML_Parser p, std::string_view message) {
  journal_line("XML error at line " + std::to_string(XML_GetCurrentLineNumber(p)) + ", column " +
               std::to_string(XML_GetCurrentColumnNumber(p)) + ": " + std::string(message));
}

bool xml_instance::convert_text(std::string_view utf8, std::string_view *out) {
  std::string &kept = texts.emplace_back();
  if (converter.convert(utf8, &kept)) {
    *out = kept;
    return true;
  }
  if (stop == 0) {
    journal_error(active, "a character cannot be held by the callback encoding");
    error_logged = true;
  }
  check(vek::status_xml_refused);
  return false;
}

void xml_instance::flush_pending() {
  if (!run.empty() && stop == 0) {
    std::string piece = std::move(run);
    run.clear();
    deliver(piece, in_cdata);
  }
  run.clear();
  if (!texts.empty()) texts.clear();
}

void xml_instance::deliver(std::string_view piece, bool cdata) {
  std::string shaped;
  if (flags & vek::xml_flag_ws_strip) {
    shaped = stripped(piece);
    if (shaped.empty()) return;
    piece = shaped;
  }
  if (flags & vek::xml_flag_ws_compress) {
    shaped = compressed(piece);
    piece = shaped;
  }
  bool blank = std::all_of(piece.begin(), piece.end(), is_blank);
  vek::xml_callback cb = blank && registered(vek::xml_callback::xml_cb_ignore_space)
                             ? vek::xml_callback::xml_cb_ignore_space
                             : vek::xml_callback::xml_cb_char_data;
  if (!registered(cb)) return;
  std::string_view t;
  if (!text(piece, &t)) return;
  auto fn = reinterpret_cast<vek::xml_text_flag_fn>(routine(cb));
  check(fn(callbacks, t.data(), static_cast<int64_t>(t.size()), cdata));
  if (!texts.empty()) texts.clear();
}

status_t xml_instance::parse(const char *data, int64_t length, bool more_follows) {
  if (ended) {
    journal_line("The XML document has already ended; a new parser reads the next one.");
    return vek::status_xml_refused;
  }
  if (!started) {
    started = true;
    if (registered(vek::xml_callback::xml_cb_doc_start)) {
      auto fn = reinterpret_cast<vek::xml_text_fn>(routine(vek::xml_callback::xml_cb_doc_start));
      if (status_t s = fn(callbacks, base_for_callbacks.data(),
                          static_cast<int64_t>(base_for_callbacks.size()))) {
        ended = true;
        return s;
      }
    }
  }
  do {
    int64_t piece = std::min(length, parse_piece);
    bool last = !more_follows && piece == length;
    if (XML_Parse(root, data, static_cast<int>(piece), last) == XML_STATUS_ERROR) {
      ended = true;
      /* A callback's status, or a refusal whose journal line is written. */
      if (stop != 0) return stop;
      if (!error_logged) journal_error(root, XML_ErrorString(XML_GetErrorCode(root)));
      return vek::status_xml_malformed;
    }
    data += piece;
    length -= piece;
  } while (length > 0);
  if (!more_follows) {
    ended = true;
    if (registered(vek::xml_callback::xml_cb_doc_end)) {
      auto fn = reinterpret_cast<vek::xml_doc_end_fn>(routine(vek::xml_callback::xml_cb_doc_end));
      return fn(callbacks);
    }
  }
  return vek::status_ok;
}

status_t xml_instance::parse_stream() {
  auto open = reinterpret_cast<vek::xml_stream_open_fn>(stream_routine(stream, vek::xml_stream_open));
  auto read = reinterpret_cast<vek::xml_stream_read_fn>(stream_routine(stream, vek::xml_stream_read));
  auto close = reinterpret_cast<vek::xml_stream_close_fn>(stream_routine(stream, vek::xml_stream_close));
  if (open == nullptr || read == nullptr || close == nullptr) return vek::status_bad_request;
  uint32_t encoding = 0;
  opened.push_back(stream);
  status_t status = open(stream, base_for_callbacks.data(),
                         static_cast<uint32_t>(base_for_callbacks.size()), "", 0, &encoding);
  if (status == 0 && encoding != 0 && !started && root != nullptr)
    if (const char *name = iconv_name(static_cast<int32_t>(encoding))) XML_SetEncoding(root, name);
  streams.push_back(stream);
  while (status == 0) {
    const char *chunk = nullptr;
    uint64_t length = 0;
    status_t r = read(stream, &chunk, &length);
    if (r == vek::status_stream_end) {
      status = parse(nullptr, 0, false);
      break;
    }
    if (r != 0) {
      status = r;
      break;
    }
    if (length > static_cast<uint64_t>(INT64_MAX)) length = 0;
    status = parse(chunk, static_cast<int64_t>(length), true);
  }
  streams.pop_back();
  status_t closed = close(stream);
  std::erase(opened, stream);
  return status != 0 ? status : closed;
}

namespace {

status_t op_release(void *self) {
  auto x = static_cast<xml_instance *>(self);
  /* Streams opened and not closed are closed once. */
  std::vector<void *> open_streams = std::move(x->opened);
  if (x->stream != nullptr && std::find(open_streams.begin(), open_streams.end(), x->stream) ==
                                  open_streams.end())
    open_streams.push_back(x->stream);
  status_t status = vek::status_ok;
  for (void *s : open_streams)
    if (auto close = reinterpret_cast<vek::xml_stream_close_fn>(stream_routine(s, vek::xml_stream_close)))
      if (status_t c = close(s); c != 0 && status == 0) status = c;
  release_xml_instance(x);
  return status;
}

}  // namespace

}  // namespace hk
