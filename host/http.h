/*
 * Records of the HTTP client library (vekhttp) and the HTTP extension
 * jvhttp: the wait record through which the extension blocks the task,
 * and the statuses both sides use.
 */
#ifndef VEK_HOST_HTTP_H
#define VEK_HOST_HTTP_H

#include <cstddef>
#include <cstdint>

#include "host/named_pool.h"
#include "host/status.h"
#include "host/wait.h"

namespace vek {

/* ---- the wait record ---------------------------------------------------- */

struct http_wait_record;

/* Blocks for time (milliseconds): 0, or status_http_timed_wait_failed. */
using http_wait_timed_fn = status_t (*)(http_wait_record *record, int64_t time);
/* Blocks until the record's read or write event comes: 0,
 * status_http_wait_deadline or status_http_event_wait_failed. */
using http_wait_event_fn = status_t (*)(http_wait_record *record, void *event);

struct http_wait_record {
  http_wait_timed_fn timed_wait;
  http_wait_event_fn event_wait;
  void *read_event;
  void *write_event;
  event_binding read_binding;
  wait_block read_block;
  event_binding write_binding;
  wait_block write_block;
};
static_assert(sizeof(http_wait_record) == 144);
static_assert(offsetof(http_wait_record, timed_wait) == 0);
static_assert(offsetof(http_wait_record, event_wait) == 8);
static_assert(offsetof(http_wait_record, read_event) == 16);
static_assert(offsetof(http_wait_record, write_event) == 24);
static_assert(offsetof(http_wait_record, read_binding) == 32);
static_assert(offsetof(http_wait_record, read_block) == 56);
static_assert(offsetof(http_wait_record, write_binding) == 88);
static_assert(offsetof(http_wait_record, write_block) == 112);

constexpr char http_read_event_name[] = "KUBHttpWaitCB.readEvent";
constexpr char http_write_event_name[] = "KUBHttpWaitCB.writEvent";

/* ---- the extensions and their operations --------------------------------- */

inline constexpr char16_t http_extension_name[] = u"jvhttp";
inline constexpr char16_t uri_extension_name[] = u"jveuri";
inline constexpr int64_t http_extension_name_length = 6;
inline constexpr int64_t uri_extension_name_length = 6;

enum http_extension_slot : size_t {
  http_ext_release = 2,
  http_ext_create_client = 16,   /* http_create_client_fn */
};

enum http_instance_slot : size_t {
  http_instance_release = 2,
  http_client_status_text = 8,   /* http_status_text_fn */
  http_client_delete = 10,
  http_client_get = 12,
  http_client_head = 15,
  http_client_post = 24,
  http_client_put = 29,
  http_client_trace = 32,
};

enum uri_extension_slot : size_t {
  uri_ext_release = 2,
  uri_ext_make_uri = 11,         /* uri_make_fn */
};

enum uri_object_slot : size_t {
  uri_release = 2,
  uri_to_text = 9,               /* uri_to_text_fn */
};

/* Slot 15 of the national-language services and slot 72 of an encoding
 * service object. */
constexpr size_t nls_make_transcoder_from_request = 15;
constexpr size_t encoding_text_length = 72;

/* The request of slot 15: the kind (1) first, the rest zero. */
struct nls_transcoder_request {
  uint32_t kind;
  uint32_t zero0;
  uint64_t zero1[7];
};
static_assert(sizeof(nls_transcoder_request) == 64);
constexpr uint32_t nls_transcoder_request_kind = 1;

/* Slot 15: (services, encoding id, request, journal or null) -> a
 * transcoder from that encoding to UTF-16 (released through its slot 2),
 * or null, with a journal line saying why. */
using nls_make_transcoder_from_request_fn = void *(*)(void *services, int64_t encoding,
                                                      const nls_transcoder_request *request,
                                                      void *journal);
/* Slot 72: (object, text) -> the length of a NUL-ended text of the
 * object's encoding, in code units (UTF-16 units, else bytes), the NUL not
 * counted; -1 for a null text. */
using encoding_text_length_fn = int64_t (*)(void *object, const void *text);

/* ---- records handed to the extensions ------------------------------------ */

/* The options of http_ext_create_client; zero wherever nothing is set.  It
 * lives only while the operation runs. */
struct http_client_options {
  const char *url;
  uint64_t url_length;
  const char *proxy_url;
  uint64_t proxy_url_length;
  const char *user;
  uint64_t user_length;
  const char *password;
  uint64_t password_length;
  uint8_t zero0[16];
  http_wait_record *wait;
  uint32_t encoding;             /* of u_real_session_ce */
  uint32_t flags;
  uint8_t zero1[64];
  const char *proxy_user;
  uint64_t proxy_user_length;
  const char *proxy_password;
  uint64_t proxy_password_length;
  uint8_t zero2[8];
  uint8_t token_authentication;
  uint8_t zero3[23];
};
static_assert(sizeof(http_client_options) == 224);
static_assert(offsetof(http_client_options, wait) == 80);
static_assert(offsetof(http_client_options, encoding) == 88);
static_assert(offsetof(http_client_options, flags) == 92);
static_assert(offsetof(http_client_options, proxy_user) == 160);
static_assert(offsetof(http_client_options, proxy_user_length) == 168);
static_assert(offsetof(http_client_options, proxy_password) == 176);
static_assert(offsetof(http_client_options, proxy_password_length) == 184);
static_assert(offsetof(http_client_options, token_authentication) == 200);

constexpr uint32_t http_default_flags = 0xA4000000u;

/* Scheme codes of uri_components. */
enum uri_scheme : uint32_t {
  uri_scheme_http = 3,
  uri_scheme_https = 4,
};

struct uri_components {
  uint32_t encoding;
  uint32_t scheme;
  const char *host;
  uint64_t host_length;
  uint16_t port;
  uint8_t zero[558];
};
static_assert(sizeof(uri_components) == 584);
static_assert(offsetof(uri_components, host) == 8);
static_assert(offsetof(uri_components, host_length) == 16);
static_assert(offsetof(uri_components, port) == 24);

/* The descriptor of a script callback: the extension calls the handle's
 * routine with the descriptor first. */
struct http_callback_descriptor {
  void *handle;
  void *state;                   /* the script state */
};
static_assert(sizeof(http_callback_descriptor) == 16);

/* A request or header_in text given as a string, handed out line by line. */
struct http_text_source {
  void *handle;
  void *state;
  uint64_t length;
  uint64_t end;
  uint64_t position;
  const char *text;
};
static_assert(sizeof(http_text_source) == 48);
static_assert(offsetof(http_text_source, position) == 32);
static_assert(offsetof(http_text_source, text) == 40);

/* One range of a get; offsets keep 64 bits so that ranges past 4 GiB are
 * asked for as given. */
enum http_range_kind : uint32_t {
  http_range_between = 0,        /* first to second */
  http_range_from = 1,           /* first to the end */
  http_range_last = 2,           /* the last second bytes */
};

struct http_byte_range {
  uint32_t kind;
  uint32_t zero;
  uint64_t first;
  uint64_t second;
  http_byte_range *next;
};
static_assert(sizeof(http_byte_range) == 32);
static_assert(offsetof(http_byte_range, first) == 8);
static_assert(offsetof(http_byte_range, second) == 16);
static_assert(offsetof(http_byte_range, next) == 24);

constexpr int http_max_ranges = 10;

/* ---- the operations ----------------------------------------------------- */

using http_create_client_fn = void *(*)(void *extension, const http_client_options *options,
                                        void *journal, const char *name);
/* The reason text of a status code in UTF-16 (NUL-terminated) in the pool,
 * or null. */
using http_status_text_fn = char16_t *(*)(void *instance, void *pool, int32_t code);
using uri_make_fn = void *(*)(void *extension, const uri_components *components, void *journal);
using uri_to_text_fn = status_t (*)(void *uri, void *pool, uint32_t encoding, char **text,
                                    uint64_t *length);

/* The descriptors, text sources and ranges below are null when the script
 * gave no value for them; *code receives the HTTP status code. */
using http_head_fn = status_t (*)(void *instance, int32_t *code, void *header_in,
                                  void *header_out);
using http_get_fn = status_t (*)(void *instance, const http_byte_range *ranges, int64_t zero1,
                                 int64_t zero2, int32_t *code, void *response, void *header_in,
                                 void *header_out);
using http_post_fn = status_t (*)(void *instance, const char16_t *content_type,
                                  int64_t content_type_length, uint32_t encoding, int64_t zero1,
                                  int64_t zero2, int64_t zero3, int32_t *code, void *request,
                                  void *response, void *header_in, void *header_out);
using http_put_fn = status_t (*)(void *instance, const char16_t *content_type,
                                 int64_t content_type_length, uint32_t encoding, int64_t zero1,
                                 int64_t zero2, int64_t zero3, int32_t *code, void *request,
                                 void *header_in, void *header_out);
using http_delete_fn = status_t (*)(void *instance, int64_t zero1, int64_t zero2, int32_t *code,
                                    void *header_in, void *header_out);
using http_trace_fn = status_t (*)(void *instance, int64_t zero1, int64_t zero2, int64_t zero3,
                                   int32_t *code, void *response, void *header_in,
                                   void *header_out);

/* The routines behind the callback handles, called with their descriptor or
 * text source first. */
using http_response_routine = status_t (*)(http_callback_descriptor *d, const char *bytes,
                                           int64_t length, uint8_t flag);
using http_request_routine = status_t (*)(void *descriptor_or_source, const char **data,
                                          int64_t *length);
using http_header_out_routine = status_t (*)(http_callback_descriptor *d, const char16_t *text,
                                             int64_t length, uint8_t flag);
using http_header_in_routine = status_t (*)(void *descriptor_or_source, const char16_t **text,
                                            int64_t *length);

/* ---- the client record (the userdata of a client object) ----------------- */

struct conversion_buffer {
  uint64_t capacity;
  uint64_t used;
  uint64_t reserved;
  void *data;
};
static_assert(sizeof(conversion_buffer) == 32);

enum http_callback_handle : size_t {
  http_handle_response,
  http_handle_request,
  http_handle_header_out,
  http_handle_header_in,
  http_handle_request_text,
  http_handle_header_in_text,
  http_handle_count,
};

struct http_client_record {
  void *extension;
  void *instance;
  void *journal;
  void *journal_context;
  void *uri_extension;
  void *pool;
  void *utf16_services;
  void *header_transcoder;
  void *environment;
  http_wait_record wait;
  void *handles[http_handle_count];
  conversion_buffer buffers[3];  /* A session-encoding header, B UTF-16 header, C request bytes */
  uint8_t wait_set;
  char name[33];
};
static_assert(offsetof(http_client_record, wait) == 72);
static_assert(offsetof(http_client_record, handles) == 216);
static_assert(offsetof(http_client_record, buffers) == 264);
static_assert(offsetof(http_client_record, wait_set) == 360);
static_assert(offsetof(http_client_record, name) == 361);
static_assert(sizeof(http_client_record) == 400);

constexpr char http_client_metatable[] = "vek.lua.httpclient.meta";
constexpr char http_default_client_name[] = "HTTP Client";
constexpr size_t http_client_name_capacity = 32;

/* ---- statuses ------------------------------------------------------------ */

constexpr status_t status_http_pool_failed = status_code(0x80122463u);
constexpr status_t status_http_extension_failed = status_code(0x80122469u);
constexpr status_t status_uri_extension_failed = status_code(0x8012246Au);
constexpr status_t status_http_client_failed = status_code(0x8012246Cu);
constexpr status_t status_http_utf16_services_failed = status_code(0x8012246Du);
constexpr status_t status_http_conversion_failed = status_code(0x8012246Eu);

constexpr status_t status_http_timed_wait_failed = status_code(0x80BFC82Cu);
constexpr status_t status_http_event_wait_failed = status_code(0x80BFC82Du);
constexpr status_t status_http_wait_deadline = status_code(0x803FC1FCu);

}  // namespace vek

#endif
