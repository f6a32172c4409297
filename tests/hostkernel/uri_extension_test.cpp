/*
 * The URI extension jveuri: URI objects made from a scheme code, a host and
 * a port, written into a pool as the proxy URL a client uses.
 */
#include <string>

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "host/handle_services.h"
#include "host/host_vector.h"
#include "host/http.h"
#include "host/named_pool.h"
#include "host/xml.h"
#include "hostkernel/services/http/uri_extension.h"
#include "tests/support/module_session.h"

namespace {

// Loads the URI extension through the host handle, asks it for one URI object per row and has each
// object that is made write its text into a pool. Rows without a text must give no object. Texts
// go back to the pool and objects are released within the loop, so the count of live objects can
// be checked before the pool and the extension are released.
template <class Fn>
Fn host_handle_slot(size_t slot) {
  // The handle is read as an array of function pointers. The cast is unchecked, so Fn must be the
  // type that belongs to the slot; a wrong pair compiles and goes wrong only in the call.
  return reinterpret_cast<Fn>(static_cast<void **>(vek_host_handle)[slot]);
}

TEST(UriExtension, MakesHttpAndHttpsUrisOfPlainHostsOnly) {
  vektest::module_session ms;
  void *extension = host_handle_slot<vek::handle_load_extension_fn>(vek::handle_load_extension)(
      vek_host_handle, vek::uri_extension_name, vek::uri_extension_name_length, nullptr);
  ASSERT_NE(extension, nullptr);
  const vek::named_pool_parameters pp{vek::named_pool_kind, 0, {}};
  void *pool = host_handle_slot<vek::handle_create_pool_fn>(vek::handle_create_pool)(
      vek_host_handle, &pp, nullptr, "uri test pool");
  ASSERT_NE(pool, nullptr);

  struct row {
    // The row with scheme 5 has a host that other rows accept, so the scheme is what gets it
    // refused.
    uint32_t scheme;
    std::string host;
    // Port 0 leaves the port out of the text. A bare IPv6 address gets brackets, and one that
    // already has them does not get a second pair.
    uint16_t port;
    const char *text;   /* null: no object */
  } rows[] = {
      {vek::uri_scheme_http, "proxy.example", 8080, "http://proxy.example:8080"},
      {vek::uri_scheme_https, "proxy.example", 3128, "https://proxy.example:3128"},
      {vek::uri_scheme_http, "127.0.0.1", 0, "http://127.0.0.1"},
      {vek::uri_scheme_http, "::1", 3128, "http://[::1]:3128"},
      {vek::uri_scheme_http, "[::1]", 3128, "http://[::1]:3128"},
      {vek::uri_scheme_http, "", 80, nullptr},
      {vek::uri_scheme_http, "a/b", 80, nullptr},
      {vek::uri_scheme_http, "user:pw@host", 80, nullptr},
      {vek::uri_scheme_http, "host\r\nX: y", 80, nullptr},
      {vek::uri_scheme_http, "a b", 80, nullptr},
      {5, "proxy.example", 80, nullptr},
  };
  for (const row &r : rows) {
    vek::uri_components c{};
    c.encoding = vek::encoding_utf8;
    c.scheme = r.scheme;
    // Borrows the bytes of the row, which outlives the call; the length is passed apart from them.
    c.host = r.host.data();
    c.host_length = r.host.size();
    c.port = r.port;
    void *uri = vek::interface_call<void *>(extension, vek::uri_ext_make_uri,
                                            static_cast<const vek::uri_components *>(&c),
                                            static_cast<void *>(nullptr));
    EXPECT_EQ(uri != nullptr, r.text != nullptr) << r.host;
    // A refused row has no object and no text, so there is nothing to release.
    if (uri == nullptr) continue;
    char *text = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(vek::interface_call<vek::status_t>(uri, vek::uri_to_text, pool,
                                                 uint32_t{vek::encoding_utf8}, &text, &length),
              vek::status_ok);
    EXPECT_EQ(std::string(text, length), r.text);
    // The terminating zero is written after the text and is not part of length.
    EXPECT_EQ(text[length], '\0');
    // The text came from this pool and has to go back to it before the pool is released.
    vek::interface_call<void>(pool, vek::named_pool_free, static_cast<void *>(text), int64_t{0},
                              0x4u);
    vek::interface_call<vek::status_t>(uri, vek::uri_release);
  }
  // Covers the refused rows too: a refusal must not leave an object behind.
  EXPECT_EQ(hk::live_uri_objects(), 0u);
  vek::interface_call<void>(pool, vek::named_pool_release);
  vek::interface_call<void>(extension, vek::uri_ext_release);
}

}  // namespace
