/*
 * Journal routing: a sink record on the stack of journal_dump_to_log
 * receives the journal's messages and writes them to the log in the
 * session encoding.
 *
 * Texts are cut into chunks and pieces only at character boundaries, and a
 * chunk that the transcoder cannot convert is converted here without
 * losing what the session encoding can show.
 */
#include "frame/journal_routing.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>

#include "frame/globals.h"
#include "frame/text_boundaries.h"
#include "host/handle_services.h"
#include "host/services.h"

namespace vek {

namespace {

/* Every converted unit takes at most 4 bytes (a pair of units, 4 bytes,
 * in UTF-8; a unit of the BMP up to 4 bytes in GB 18030). */
constexpr int64_t chunk_bytes = 4 * journal_chunk_units;

status_t method_noop(journal_sink *) { return 0; }

void **host_handle_words() { return static_cast<void **>(vek_host_handle); }

void *nls_services() {
  return vek_host_handle != nullptr ? host_handle_words()[handle_nls_services] : nullptr;
}

bool multibyte_session() { return vek_host_vector != nullptr && session_is_multibyte(); }

/* The session encoding id: the host setting, else the national-language
 * service's answer. */
void find_session_encoding(journal_sink &sink) {
  sink.encoding_size = sizeof sink.encoding;
  auto get_setting =
      reinterpret_cast<handle_get_setting_fn>(host_handle_words()[handle_get_setting]);
  status_t rc = get_setting(vek_host_handle, setting_session_encoding,
                            setting_session_encoding_length, setting_integer, &sink.encoding,
                            &sink.encoding_size);
  sink.encoding_size = sizeof sink.encoding;
  if (rc == 0) return;
  sink.encoding = 0;
  if (void *nls = nls_services())
    sink.encoding = interface_call<int32_t>(nls, nls_session_encoding_id);
}

void *make_transcoder(int64_t encoding) {
  void *nls = nls_services();
  if (nls == nullptr) return nullptr;
  return interface_call<void *>(nls, nls_make_transcoder, encoding, int64_t{0}, int64_t{0});
}

void release_transcoder(void *transcoder) {
  if (transcoder != nullptr) interface_call<void>(transcoder, transcoder_release);
}

/* The '?' that stands for a character the session encoding cannot show. */
constexpr char unshown = '?';

/* Converts units without a transcoder into out (room for 4 bytes a unit):
 * UTF-8 for a UTF-8 session, the units below 256 for a Latin-1 session,
 * ASCII for any other; one '?' for every character that does not fit and
 * for a half of a surrogate pair on its own.  Returns the bytes written. */
size_t convert_without_transcoder(const char16_t *units, size_t count, int64_t encoding,
                                  char *out) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (utf16_high_surrogate(units[i]) && i + 1 < count && utf16_low_surrogate(units[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (utf16_high_surrogate(units[i]) || utf16_low_surrogate(units[i])) {
      out[n++] = unshown;
      continue;
    }
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else if (encoding == encoding_utf8) {
      if (c < 0x800) {
        out[n++] = static_cast<char>(0xC0 | (c >> 6));
      } else if (c < 0x10000) {
        out[n++] = static_cast<char>(0xE0 | (c >> 12));
        out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      } else {
        out[n++] = static_cast<char>(0xF0 | (c >> 18));
        out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      }
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (encoding == encoding_latin1 && c < 0x100) {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = unshown;
    }
  }
  return n;
}

/* Converts a chunk into out (chunk_bytes + 1 bytes) and ends it with a NUL;
 * returns its length in bytes. */
size_t convert_chunk(const journal_sink &sink, const char16_t *units, size_t count, char *out) {
  if (sink.transcoder != nullptr) {
    int64_t length = 0;
    auto convert = reinterpret_cast<transcoder_convert_fn>(
        interface_word(sink.transcoder, transcoder_convert));
    status_t rc = convert(sink.transcoder, units, static_cast<int64_t>(2 * count), out,
                          chunk_bytes, &length, 0);
    if (rc == 0 && length >= 0 && length <= chunk_bytes) {
      out[length] = '\0';
      return static_cast<size_t>(length);
    }
  }
  size_t length = convert_without_transcoder(units, count, sink.encoding, out);
  out[length] = '\0';
  return length;
}

void write_formatted(const journal_sink &sink, const char *format, const char *text) {
  if (sink.flags & sink_flag_alternative) host_target_printf_alt(sink.target, format, text);
  else host_target_printf(sink.target, format, text);
}

bool ends_with_marker(const char *text, size_t length) {
  static constexpr char marker[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  return length >= sizeof marker && std::memcmp(text + length - sizeof marker, marker, 8) == 0;
}

/* The level prefix of a message kind, or null for none. */
const char *level_prefix(int32_t kind) {
  if (kind == journal_kind_plain || kind == journal_kind_info) return nullptr;
  if (kind == journal_kind_note) return "%3z%s";
  if (kind == journal_kind_warning) return "%2z%s";
  return "%1z%s";
}

}  // namespace

status_t journal_sink_write_text(journal_sink *sink, const char16_t *text, int64_t length,
                                 int32_t kind) {
  if (sink == nullptr || text == nullptr || length < 1) return 0;
  auto units = static_cast<size_t>(length);
  const char *format = "%s";
  if ((sink->flags & sink_flag_levels) && level_prefix(kind) != nullptr) {
    const char16_t *colon = std::find(text, text + units, u':');
    if (colon != text + units) {
      size_t drop = static_cast<size_t>(colon - text) + 1;
      if (drop < units && text[drop] == u' ') ++drop;
      if (drop == units) return 0;
      text += drop;
      units -= drop;
      format = level_prefix(kind);
    }
  }
  std::array<char, chunk_bytes + 1> out;
  while (units > 0) {
    size_t count = utf16_cut(text, units, static_cast<size_t>(journal_chunk_units));
    size_t bytes = convert_chunk(*sink, text, count, out.data());
    if ((sink->flags & sink_flag_lines) && ends_with_marker(out.data(), bytes))
      host_target_marker(sink->target);
    else
      write_formatted(*sink, format, out.data());
    text += count;
    units -= count;
  }
  return 0;
}

status_t journal_sink_write_bytes(journal_sink *sink, const char *bytes, uint64_t length) {
  if (sink == nullptr || bytes == nullptr) return 0;
  const bool multibyte = multibyte_session();
  std::array<char, journal_byte_piece + 1> piece;
  while (length > 0) {
    size_t n = std::min<uint64_t>(length, journal_byte_piece);
    if (multibyte) {
      size_t whole = utf8_cut(bytes, static_cast<size_t>(std::min<uint64_t>(length, SIZE_MAX)), n);
      if (whole > 0) n = whole;
    }
    std::memcpy(piece.data(), bytes, n);
    piece[n] = '\0';
    write_formatted(*sink, "%s", piece.data());
    bytes += n;
    length -= n;
  }
  return 0;
}

status_t journal_dump_to_log(void *target, void *journal, uint32_t flags) {
  if (journal == nullptr || vek_host_handle == nullptr) return status_bad_request;
  if (interface_call<uint8_t>(journal, journal_holds_messages) == 0) return 0;

  journal_sink sink{};
  std::memcpy(sink.tag, journal_sink_tag, sizeof sink.tag);
  find_session_encoding(sink);
  sink.noop1 = &method_noop;
  sink.noop2 = &method_noop;
  sink.write_bytes = &journal_sink_write_bytes;
  sink.write_text = &journal_sink_write_text;
  sink.target = target;
  sink.flags = flags;
  sink.transcoder = make_transcoder(sink.encoding);

  auto control = reinterpret_cast<journal_control_fn>(interface_word(journal, journal_control));
  if (control(journal, journal_control_sink, 0, &sink, 0, 0, 0, 0, 0) != 0) {
    release_transcoder(sink.transcoder);
    return status_sink_refused;
  }
  interface_call<status_t>(journal, journal_write_to_sink);
  control(journal, journal_control_sink, 0, nullptr, 0, 0, 0, 0, 0);
  release_transcoder(sink.transcoder);
  return 0;
}

status_t kernel_journal_message_text(void *journal, status_t status, ...) {
  va_list more;
  va_start(more, status);
  auto buffer = va_arg(more, char16_t *);
  auto capacity = va_arg(more, int64_t);
  auto length = va_arg(more, int32_t *);
  auto text = reinterpret_cast<journal_message_text_fn>(
      interface_word(journal, journal_message_text));
  status_t rc = text(journal, status, buffer, capacity, length, more);
  va_end(more);
  return rc;
}

status_t kernel_journal_add_status(void *journal, int32_t severity, status_t status, ...) {
  va_list more;
  va_start(more, status);
  auto add = reinterpret_cast<journal_add_status_fn>(interface_word(journal, journal_add_status));
  status_t rc = add(journal, severity, status, more);
  va_end(more);
  return rc;
}

}  // namespace vek
