/*
 * Carries out one request of a client instance, from the checks to the final status.
 * run_http_request reads the settings, checks the routines, URLs, ranges, header lines and content
 * type, stages the first part of an upload, and then fills a curl handle for an http_transfer. The
 * handlers given to that transfer pass header lines and body bytes to the script's routines. One
 * deadline covers the whole path, and release_pending is tested repeatedly along it, because the
 * client can be released while a routine runs. The instance's last_code and last_reason change
 * only when the request has succeeded.
 */
#include "hostkernel/services/http/http_request.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "hostkernel/services/http/header_lines.h"
#include "hostkernel/services/http/http_extension.h"
#include "hostkernel/services/http/http_settings.h"
#include "hostkernel/services/http/http_statuses.h"
#include "hostkernel/services/http/module_routines.h"
#include "hostkernel/services/http/transfer.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using clock = std::chrono::steady_clock;

/* Upload bytes read before the request starts: a body that ends within
 * them is sent with its length, a longer one in chunks. */
constexpr size_t upload_read_ahead = 64 * 1024;

/* Slack past curl's own time limit before the transfer is ended here. */
constexpr auto deadline_slack = std::chrono::seconds(2);

// These deleters let unique_ptr free curl's objects on each early return.
struct easy_deleter {
  void operator()(CURL *e) const { curl_easy_cleanup(e); }
};
struct list_deleter {
  void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct url_deleter {
  void operator()(CURLU *u) const { curl_url_cleanup(u); }
};

// Keeps the insert in the session under the status and hands the status back, so that a caller can
// fail in one return statement.
vek::status_t fail(vek::status_t status, std::string insert) {
  session::current().inserts().set_for(status, {std::move(insert)});
  return status;
}

/* Hides every secret of the instance in a text that goes to a journal. */
std::string without_secrets(std::string text, const std::vector<std::string> &secrets) {
  for (const std::string &secret : secrets) {
    // An empty secret matches at every position and each match would insert three more characters,
    // so the loop would never end.
    if (secret.empty()) continue;
    // The search resumes behind the three asterisks just written; otherwise a secret such as "*"
    // would be found again in its own replacement.
    for (size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3))
      text.replace(at, secret.size(), "***");
  }
  return text;
}

/* The scheme of a URL, lower case, after curl's own parse; a URL curl
 * cannot parse gives curl's error text instead. */
vek::status_t check_url(const std::string &url, bool proxy, std::vector<std::string> *secrets) {
  std::unique_ptr<CURLU, url_deleter> u(curl_url());
  if (!u) return vek::status_out_of_memory;
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(),
                              CURLU_NON_SUPPORT_SCHEME | (proxy ? CURLU_DEFAULT_SCHEME : 0));
  if (rc != CURLUE_OK)
    return fail(status_http_request_failed,
                std::string(proxy ? "the proxy URL: " : "") + curl_url_strerror(rc));
  for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD}) {
    char *text = nullptr;
    if (curl_url_get(u.get(), part, &text, CURLU_URLDECODE) == CURLUE_OK && text != nullptr)
      secrets->push_back(text);
    curl_free(text);
    text = nullptr;
    if (curl_url_get(u.get(), part, &text, 0) == CURLUE_OK && text != nullptr)
      secrets->push_back(text);
    curl_free(text);
  }
  char *scheme = nullptr;
  std::string s;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme != nullptr)
    s = scheme;
  curl_free(scheme);
  if (s != "http" && s != "https") return fail(status_http_bad_scheme, without_secrets(s, *secrets));
  return vek::status_ok;
}

