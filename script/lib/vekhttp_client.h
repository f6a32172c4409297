/*
 * What the parts of vekhttp share: the client object's checks, the
 * request that runs on a client while its extension operation runs, and
 * the texts the client converts in its pool.
 *
 * A request keeps, on the method's stack, the entry through which every
 * callback routine does its Lua work under protection: nothing a routine
 * raises unwinds through the extension.  A routine that fails keeps its
 * error in the request and tells the extension to stop; the method raises
 * the error once the extension has returned.
 */
#ifndef VEK_SCRIPT_LIB_VEKHTTP_CLIENT_H
#define VEK_SCRIPT_LIB_VEKHTTP_CLIENT_H

#include <cstddef>
#include <cstdint>

#include "host/http.h"
#include "lua.h"

namespace vek {

/* Stack slots of a request (slot 1 the client, 2 the options). */
enum request_slot : int {
  slot_response = 3,
  slot_response_parms,
  slot_request,
  slot_request_parms,
  slot_header_out,
  slot_header_out_parms,
  slot_header_in,
  slot_header_in_parms,
  slot_routine_entry,      /* the protected entry of the routines */
  slot_error_handler,      /* traceback_errfunc */
  slot_kept_error,         /* nil, or the error raised once the extension returns */
  request_slot_count = slot_kept_error,
};

struct http_request {
  lua_State *L;
  http_client_record *client;
  bool raised = false;            /* an error waits in slot_kept_error */
  bool close_requested = false;   /* close was called by a callback */
  const char *refusal = nullptr;  /* a header text that may not be sent */
  http_request *outer;

  http_request(lua_State *L, http_client_record *client);
  ~http_request();
  http_request(const http_request &) = delete;
  http_request &operator=(const http_request &) = delete;

  /* The request running on L, innermost first. */
  static http_request *innermost();
  /* The running request of client, or null. */
  static http_request *of(const http_client_record *client);
  /* True once the extension is to stop: an error kept, a refusal, a close. */
  bool stopping() const { return raised || close_requested || refusal != nullptr; }
};

/* The client at index; raises the argument error when it was released. */
http_client_record *check_client(lua_State *L, int index);
/* Releases everything the client holds and zeroes the record. */
void http_client_release(http_client_record *client);

/* Writes the journal to the log, after recording status with severity 4
 * when status is not 0. */
void route_journal(http_client_record *client, status_t status);

/* Conversion buffer growth: 0 or status_out_of_memory (the buffer is then
 * left empty). */
status_t grow_buffer(http_client_record *client, conversion_buffer *buffer, uint64_t capacity);

/* The session encoding's text of a UTF-16 text (length in units; 0 with a
 * non-null text: NUL-terminated) into buffer A; false when it could not be
 * measured or converted. */
bool utf16_to_session(http_client_record *client, const char16_t *text, int64_t units,
                      const char **out, size_t *out_length, status_t *status);
/* The UTF-16 text of a session (or, with the header transcoder, compiler)
 * encoding text into buffer B; its length in bytes, even. */
bool to_utf16(http_client_record *client, void *transcoder, const char *text, size_t length,
              const char16_t **out, int64_t *out_bytes, status_t *status);
/* A UTF-16 text as at most limit bytes of the session encoding, cut before
 * a character that would not fit; pushes it.  False when it could not be
 * converted. */
bool push_session_text(lua_State *L, const char16_t *text, int64_t units, size_t limit);

/* Units of a NUL-terminated UTF-16 text, measured by the client's UTF-16
 * services; negative when they could not. */
int64_t utf16_length(http_client_record *client, const char16_t *text);

/* The session's transcoders (national-language record). */
void *session_to_utf16();
void *session_from_utf16();
uint32_t session_encoding_id();
uint32_t compiler_encoding_id();

/* Texts returned to a script: at most this many bytes. */
constexpr size_t http_text_limit = 200;

}  // namespace vek

#endif
