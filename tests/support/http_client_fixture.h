/*
 * A client of the HTTP extension jvhttp as the script library drives it:
 * the extension loaded through the host handle, a wait record, a journal,
 * a named pool, callback handles made with host_make_callback for routines
 * that record what the extension hands them, and the instance slots called
 * with descriptors and text sources.
 */
#ifndef VEK_TESTS_SUPPORT_HTTP_CLIENT_FIXTURE_H
#define VEK_TESTS_SUPPORT_HTTP_CLIENT_FIXTURE_H

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/globals.h"
#include "frame/journal_routing.h"
#include "host/host_vector.h"
#include "host/handle_services.h"
#include "host/http.h"
#include "host/xml.h"
#include "host/named_pool.h"
#include "host/services.h"
#include "script/lib/http_wait.h"

namespace vektest {

/* What the routines saw, and what they hand out. */
struct http_calls {
  // The bytes of all pieces that came without the final flag, in order.
  std::string body;
  int pieces = 0;
  // Calls with a nonzero flag, which mark the end of the response.
  int finals = 0;
  size_t largest_piece = 0;
  // Set when data comes after the final call, or when the final call itself has a length other
  // than zero.
  bool piece_after_final = false;
  std::vector<std::pair<std::string, bool>> lines;   /* header_out, UTF-8, first */
  std::vector<std::string> request;                  /* request pieces to hand out */
  // The index of the next piece. The client never sets it back, so a second request goes on where
  // the first stopped unless the test resets it.
  size_t next_request = 0;
  std::vector<std::u16string> header_in;             /* header_in pieces to hand out */
  size_t next_header = 0;
  /* Runs in the named routine ("response", "header_out", "request",
   * "header_in") before it returns; its status is the routine's. */
  std::function<vek::status_t(const char *routine)> hook;
};

struct http_client_settings {
  // Not explicit, so a std::string with the URL can stand for the settings; the other texts then
  // stay empty and are passed with length 0.
  http_client_settings(std::string u = {}) : url(std::move(u)) {}
  std::string url;
  std::string user, password, proxy_url, proxy_user, proxy_password;
  bool token = false;
};

// Either reason or message is filled, never both: the reason is asked for only when the status is
// 0, the message only when it is not.
struct http_result {
  vek::status_t status = 0;
  int32_t code = 0;
  std::string reason;    /* slot 8's text, UTF-8; "" for none */
  std::string message;   /* the journal's text for a failure, UTF-8 */
};

/* What a request hands the extension: each given callback gets its
 * descriptor (or a text source for the strings). */
struct http_request_args {
  // Only get passes the ranges on, and only post and put the content type. The response flag has
  // an effect in get, post and trace, the request pieces in post and put.
  const vek::http_byte_range *ranges = nullptr;
  std::u16string content_type;
  bool response = false;
  bool header_out = false;
  bool request = false;           /* request pieces from calls.request */
  const std::string *request_text = nullptr;   /* or a text source over this */
  bool header_in = false;         /* header_in pieces from calls.header_in */
};

// Declared ahead because header_out_routine uses it before its definition.
inline std::string utf8_of(std::u16string_view text);

// Owns the objects a request needs and keeps them for its whole life. The request methods use the
// instance without testing it, so a caller checks ready() first. Each of them builds a prepared,
// calls one slot and hands the status and code to finish.
class http_client {
 public:
  explicit http_client(const http_client_settings &settings);
  ~http_client();
  // Not copyable: the object releases its raw handles itself, and the extension is given the
  // addresses of wait_ and calls.
  http_client(const http_client &) = delete;
  http_client &operator=(const http_client &) = delete;

  // False when the extension, the wait record or the instance could not be had, and again after
  // release_instance.
  bool ready() const { return instance_ != nullptr; }
  void *instance() const { return instance_; }
  void *pool() const { return pool_; }
  // The callback descriptors point here, so the records of successive requests add up until the
  // test clears them.
  http_calls calls;

  http_result head(const http_request_args &a);
  http_result get(const http_request_args &a);
  http_result post(const http_request_args &a);
  http_result put(const http_request_args &a);
  http_result del(const http_request_args &a);
  http_result trace(const http_request_args &a);

  /* Releases the instance (slot 2) as a close does. */
  void release_instance();

 private:
  struct prepared;
  http_result finish(vek::status_t status, int32_t code);