/* The header lines of the script, checked, as curl takes them. */
vek::status_t read_header_lines(const http_instance &x, void *header_in,
                                clock::time_point deadline, int64_t limit_seconds,
                                std::vector<std::string> *lines) {
  if (header_in == nullptr) return vek::status_ok;
  while (true) {
    // Release and time are tested before each piece, since the routine decides how many pieces
    // there are and could otherwise keep the request here without limit.
    if (x.release_pending) return status_http_closed;
    if (clock::now() >= deadline)
      return fail(status_http_time_limit, std::to_string(limit_seconds));
    std::u16string piece;
    bool end = false;
    if (vek::status_t s = call_header_in(header_in, &piece, &end)) return s;
    if (end) return vek::status_ok;
    // One carriage return at the end is dropped, so lines ending in CR pass the header check. A
    // piece that is then empty is skipped and does not end the list; only the routine's end status
    // does.
    if (!piece.empty() && piece.back() == u'\r') piece.pop_back();
    if (piece.empty()) continue;
    std::string line;
    if (!utf16_to_utf8(piece, &line) || !is_request_header(line)) return status_http_bad_header;
    lines->push_back(curl_header_line(line));
  }
}

/* "a-b,c-,-d" of a range list, at most http_max_ranges records. */
vek::status_t range_text(const vek::http_byte_range *ranges, std::string *out) {
  int count = 0;
  for (const vek::http_byte_range *r = ranges; r != nullptr; r = r->next) {
    // The count also bounds the walk, so a list whose next pointers form a circle is refused
    // instead of being followed forever.
    if (++count > vek::http_max_ranges) return status_http_bad_ranges;
    if (!out->empty()) out->push_back(',');
    // A range between 0 and 99, one from 500 and one for the last 20 bytes give "0-99,500-,-20".
    switch (r->kind) {
      case vek::http_range_between:
        *out += std::to_string(r->first) + "-" + std::to_string(r->second);
        break;
      case vek::http_range_from: *out += std::to_string(r->first) + "-"; break;
      case vek::http_range_last: *out += "-" + std::to_string(r->second); break;
      default: return status_http_bad_ranges;
    }
  }
  return vek::status_ok;
}

/* Reads the body's first pieces: ended when the body is all there. */
vek::status_t read_ahead(const http_instance &x, void *request, clock::time_point deadline,
                         int64_t limit_seconds, std::string *staged, bool *ended) {
  *ended = request == nullptr;
  // The size is tested between pieces, so staged can grow past the limit by part of a piece. Two
  // pieces of 40 KiB leave 80 KiB staged with ended still false, even if the next call would have
  // reported the end.
  while (!*ended && staged->size() < upload_read_ahead) {
    if (x.release_pending) return status_http_closed;
    if (clock::now() >= deadline)
      return fail(status_http_time_limit, std::to_string(limit_seconds));
    std::string piece;
    if (vek::status_t s = call_request(request, &piece, ended)) return s;
    *staged += piece;
  }
  return vek::status_ok;
}

void set_credentials(CURL *e, const http_instance &x) {
  // With token authentication the password field holds the bearer token, and the user name is not
  // sent.
  if (x.token_authentication) {
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BEARER));
    curl_easy_setopt(e, CURLOPT_XOAUTH2_BEARER, x.password.c_str());
  } else if (!x.user.empty() || !x.password.empty()) {
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_USERNAME, x.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, x.password.c_str());
  }
  /* An empty proxy also keeps curl from taking one from the environment. */
  curl_easy_setopt(e, CURLOPT_PROXY, x.proxy_url.c_str());
  if (!x.proxy_user.empty() || !x.proxy_password.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, x.proxy_user.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, x.proxy_password.c_str());
  }
}

void set_safety(CURL *e, const http_settings &settings) {
  // Without this, curl may use signals for its timeouts, which does not suit a process with
  // several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 3xx answer reaches the script as the final status.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes curl require that the certificate names the host being contacted.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) {
    curl_easy_setopt(e, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, settings.ca_file.c_str());
  }
  // read_http_settings caps a limit at 86400 seconds, so the product is at most 86,400,000 and
  // fits a long of 32 bits.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout_seconds * 1000));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connect_timeout_seconds * 1000));
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  /* Bodies reach the script as they were sent. */
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
}

