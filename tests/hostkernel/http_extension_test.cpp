/*
 * The HTTP extension jvhttp: loaded by name through the host handle, its
 * client instances made from a client's options and released again.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "host/http.h"
#include "host/xml.h"
#include "hostkernel/services/http/http_extension.h"
#include "script/lib/http_wait.h"
#include "tests/support/module_session.h"

namespace {

void *load(const char16_t *name, int64_t length) {
  auto fn = reinterpret_cast<vek::handle_load_extension_fn>(
      static_cast<void **>(vek_host_handle)[vek::handle_load_extension]);
  return fn(vek_host_handle, name, length, nullptr);
}

void *create(void *extension, const vek::http_client_options *options, const char *name) {
  return vek::interface_call<void *>(extension, vek::http_ext_create_client, options,
                                     static_cast<void *>(nullptr), name);
}

TEST(HttpExtension, LoadsByNameWithoutRegardToCase) {
  vektest::module_session ms;
  struct row {
    const char16_t *name;
    int64_t length;
    bool loads;
  } rows[] = {
      {u"jvhttp", 6, true}, {u"JVHttp", 6, true}, {u"jvhttpx", 7, false}, {u"jvhtt", 5, false}};
  for (const row &r : rows) {
    void *extension = load(r.name, r.length);
    EXPECT_EQ(extension != nullptr, r.loads) << std::u16string(r.name).size();
    if (extension != nullptr) vek::interface_call<void>(extension, vek::http_ext_release);
  }
}

TEST(HttpExtension, ClientInstancesKeepTheirOwnCopiesOfTheOptions) {
  vektest::module_session ms;
  void *extension = load(vek::http_extension_name, vek::http_extension_name_length);
  ASSERT_NE(extension, nullptr);
  vek::http_wait_record record;
  ASSERT_EQ(vek::http_wait_record_init(&record), vek::status_ok);

  std::string url = "http://127.0.0.1:1/x";
  std::string user = "someone", password = "secret";
  vek::http_client_options options{};
  options.url = url.data();
  options.url_length = url.size();
  options.user = user.data();
  options.user_length = user.size();
  options.password = password.data();
  options.password_length = password.size();
  options.wait = &record;
  options.encoding = 20;
  options.flags = vek::http_default_flags;
  options.token_authentication = 1;

  EXPECT_EQ(create(extension, nullptr, "none"), nullptr);
  vek::http_client_options no_wait = options;
  no_wait.wait = nullptr;
  EXPECT_EQ(create(extension, &no_wait, "no wait record"), nullptr);

  void *instance = create(extension, &options, "HTTP Client");
  ASSERT_NE(instance, nullptr);
  url.assign(url.size(), '?');   /* the instance has its own copies */
  hk::http_instance *x = hk::find_http_instance(instance);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->name, "HTTP Client");
  EXPECT_EQ(x->url, "http://127.0.0.1:1/x");
  EXPECT_EQ(x->user, "someone");
  EXPECT_EQ(x->password, "secret");
  EXPECT_EQ(x->proxy_url, "");
  EXPECT_EQ(x->wait, &record);
  EXPECT_EQ(x->encoding, 20u);
  EXPECT_EQ(x->flags, 0xA4000000u);
  EXPECT_TRUE(x->token_authentication);
  EXPECT_EQ(hk::live_http_instances(), 1u);

  EXPECT_EQ(vek::interface_call<vek::status_t>(instance, vek::http_instance_release),
            vek::status_ok);
  EXPECT_EQ(hk::live_http_instances(), 0u);
  EXPECT_EQ(hk::find_http_instance(instance), nullptr);
  vek::http_wait_record_release(&record);
  vek::interface_call<void>(extension, vek::http_ext_release);
}

}  // namespace
