/*
 * The host settings of jvhttp: time limits that end slow and endless
 * answers and routines that never finish, settings it cannot use, and
 * HTTPS whose peer and host name are verified against the system's or the
 * setting's trusted certificates (made here with openssl).
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostkernel/services/http/http_statuses.h"
#include "hostkernel/settings.h"
#include "tests/support/http_client_fixture.h"
#include "tests/support/http_server_process.h"
#include "tests/support/module_session.h"

namespace {

using vektest::http_client;
using vektest::http_request_args;

// Each char becomes one UTF-16 unit, which is right only for ASCII; a UTF-8 path would come out as
// wrong characters. It exists because the settings take UTF-16 text while file system paths here
// are narrow strings.
std::u16string u16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(HttpLimits, SlowAndEndlessAnswersEndAtTheTimeLimit) {
  vektest::module_session ms;
  ms.session().settings().set_integer(u"JVHTTP.TIMEOUT", 1);
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  for (const char *path : {"/slow/8000", "/endless"}) {
    // The clock starts before the client is built, so its setup counts towards the limit checked
    // below too.
    auto start = std::chrono::steady_clock::now();
    http_client c(server.url(path));
    http_request_args a;
    a.response = true;
    vektest::http_result out = c.get(a);
    EXPECT_EQ(out.status, hk::status_http_request_failed) << path;
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The text after the prefix depends on the run and is not compared.
    EXPECT_EQ(out.message.rfind("ERROR: The HTTP request failed: Operation timed out after ", 0), 0u)
        << out.message;
    // A transfer cut off by the limit must not make the final call, or the caller would take a
    // truncated body for a complete one.
    EXPECT_EQ(c.calls.finals, 0) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << path;
  }
}

TEST(HttpLimits, ARoutineThatNeverEndsTheBodyEndsAtTheTimeLimit) {
  vektest::module_session ms;
  ms.session().settings().set_integer(u"JVHTTP.TIMEOUT", 1);
  vektest::http_server_process server;
  ASSERT_NE(server.port(), 0);
  // The body routine is tried both with a piece that holds no bytes and with one that does,
  // because an endless body need not put anything on the wire.
  for (const char *piece : {"", "some bytes"}) {
    http_client c(server.url("/echo"));
    c.calls.request = {piece};
    // Setting next_request back to 0 each time the request routine runs makes it find the same
    // single piece again, so the list is never used up and the body never ends.
    c.calls.hook = [&](const char *routine) {
      if (std::string(routine) == "request") c.calls.next_request = 0;
      return vek::status_ok;
    };
    http_request_args a;
    a.request = true;
    vektest::http_result out = c.put(a);
    // Either status is accepted, as the limit may show up as the extension's own status or as a
    // failure reported by libcurl. Both texts must contain "time", as "Operation timed out" does.
    EXPECT_TRUE(out.status == hk::status_http_time_limit ||
                out.status == hk::status_http_request_failed)
        << out.message;
    EXPECT_NE(out.message.find("time"), std::string::npos) << out.message;
  }
}

TEST(HttpLimits, SettingsItCannotUseRefuseTheRequest) {
  vektest::module_session ms;
  // With integer false the setting gets the text "soon" and value is ignored; with true it gets
  // value as a number. The rows cover a wrong type both ways and the out-of-range numbers 0 and
  // -5.
  struct row {
    const char16_t *name;
    bool integer;
    int64_t value;
    const char *message;
  } rows[] = {
      {u"JVHTTP.TIMEOUT", false, 0,
       "ERROR: The host setting JVHTTP.TIMEOUT does not hold a value the HTTP extension can use."},
      {u"JVHTTP.TIMEOUT", true, 0,
       "ERROR: The host setting JVHTTP.TIMEOUT does not hold a value the HTTP extension can use."},
      {u"jvhttp.connect_timeout", true, -5,
       "ERROR: The host setting JVHTTP.CONNECT_TIMEOUT does not hold a value the HTTP extension "
       "can use."},
      {u"JVHTTP.CA_FILE", true, 3,
       "ERROR: The host setting JVHTTP.CA_FILE does not hold a value the HTTP extension can use."},
  };
  for (const row &r : rows) {
    hk::settings_store &store = ms.session().settings();
    if (r.integer) store.set_integer(r.name, r.value);
    else store.set_text(r.name, u"soon");
    // No server is started: the settings must be refused before a connection is tried, and a
    // failed connection would give a different status from the one expected.
    http_client c(std::string("http://127.0.0.1:1/"));
    vektest::http_result out = c.get({});
    EXPECT_EQ(out.status, hk::status_http_bad_setting);
    // The row set as jvhttp.connect_timeout expects JVHTTP.CONNECT_TIMEOUT in the message, so
    // setting names work in either case and are reported in capitals.
    EXPECT_EQ(out.message, r.message);
    // Without the removal a bad value would stay for the next row, whose request could then be
    // refused for the wrong setting.
    store.remove(r.name);
  }
}

/* A certificate and key for the names, made with openssl in dir. */
bool make_certificate(const std::filesystem::path &dir, const std::string &names) {
  // The certificate is self-signed, so the same cert.pem can serve as the trusted CA file. The key
  // is left unencrypted (-nodes) so that it loads without a passphrase, and the names go into
  // subjectAltName, against which the host is checked.
  std::vector<std::string> args = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                   "-keyout", (dir / "key.pem").string(), "-out",
                                   (dir / "cert.pem").string(), "-days", "2", "-subj",
                                   "/CN=vek test", "-addext", "subjectAltName=" + names};
  // Starting at -1 makes a run that sets no status count as a failure.
  int status = -1;
  vektest::program_output(args, &status);
  return status == 0;
}

