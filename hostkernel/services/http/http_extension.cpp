#include "hostkernel/services/http/http_extension.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#include "hostkernel/interface_traps.h"
#include "hostkernel/services/area_state.h"

namespace hk {

namespace {

struct instance_list {
  std::vector<std::unique_ptr<http_instance>> live;
};

instance_list &instances() { return area_state<instance_list>(); }

/* libcurl's global state is set up once per process, before the first
 * client. */
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

std::string counted(const char *text, uint64_t length) {
  return text == nullptr || length == 0 ? std::string() : std::string(text, length);
}

vek::status_t op_release(void *object) {
  auto &live = instances().live;
  auto it = std::find_if(live.begin(), live.end(),
                         [object](const auto &p) { return p.get() == object; });
  if (it == live.end()) return vek::status_bad_request;
  live.erase(it);
  return vek::status_ok;
}

void *op_create_client(void *self, const vek::http_client_options *options, void *journal,
                       const char *name) {
  if (options == nullptr || options->wait == nullptr || !curl_ready()) return nullptr;
  try {
    auto x = std::make_unique<http_instance>();
    fill_with_traps(x->slots, std::size(x->slots), trapped_object::http_instance);
    x->slots[vek::http_instance_release] = reinterpret_cast<void *>(&op_release);
    x->extension = static_cast<host_extension *>(self);
    x->journal = journal;
    x->name = name != nullptr ? name : "";
    x->url = counted(options->url, options->url_length);
    x->proxy_url = counted(options->proxy_url, options->proxy_url_length);
    x->user = counted(options->user, options->user_length);
    x->password = counted(options->password, options->password_length);
    x->proxy_user = counted(options->proxy_user, options->proxy_user_length);
    x->proxy_password = counted(options->proxy_password, options->proxy_password_length);
    x->wait = options->wait;
    x->encoding = options->encoding;
    x->flags = options->flags;
    x->token_authentication = options->token_authentication != 0;
    instances().live.push_back(std::move(x));
    return instances().live.back().get();
  } catch (...) {
    return nullptr;
  }
}
static_assert(std::is_same_v<decltype(&op_create_client), vek::http_create_client_fn>);

}  // namespace

std::unique_ptr<host_extension> make_http_extension() {
  auto extension = std::make_unique<host_extension>("jvhttp");
  extension->slots[vek::http_ext_create_client] = reinterpret_cast<void *>(&op_create_client);
  return extension;
}

http_instance *find_http_instance(void *instance) {
  for (const auto &p : instances().live)
    if (p.get() == instance) return p.get();
  return nullptr;
}

size_t live_http_instances() { return instances().live.size(); }

}  // namespace hk
