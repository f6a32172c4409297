#include "hostkernel/services/http/uri_extension.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/handle_services.h"
#include "host/host_vector.h"
#include "host/http.h"
#include "host/named_pool.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/journal.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/session.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

struct uri_object {
  void *slots[12];               /* must stay first; slot 2 releases */
  std::string text;              /* UTF-8 */
};

struct uri_list {
  std::vector<std::unique_ptr<uri_object>> live;
};

uri_list &uris() { return area_state<uri_list>(); }

/* Letters, digits, '-', '.' and, for an IPv6 address, ':' (written in
 * brackets); a host given in brackets keeps them. */
bool plain_host(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' ||
           c == '.' || c == ':';
  });
}

vek::status_t op_release_uri(void *object) {
  auto &live = uris().live;
  auto it = std::find_if(live.begin(), live.end(),
                         [object](const auto &p) { return p.get() == object; });
  if (it == live.end()) return vek::status_bad_request;
  live.erase(it);
  return vek::status_ok;
}

/* Slot 9: the text in the encoding asked for, in the pool, NUL-ended. */
vek::status_t op_to_text(void *object, void *pool, uint32_t encoding, char **text,
                         uint64_t *length) {
  if (text != nullptr) *text = nullptr;
  if (length != nullptr) *length = 0;
  auto &live = uris().live;
  auto it = std::find_if(live.begin(), live.end(),
                         [object](const auto &p) { return p.get() == object; });
  if (it == live.end() || pool == nullptr || text == nullptr || length == nullptr)
    return vek::status_bad_request;
  std::string converted;
  if (!transcode(vek::encoding_utf8, static_cast<int32_t>(encoding), (*it)->text, &converted))
    return vek::status_bad_request;
  auto *block = static_cast<char *>(vek::interface_call<void *>(
      pool, vek::named_pool_alloc, static_cast<int64_t>(converted.size() + 1), 0u));
  if (block == nullptr) return vek::status_out_of_memory;
  std::memcpy(block, converted.data(), converted.size());
  block[converted.size()] = '\0';
  *text = block;
  *length = converted.size();
  return vek::status_ok;
}
static_assert(std::is_same_v<decltype(&op_to_text), vek::uri_to_text_fn>);

void *op_make_uri(void *, const vek::uri_components *c, void *journal) {
  if (c == nullptr || (c->host == nullptr && c->host_length != 0)) return nullptr;
  if (c->scheme != vek::uri_scheme_http && c->scheme != vek::uri_scheme_https) {
    journal_error_line(journal, "The URI extension makes only http and https URIs.");
    return nullptr;
  }
  std::string host;
  if (!transcode(static_cast<int32_t>(c->encoding), vek::encoding_utf8,
                 std::string_view(c->host, c->host_length), &host) ||
      !plain_host(host)) {
    journal_error_line(journal, "The URI's host is not a host name or address.");
    return nullptr;
  }
  try {
    auto u = std::make_unique<uri_object>();
    fill_with_traps(u->slots, std::size(u->slots), trapped_object::uri_object);
    u->slots[vek::uri_release] = reinterpret_cast<void *>(&op_release_uri);
    u->slots[vek::uri_to_text] = reinterpret_cast<void *>(&op_to_text);
    bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    u->text = std::string(c->scheme == vek::uri_scheme_https ? "https://" : "http://") +
              (ipv6 ? "[" + host + "]" : host);
    if (c->port != 0) u->text += ":" + std::to_string(c->port);
    uris().live.push_back(std::move(u));
    return uris().live.back().get();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
static_assert(std::is_same_v<decltype(&op_make_uri), vek::uri_make_fn>);

}  // namespace

std::unique_ptr<host_extension> make_uri_extension() {
  auto extension = std::make_unique<host_extension>("jveuri");
  extension->slots[vek::uri_ext_make_uri] = reinterpret_cast<void *>(&op_make_uri);
  return extension;
}

size_t live_uri_objects() { return uris().live.size(); }

}  // namespace hk