TEST(HttpLimits, HttpsPeersAreVerified) {
  vektest::module_session ms;
  // The process id keeps test processes running at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vek-https-" + std::to_string(::getpid()));
  // The rows are trusted with a matching name, matching but not trusted, and trusted with another
  // name, so each check fails once by itself. A null message marks the success case; code is
  // compared only there.
  struct row {
    const char *names;
    bool trusted;
    int32_t code;
    const char *message;   /* start of the failure's text */
  } rows[] = {
      {"IP:127.0.0.1,DNS:localhost", true, 200, nullptr},
      {"IP:127.0.0.1,DNS:localhost", false, 0,
       "ERROR: The HTTP request failed: SSL certificate problem: "},
      {"DNS:other.example", true, 0, "ERROR: The HTTP request failed: SSL: no alternative "},
  };
  for (const row &r : rows) {
    std::filesystem::create_directories(dir);
    // The certificate must exist before the server starts, since the server is given the paths.
    // Each row makes a new key pair, so trust given in one row does not carry over.
    ASSERT_TRUE(make_certificate(dir, r.names));
    vektest::http_server_process server(
        {"--https", (dir / "cert.pem").string(), (dir / "key.pem").string()});
    ASSERT_NE(server.port(), 0);
    // The first row leaves the setting behind, so the untrusted row has to remove it. Only the
    // system's certificates then count, and the one just made is not among them.
    if (r.trusted)
      ms.session().settings().set_text(u"JVHTTP.CA_FILE", u16((dir / "cert.pem").string()));
    else
      ms.session().settings().remove(u"JVHTTP.CA_FILE");
    http_client c(server.url("/bytes/100000", "https"));
    http_request_args a;
    a.response = true;
    vektest::http_result out = c.get(a);
    if (r.message == nullptr) {
      EXPECT_EQ(out.status, 0) << out.message;
      EXPECT_EQ(out.code, r.code);
      EXPECT_EQ(c.calls.body.size(), 100000u);
    } else {
      EXPECT_EQ(out.status, hk::status_http_request_failed) << r.names;
      EXPECT_EQ(out.message.rfind(r.message, 0), 0u) << out.message;
      // Peer and name are verified during the TLS handshake, before a request is sent, so no body
      // byte may have arrived.
      EXPECT_TRUE(c.calls.body.empty());
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
