/*
 * vekz.session_to_utf8: text in the session encoding converted to UTF-8
 * through the session's transcoder.
 *
 * The conversion is first tried into twice the text's length; a text that
 * needs more (a single byte of the session encoding can take three bytes
 * in UTF-8) is tried once more with room for the most any character can
 * take, so valid text is never refused for want of room.  A text that
 * still does not convert is a failure, reported through a journal.
 */
#include <cstdint>
#include <cstring>

#include "frame/globals.h"
#include "frame/journal_routing.h"
#include "host/handle_services.h"
#include "host/journal.h"
#include "lauxlib.h"
#include "script/lib/vekz_functions.h"

namespace vek {

namespace {

/* Bytes of UTF-8 that one byte of any session encoding can need at most. */
constexpr int64_t most_utf8_per_byte = 4;

constexpr char journal_name[] = "vekz.session_to_utf8";
constexpr int32_t journal_severity_note = 1;

void **handle_words() { return static_cast<void **>(vek_host_handle); }

bool needs_no_conversion() {
  if (vek_host_handle == nullptr) return false;
  void *nls = handle_words()[handle_nls_services];
  if (nls == nullptr) return false;
  auto nls_record = static_cast<const uint8_t *>(host_word(hv_nls));
  uint32_t encoding = 0;
  std::memcpy(&encoding, nls_record + nls_session_encoding, sizeof encoding);
  void *object = nullptr;
  status_t status = interface_call<status_t>(nls, nls_encoding_services, int64_t{encoding},
                                             int64_t{0}, &object);
  if (status_failed(status) || object == nullptr) return false;
  auto info = static_cast<const encoding_information *>(
      interface_word(object, encoding_services_information_word));
  return info != nullptr && (info->flags & encoding_flag_utf8_as_is) != 0;
}

void *session_transcoder() {
  auto nls_record = static_cast<uint8_t *>(host_word(hv_nls));
  void *transcoder = nullptr;
  std::memcpy(&transcoder, nls_record + nls_to_utf8, sizeof transcoder);
  return transcoder;
}

/* Converts into a new buffer of room bytes on the stack top; the length
 * written, or -1 when the transcoder refused. */
int64_t convert(lua_State *L, void *transcoder, const char *text, size_t length, int64_t room,
                status_t *status) {
  void *buffer = lua_newuserdata(L, static_cast<size_t>(room));
  int64_t written = 0;
  *status = interface_call<status_t>(transcoder, transcoder_convert, static_cast<const void *>(text),
                                     static_cast<int64_t>(length), buffer, room, &written,
                                     int64_t{0});
  if (status_failed(*status) || written < 0 || written > room) return -1;
  return written;
}

/* Records the failure in a journal and writes it to the session's log. */
void report_through_journal(status_t status) {
  if (vek_host_handle == nullptr) return;
  auto create = reinterpret_cast<handle_create_journal_fn>(handle_words()[handle_create_journal]);
  journal_parameters parameters{};
  void *journal = create(vek_host_handle, &parameters, nullptr, journal_name);
  if (journal == nullptr) return;
  kernel_journal_add_status(journal, journal_severity_note, status);
  journal_dump_to_log(session_default_environment(), journal, sink_flag_lines);
  interface_call<void>(journal, journal_release);
}

}  // namespace

int vekz_session_to_utf8(lua_State *L) {
  size_t length = 0;
  const char *text = luaL_checklstring(L, 1, &length);
  if (lua_toboolean(L, 2) && needs_no_conversion()) {
    lua_pushnil(L);
    return 1;
  }
  if (length == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  void *transcoder = session_transcoder();
  status_t status = status_bad_request;
  if (transcoder != nullptr && length <= INT32_MAX / most_utf8_per_byte) {
    int64_t n = convert(L, transcoder, text, length, 2 * static_cast<int64_t>(length), &status);
    if (n < 0) {
      lua_pop(L, 1);
      n = convert(L, transcoder, text, length,
                  most_utf8_per_byte * static_cast<int64_t>(length), &status);
    }
    if (n >= 0) {
      lua_pushlstring(L, static_cast<const char *>(lua_touserdata(L, -1)), static_cast<size_t>(n));
      return 1;
    }
    if (!status_failed(status)) status = status_bad_request;
  }
  report_through_journal(status);
  lua_pushnil(L);
  return 1;
}

}  // namespace vek