// Chooses curl's options for the method. The length is set only when it is known: 0 without a
// body, or the staged size when the body ended during the read-ahead. Otherwise it stays unset,
// because more pieces will follow.
void set_method(CURL *e, http_method method, bool has_body, bool ended, size_t length) {
  switch (method) {
    case http_method::head: curl_easy_setopt(e, CURLOPT_NOBODY, 1L); break;
    case http_method::get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
    case http_method::post:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      if (!has_body || ended)
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
      break;
    case http_method::put:
      curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
      if (!has_body || ended)
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
      break;
    case http_method::del: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    case http_method::trace: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "TRACE"); break;
  }
}

}  // namespace

vek::status_t run_http_request(http_instance &x, const http_request_args &args, int32_t *code) {
  // Cleared first, so that each failure below leaves 0 in the caller's code.
  if (code != nullptr) *code = 0;
  http_settings settings;
  if (vek::status_t s = read_http_settings(&settings)) return s;
  const auto limit = std::chrono::seconds(settings.timeout_seconds);
  // The clock starts before the script's header and body routines are called, so their time counts
  // too. With the default of 300 seconds the deadline lies 302 seconds ahead.
  const clock::time_point deadline = clock::now() + limit + deadline_slack;

  // A null routine means the caller does not want that part; one that is given must be known
  // before anything is sent.
  for (void *d : {args.request, args.response, args.header_in, args.header_out})
    if (d != nullptr && !routine_known(d)) return status_unknown_callback;

  // Starts with the instance's own credentials; check_url adds those written inside the two URLs.
  std::vector<std::string> secrets = {x.user, x.password, x.proxy_user, x.proxy_password};
  if (vek::status_t s = check_url(x.url, false, &secrets)) return s;
  if (!x.proxy_url.empty())
    if (vek::status_t s = check_url(x.proxy_url, true, &secrets)) return s;

  std::string ranges;
  if (args.method == http_method::get && args.ranges != nullptr)
    if (vek::status_t s = range_text(args.ranges, &ranges)) return s;

  std::vector<std::string> lines;
  if (vek::status_t s =
          read_header_lines(x, args.header_in, deadline, settings.timeout_seconds, &lines))
    return s;
  // The last header_in call may have reported the end and released the client as well, which
  // read_header_lines does not test after an end.
  if (x.release_pending) return status_http_closed;

  bool uploads = args.method == http_method::post || args.method == http_method::put;
  std::string content_type;
  if (uploads && args.content_type != nullptr && args.content_type_length > 0) {
    std::u16string_view units(args.content_type, static_cast<size_t>(args.content_type_length));
    if (!utf16_to_utf8(units, &content_type) || !is_header_value(content_type))
      return status_http_bad_header;
  }

  std::string staged;
  bool ended = true;
  // A request routine given with a method that has no upload is never called.
  void *request = uploads ? args.request : nullptr;
  if (uploads)
    if (vek::status_t s =
            read_ahead(x, request, deadline, settings.timeout_seconds, &staged, &ended))
      return s;
  if (x.release_pending) return status_http_closed;

  std::unique_ptr<CURL, easy_deleter> easy(curl_easy_init());
  curl_slist *raw = nullptr;
  auto add = [&raw](const std::string &line) {
    // On failure curl_slist_append returns null and leaves the old list intact, so raw keeps the
    // old head and the lines added so far can still be freed.
    curl_slist *next = curl_slist_append(raw, line.c_str());
    if (next != nullptr) raw = next;
    return next != nullptr;
  };
  // A name with nothing after the colon tells curl to leave out a header it would add itself. This
  // stops the wait for a 100 answer before an upload, and below it stops curl's default form
  // content type.
  bool listed = easy != nullptr && add("Expect:");
  if (uploads) listed = listed && add(content_type.empty() ? "Content-Type:" : "Content-Type: " + content_type);
  for (const std::string &line : lines) listed = listed && add(line);
  // Takes ownership before listed is tested, so a list built halfway is freed as well. curl does
  // not copy the list, so it must live until the transfer has ended.
  std::unique_ptr<curl_slist, list_deleter> headers(raw);
  if (!listed) return vek::status_out_of_memory;

  CURL *e = easy.get();
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_URL, x.url.c_str());
  set_safety(e, settings);
  set_credentials(e, x);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  if (!ranges.empty()) curl_easy_setopt(e, CURLOPT_RANGE, ranges.c_str());
  // Must come before staged is moved into the transfer below, as its size is the length announced.
  set_method(e, args.method, request != nullptr, ended, staged.size());

  int32_t final_code = 0;
  std::u16string final_reason;
  void *response = args.method == http_method::head || args.method == http_method::del
                       ? nullptr
                       : args.response;
  vek::status_t closed = status_http_closed;
  vek::status_t transfer_failure = 0;
  CURLcode result;
  {
    http_transfer t(e, x.wait);
    t.deadline(deadline);
    t.on_header([&](std::string_view bytes) -> vek::status_t {
      std::string_view line = without_line_end(bytes);
      // The empty line that closes a header block is not passed on; call_header_out relies on
      // this.
      if (line.empty()) return vek::status_ok;
      int status = 0;
      std::string reason;
      bool first = parse_status_line(line, &status, &reason);
      // Each status line replaces the one before, so a 100 followed by a 200 leaves 200 as the
      // final code. This happens even when no header_out routine was given.
      if (first) {
        final_code = status;
        final_reason = header_to_utf16(reason);
      }
      if (args.header_out == nullptr) return vek::status_ok;
      if (x.release_pending) return closed;
      vek::status_t s = call_header_out(args.header_out, header_to_utf16(line), first);
      // A routine's own failure takes precedence over a release that came during the same call.
      return s != 0 ? s : x.release_pending ? closed : vek::status_ok;
    });
    t.on_body([&](std::string_view bytes) -> vek::status_t {
      // Body bytes are accepted and dropped when nobody reads them, so the transfer can still
      // complete.
      if (response == nullptr) return vek::status_ok;
      if (x.release_pending) return closed;
      vek::status_t s = call_response(response, bytes, false);
      return s != 0 ? s : x.release_pending ? closed : vek::status_ok;
    });
    if (request != nullptr)
      t.upload_from(
          [&](std::string &piece, bool &end) -> vek::status_t {
            if (x.release_pending) return closed;
            // The bare status is enough here; the seconds for its insert are added after the
            // transfer.
            if (clock::now() >= deadline) return status_http_time_limit;
            vek::status_t s = call_request(request, &piece, &end);
            return s != 0 ? s : x.release_pending ? closed : vek::status_ok;
          },
          std::move(staged), ended);
    else
      t.upload_from(nullptr, std::move(staged), true);
    result = t.run();
    transfer_failure = t.failure();
  }

  // The transfer was ended from this side, so the stored status tells more than curl's general
  // abort code.
  if (result == CURLE_ABORTED_BY_CALLBACK && transfer_failure != 0) {
    if (transfer_failure == status_http_time_limit)
      return fail(status_http_time_limit, std::to_string(settings.timeout_seconds));
    return transfer_failure;
  }
  if (result == CURLE_OPERATION_TIMEDOUT && clock::now() >= deadline)
    return fail(status_http_time_limit, std::to_string(settings.timeout_seconds));
  if (result != CURLE_OK) {
    // curl may leave the error buffer empty, in which case the general text for the result code is
    // used.
    std::string text = error[0] != 0 ? error : curl_easy_strerror(result);
    return fail(status_http_request_failed, without_secrets(text, secrets));
  }
  if (response != nullptr) {
    // The closing call carries no bytes and last set. It is made only after a transfer that
    // succeeded, and a failure it returns still fails the request, leaving last_code and
    // last_reason as they were.
    vek::status_t s = call_response(response, {}, true);
    if (s != 0) return s;
  }
  x.last_code = final_code;
  x.last_reason = final_reason;
  if (code != nullptr) *code = final_code;
  return vek::status_ok;
}

}  // namespace hk
