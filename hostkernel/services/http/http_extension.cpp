#include "hostkernel/services/http/http_extension.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "host/host_vector.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/http/http_request.h"
#include "hostkernel/services/http/http_statuses.h"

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

void erase_instance(http_instance *x) {
  std::erase_if(instances().live, [x](const auto &p) { return p.get() == x; });
}

/* Slot 2: a release during the instance's own request (from one of its
 * callbacks) ends the request, and the instance goes when it has ended. */
vek::status_t op_release(void *object) {
  http_instance *x = find_http_instance(object);
  if (x == nullptr) return vek::status_bad_request;
  if (x->running) x->release_pending = true;
  else erase_instance(x);
  return vek::status_ok;
}

/* Marks the instance busy while its request runs, and frees it afterwards
 * when it was released meanwhile. */
class running_request {
 public:
  explicit running_request(http_instance *x) : x_(x) { x_->running = true; }
  ~running_request() {
    x_->running = false;
    if (x_->release_pending) erase_instance(x_);
  }
  running_request(const running_request &) = delete;
  running_request &operator=(const running_request &) = delete;

 private:
  http_instance *x_;
};

vek::status_t perform(void *instance, const http_request_args &args, int32_t *code) {
  if (code != nullptr) *code = 0;
  http_instance *x = find_http_instance(instance);
  if (x == nullptr) return vek::status_bad_request;
  if (x->release_pending) return status_http_closed;
  if (x->running) return status_http_busy;
  running_request guard(x);
  try {
    return run_http_request(*x, args, code);
  } catch (const std::bad_alloc &) {
    return vek::status_out_of_memory;
  }
}

vek::status_t op_head(void *instance, int32_t *code, void *header_in, void *header_out) {
  return perform(instance,
                 {.method = http_method::head, .header_in = header_in, .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_head), vek::http_head_fn>);

vek::status_t op_get(void *instance, const vek::http_byte_range *ranges, int64_t, int64_t,
                     int32_t *code, void *response, void *header_in, void *header_out) {
  return perform(instance,
                 {.method = http_method::get, .ranges = ranges, .response = response,
                  .header_in = header_in, .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_get), vek::http_get_fn>);

/* The encoding is accepted and not used: bodies go as they are. */
vek::status_t op_post(void *instance, const char16_t *content_type, int64_t content_type_length,
                      uint32_t, int64_t, int64_t, int64_t, int32_t *code, void *request,
                      void *response, void *header_in, void *header_out) {
  return perform(instance,
                 {.method = http_method::post, .content_type = content_type,
                  .content_type_length = content_type_length, .request = request,
                  .response = response, .header_in = header_in, .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_post), vek::http_post_fn>);

vek::status_t op_put(void *instance, const char16_t *content_type, int64_t content_type_length,
                     uint32_t, int64_t, int64_t, int64_t, int32_t *code, void *request,
                     void *header_in, void *header_out) {
  return perform(instance,
                 {.method = http_method::put, .content_type = content_type,
                  .content_type_length = content_type_length, .request = request,
                  .header_in = header_in, .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_put), vek::http_put_fn>);

vek::status_t op_delete(void *instance, int64_t, int64_t, int32_t *code, void *header_in,
                        void *header_out) {
  return perform(instance,
                 {.method = http_method::del, .header_in = header_in, .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_delete), vek::http_delete_fn>);

vek::status_t op_trace(void *instance, int64_t, int64_t, int64_t, int32_t *code, void *response,
                       void *header_in, void *header_out) {
  return perform(instance,
                 {.method = http_method::trace, .response = response, .header_in = header_in,
                  .header_out = header_out},
                 code);
}
static_assert(std::is_same_v<decltype(&op_trace), vek::http_trace_fn>);

/* Slot 8: the reason of the last final status line, when it was for this
 * code and not empty, NUL-ended in the pool. */
char16_t *op_status_text(void *instance, void *pool, int32_t code) {
  http_instance *x = find_http_instance(instance);
  if (x == nullptr || pool == nullptr || x->last_code != code || x->last_reason.empty())
    return nullptr;
  size_t units = x->last_reason.size() + 1;
  auto *text = static_cast<char16_t *>(vek::interface_call<void *>(
      pool, vek::named_pool_alloc, static_cast<int64_t>(units * sizeof(char16_t)), 0u));
  if (text == nullptr) return nullptr;
  std::copy(x->last_reason.begin(), x->last_reason.end(), text);
  text[units - 1] = u'\0';
  return text;
}
static_assert(std::is_same_v<decltype(&op_status_text), vek::http_status_text_fn>);

void *op_create_client(void *self, const vek::http_client_options *options, void *journal,
                       const char *name) {
  if (options == nullptr || options->wait == nullptr || !curl_ready()) return nullptr;
  try {
    auto x = std::make_unique<http_instance>();
    fill_with_traps(x->slots, std::size(x->slots), trapped_object::http_instance);
    x->slots[vek::http_instance_release] = reinterpret_cast<void *>(&op_release);
    x->slots[vek::http_client_status_text] = reinterpret_cast<void *>(&op_status_text);
    x->slots[vek::http_client_delete] = reinterpret_cast<void *>(&op_delete);
    x->slots[vek::http_client_get] = reinterpret_cast<void *>(&op_get);
    x->slots[vek::http_client_head] = reinterpret_cast<void *>(&op_head);
    x->slots[vek::http_client_post] = reinterpret_cast<void *>(&op_post);
    x->slots[vek::http_client_put] = reinterpret_cast<void *>(&op_put);
    x->slots[vek::http_client_trace] = reinterpret_cast<void *>(&op_trace);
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