  void *extension_ = nullptr;
  void *journal_ = nullptr;
  void *context_ = nullptr;
  void *pool_ = nullptr;
  void *instance_ = nullptr;
  vek::http_wait_record wait_{};
  bool wait_set_ = false;
  // Indexed by the http_handle_ constants.
  void *handles_[vek::http_handle_count] = {};
};

#include <cstring>


namespace {

template <class Fn>
Fn host_handle_slot(size_t slot) {
  // The host handle is itself read as the table of function pointers; the caller names the slot's
  // type and passes the handle again as the first argument.
  return reinterpret_cast<Fn>(static_cast<void **>(vek_host_handle)[slot]);
}

// Valid for the callback descriptors only, whose state prepared sets to the client's calls.
http_calls *calls_of(void *descriptor) {
  return static_cast<http_calls *>(static_cast<vek::http_callback_descriptor *>(descriptor)->state);
}

vek::status_t run_hook(http_calls *c, const char *routine) {
  return c->hook ? c->hook(routine) : vek::status_ok;
}

vek::status_t response_routine(vek::http_callback_descriptor *d, const char *bytes,
                               int64_t length, uint8_t flag) {
  http_calls *c = calls_of(d);
  // A flagged call counts as the end and its bytes are not added to the body.
  if (flag != 0) {
    ++c->finals;
    if (length != 0) c->piece_after_final = true;
  } else {
    if (c->finals > 0) c->piece_after_final = true;
    ++c->pieces;
    c->largest_piece = std::max(c->largest_piece, static_cast<size_t>(length));
    c->body.append(bytes, static_cast<size_t>(length));
  }
  // The hook runs after the recording, so it sees the counts with this piece included, and its
  // status goes back to the extension.
  return run_hook(c, "response");
}

vek::status_t header_out_routine(vek::http_callback_descriptor *d, const char16_t *text,
                                 int64_t length, uint8_t flag) {
  http_calls *c = calls_of(d);
  // The length counts UTF-16 units. The text is converted into a string of its own, so nothing
  // here depends on the extension's buffer after the return.
  c->lines.emplace_back(utf8_of(std::u16string_view(text, static_cast<size_t>(length))),
                        flag != 0);
  return run_hook(c, "header_out");
}

vek::status_t request_routine(void *d, const char **data, int64_t *length) {
  http_calls *c = calls_of(d);
  // Here the hook comes first: if it fails, no piece is used up and the outputs are not set.
  if (vek::status_t s = run_hook(c, "request")) return s;
  if (c->next_request >= c->request.size()) {
    *data = nullptr;
    *length = 0;
    return vek::status_stream_end;
  }
  // The extension gets a pointer into calls.request, so a test must not change that vector while
  // the piece is in use.
  const std::string &piece = c->request[c->next_request++];
  *data = piece.data();
  *length = static_cast<int64_t>(piece.size());
  return vek::status_ok;
}

vek::status_t header_in_routine(void *d, const char16_t **text, int64_t *length) {
  http_calls *c = calls_of(d);
  if (vek::status_t s = run_hook(c, "header_in")) return s;
  if (c->next_header >= c->header_in.size()) {
    *text = nullptr;
    *length = 0;
    return vek::status_stream_end;
  }
  // Unlike the length header_out_routine receives, this one is in bytes: four UTF-16 units are
  // reported as 8.
  const std::u16string &piece = c->header_in[c->next_header++];
  *text = piece.data();
  *length = static_cast<int64_t>(piece.size() * 2);
  return vek::status_ok;
}

/* A request text handed out in pieces that keep their line feeds. */
vek::status_t request_text_routine(void *s, const char **data, int64_t *length) {
  // The state is the text source itself, not the calls, so no hook runs for these pieces. An empty
  // text ends the stream on the first call.
  auto *source = static_cast<vek::http_text_source *>(s);
  if (source->position >= source->end) {
    *data = nullptr;
    *length = 0;
    return vek::status_stream_end;
  }
  const char *from = source->text + source->position;
  const void *lf = std::memchr(from, '\n', source->end - source->position);
  // The piece runs through the line feed, or to the end when there is none: "a\nbc" is handed out
  // as "a\n" and then "bc".
  uint64_t n = lf != nullptr ? static_cast<const char *>(lf) - from + 1 : source->end - source->position;
  // The position is kept in the source between calls; prepared makes a new source for each
  // request.
  source->position += n;
  *data = from;
  *length = static_cast<int64_t>(n);
  return vek::status_ok;
}

}  // namespace

inline std::string utf8_of(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i
    // uses up the second unit. A high surrogate at the very end has no partner and falls through
    // to the three-byte form.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // The shift binds tighter than the or: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The journal comes before the extension and the pool because both are created with it. The
// instance comes last, as its options and later requests rely on the rest.
inline http_client::http_client(const http_client_settings &s) {
  context_ = host_journal_context(1);
  vek::journal_parameters jp{context_, {}};
  journal_ = host_handle_slot<vek::handle_create_journal_fn>(vek::handle_create_journal)(
      vek_host_handle, &jp, nullptr, "HTTP Client Journal");
  extension_ = host_handle_slot<vek::handle_load_extension_fn>(vek::handle_load_extension)(
      vek_host_handle, vek::http_extension_name, vek::http_extension_name_length, journal_);
  const vek::named_pool_parameters pp{vek::named_pool_kind, 0, {}};
  pool_ = host_handle_slot<vek::handle_create_pool_fn>(vek::handle_create_pool)(
      vek_host_handle, &pp, journal_, "vekhtlua pool");
  wait_set_ = vek::http_wait_record_init(&wait_) == vek::status_ok;
  // The order must match the http_handle_ constants by which prepared picks a handle. A wrong
  // place would have a routine read its state as the wrong type, as request_text_routine takes a
  // text source and the others a callback descriptor.
  void *routines[vek::http_handle_count] = {
      reinterpret_cast<void *>(&response_routine), reinterpret_cast<void *>(&request_routine),
      reinterpret_cast<void *>(&header_out_routine), reinterpret_cast<void *>(&header_in_routine),
      reinterpret_cast<void *>(&request_text_routine), reinterpret_cast<void *>(&header_in_routine)};
  for (size_t i = 0; i < vek::http_handle_count; ++i)
    host_make_callback(routines[i], &handles_[i], nullptr, vek_module_handle);
  // Leaves instance_ null, so ready() is false; the destructor still releases whatever was made up
  // to here.
  if (extension_ == nullptr || !wait_set_) return;

  vek::http_client_options o{};
  // The options only point into the settings' strings; the lengths are in bytes.
  o.url = s.url.data();
  o.url_length = s.url.size();
  o.user = s.user.data();
  o.user_length = s.user.size();
  o.password = s.password.data();
  o.password_length = s.password.size();
  o.proxy_url = s.proxy_url.data();
  o.proxy_url_length = s.proxy_url.size();
  o.proxy_user = s.proxy_user.data();
  o.proxy_user_length = s.proxy_user.size();
  o.proxy_password = s.proxy_password.data();
  o.proxy_password_length = s.proxy_password.size();
  // The record is a member, unlike the options, which end with the constructor.
  o.wait = &wait_;
  o.encoding = vek::encoding_utf8;
  o.flags = vek::http_default_flags;
  o.token_authentication = s.token ? 1 : 0;
  instance_ = vek::interface_call<void *>(extension_, vek::http_ext_create_client,
                                          static_cast<const vek::http_client_options *>(&o),
                                          journal_, "HTTP Client");
}

inline http_client::~http_client() {
  // The instance goes first, while the handles, wait record, journal and pool it was set up with
  // still exist. The extension goes last.
  release_instance();
  for (void *&h : handles_)
    if (h != nullptr) host_free_callback(std::exchange(h, nullptr));
  // Only a record whose initialisation succeeded is released.
  if (wait_set_) vek::http_wait_record_release(&wait_);
  for (void *object : {journal_, context_, pool_, extension_})
    if (object != nullptr) vek::interface_call<void>(object, vek::interface_release_slot);
}

inline void http_client::release_instance() {
  // The member is cleared before the call, so a second release, such as the destructor's after a
  // test's own, does nothing.
  if (instance_ != nullptr)
    vek::interface_call<vek::status_t>(std::exchange(instance_, nullptr), vek::http_instance_release);
}

// The descriptors of one request. The _arg pointers lead into the object itself, so it must not be
// copied and has to live until the slot returns; the request methods keep it as a local for that.
struct http_client::prepared {
  vek::http_callback_descriptor response{}, header_out{}, request{}, header_in{};
  vek::http_text_source request_text{};

  prepared(http_client &c, const http_request_args &a) {
    response = {c.handles_[vek::http_handle_response], &c.calls};
    header_out = {c.handles_[vek::http_handle_header_out], &c.calls};
    request = {c.handles_[vek::http_handle_request], &c.calls};
    header_in = {c.handles_[vek::http_handle_header_in], &c.calls};
    // The source refers to the caller's string without copying it, so the string must stay
    // unchanged during the request.
    if (a.request_text != nullptr)
      request_text = {c.handles_[vek::http_handle_request_text], &c.calls,
                      a.request_text->size(), a.request_text->size(), 0,
                      a.request_text->data()};
    // A null pointer tells the slot that there is no such callback, although every descriptor is
    // filled in.
    response_arg = a.response ? &response : nullptr;
    header_out_arg = a.header_out ? &header_out : nullptr;
    header_in_arg = a.header_in ? &header_in : nullptr;
    // The slot takes either kind through one untyped argument. The text wins when both the text
    // and the pieces are asked for.
    request_arg = a.request_text != nullptr ? static_cast<void *>(&request_text)
                  : a.request               ? static_cast<void *>(&request)
                                            : nullptr;
  }
  void *response_arg, *header_out_arg, *header_in_arg, *request_arg;
};

inline http_result http_client::finish(vek::status_t status, int32_t code) {
  http_result r;
  r.status = status;
  r.code = code;
  if (status != 0) {
    char16_t buffer[400];
    int32_t length = 0;
    // The length comes back in UTF-16 units, and just that part of the buffer is converted.
    vek::kernel_journal_message_text(journal_, status, buffer, int64_t{400}, &length);
    r.message = utf8_of(std::u16string_view(buffer, static_cast<size_t>(length)));
    return r;
  }
  if (instance_ == nullptr) return r;
  auto *text = vek::interface_call<char16_t *>(instance_, vek::http_client_status_text, pool_, code);
  if (text != nullptr) {
    // Reads up to the terminating NUL. The copy has to be made before the text goes back to the
    // pool it was allocated from.
    r.reason = utf8_of(text);
    vek::interface_call<void>(pool_, vek::named_pool_free, static_cast<void *>(text), int64_t{0},
                              0x4u);
  }
  return r;
}

// Only the header callbacks are passed; a response, a request or ranges set in the arguments are
// ignored.
inline http_result http_client::head(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(instance_, vek::http_client_head, &code,
                                                       p.header_in_arg, p.header_out_arg);
  return finish(s, code);
}

// With the default arguments the ranges are null and no callback is given.
inline http_result http_client::get(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(
      instance_, vek::http_client_get, a.ranges, int64_t{0}, int64_t{0}, &code, p.response_arg,
      p.header_in_arg, p.header_out_arg);
  return finish(s, code);
}

// An empty content type is passed as a null pointer with length 0; otherwise the length counts
// UTF-16 units, not bytes.
inline http_result http_client::post(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(
      instance_, vek::http_client_post, a.content_type.empty() ? nullptr : a.content_type.data(),
      static_cast<int64_t>(a.content_type.size()), uint32_t{vek::encoding_utf8}, int64_t{0},
      int64_t{0}, int64_t{0}, &code, p.request_arg, p.response_arg, p.header_in_arg,
      p.header_out_arg);
  return finish(s, code);
}

// Like post, but the slot gets no response callback, so calls.body stays as it was.
inline http_result http_client::put(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(
      instance_, vek::http_client_put, a.content_type.empty() ? nullptr : a.content_type.data(),
      static_cast<int64_t>(a.content_type.size()), uint32_t{vek::encoding_utf8}, int64_t{0},
      int64_t{0}, int64_t{0}, &code, p.request_arg, p.header_in_arg, p.header_out_arg);
  return finish(s, code);
}

// Passes the header callbacks alone, so a request body in the arguments is not sent.
inline http_result http_client::del(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(instance_, vek::http_client_delete,
                                                       int64_t{0}, int64_t{0}, &code,
                                                       p.header_in_arg, p.header_out_arg);
  return finish(s, code);
}

// Takes a response callback but no request source.
inline http_result http_client::trace(const http_request_args &a) {
  prepared p(*this, a);
  int32_t code = 0;
  vek::status_t s = vek::interface_call<vek::status_t>(
      instance_, vek::http_client_trace, int64_t{0}, int64_t{0}, int64_t{0}, &code,
      p.response_arg, p.header_in_arg, p.header_out_arg);
  return finish(s, code);
}

}  // namespace vektest

#endif
