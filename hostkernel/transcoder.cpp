/*
 * Wraps iconv descriptors as objects the host calls through a table of slots, and offers one-shot
 * conversions beside them. Encoding ids are first mapped to iconv names, and an id without a name
 * ends the attempt before iconv is opened. Objects the host releases itself belong to the registry
 * of the current session, while transcode keeps its converter on the stack. utf16_from_session
 * decodes by hand, without iconv, and replaces bad bytes instead of failing.
 */
#include "hostkernel/transcoder.h"

#include <cerrno>
#include <cstring>

#include "host/handle_services.h"
#include "hostkernel/handle_services.h"
#include "hostkernel/interface_traps.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

struct encoding_name {
  int32_t id;
  const char *iconv;
};

// Searched from the top by iconv_name, so an id listed twice would resolve to its first row. The
// UTF-16 rows name their byte order because iconv puts a byte order mark in front of plain
// "UTF-16" output.
constexpr encoding_name encoding_names[] = {
    {vek::encoding_utf8, "UTF-8"},
    {24, "UTF-16BE"},
    {vek::encoding_utf16le, "UTF-16LE"},
    {vek::encoding_ascii, "US-ASCII"},
    {vek::encoding_latin1, "ISO-8859-1"},
    {62, "WINDOWS-1252"},
    /* Further single-byte encodings, and the multi-byte ones the XML
     * extension reads. */
    {30, "ISO-8859-2"},   {31, "ISO-8859-3"},   {32, "ISO-8859-4"},   {33, "ISO-8859-5"},
    {34, "ISO-8859-6"},   {35, "ISO-8859-7"},   {36, "ISO-8859-8"},   {37, "ISO-8859-9"},
    {38, "ISO-8859-10"},  {39, "ISO-8859-11"},  {40, "ISO-8859-15"},  {41, "CP437"},
    {42, "CP850"},        {43, "CP852"},        {44, "CP857"},        {46, "CP862"},
    {48, "CP865"},        {49, "CP866"},        {50, "CP869"},        {51, "CP874"},
    {60, "WINDOWS-1250"}, {61, "WINDOWS-1251"}, {63, "WINDOWS-1253"}, {64, "WINDOWS-1254"},
    {65, "WINDOWS-1255"}, {66, "WINDOWS-1256"}, {67, "WINDOWS-1257"}, {68, "WINDOWS-1258"},
    {123, "BIG5"},        {134, "EUC-JP"},      {138, "SHIFT_JIS"},   {140, "EUC-KR"},
};

vek::status_t op_convert(transcoder *t, const void *source, int64_t source_length, void *target,
                         int64_t capacity, int64_t *length, int64_t /*zero*/) {
  // The signed lengths are checked before the casts to size_t, where -1 would become a huge size.
  // A null pointer passes only with a length of zero. This early return leaves *length untouched.
  if (source_length < 0 || capacity < 0 || (source == nullptr && source_length > 0) ||
      (target == nullptr && capacity > 0))
    return vek::status_bad_request;
  size_t written = 0;
  vek::status_t rc = t->convert(source, static_cast<size_t>(source_length), target,
                                static_cast<size_t>(capacity), &written);
  if (length != nullptr) *length = static_cast<int64_t>(written);
  return rc;
}

// The registry destroys t, so the host must not use the pointer afterwards. A transcoder this
// registry does not hold is left alone.
void op_release(transcoder *t) { session::current().handle_objects().transcoders.release(t); }

/* A failed conversion: the text does not fit, or it does not convert. */
constexpr vek::status_t status_not_converted = vek::status_code(0x80008037u);

}  // namespace

const char *iconv_name(int32_t encoding) {
  for (const encoding_name &e : encoding_names)
    if (e.id == encoding) return e.iconv;
  return nullptr;
}

int32_t session_encoding_id(session_charset charset) {
  return charset == session_charset::latin1 ? vek::encoding_latin1 : vek::encoding_utf8;
}

// Takes over the descriptor, which the destructor closes. The traps go in first and cover the
// whole table; filled in last, they would wipe out the two real entries.
transcoder::transcoder(iconv_t c, int32_t f, int32_t t) : cd(c), from(f), to(t) {
  fill_with_traps(slots, std::size(slots), trapped_object::transcoder);
  slots[vek::transcoder_release] = reinterpret_cast<void *>(&op_release);
  slots[vek::transcoder_convert] = reinterpret_cast<void *>(&op_convert);
}

transcoder::~transcoder() { iconv_close(cd); }

vek::status_t transcoder::convert(const void *source, size_t source_length, void *target,
                                  size_t capacity, size_t *written) {
  // Puts the descriptor back in its initial shift state, since an earlier call may have stopped
  // partway through a text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  auto in = const_cast<char *>(static_cast<const char *>(source));
  auto out = static_cast<char *>(target);
  size_t in_left = source_length, out_left = capacity;
  size_t rc = source_length > 0 ? iconv(cd, &in, &in_left, &out, &out_left) : 0;
  // Without input, iconv writes what brings a stateful encoding back to its initial state. That
  // can need room too, so this step may also end in E2BIG.
  if (rc != static_cast<size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &out, &out_left);
  *written = capacity - out_left;
  // Only E2BIG tells the caller that a larger target could help. An invalid sequence and a text
  // that ends inside a character both give status_not_converted.
  if (rc == static_cast<size_t>(-1)) return errno == E2BIG ? vek::status_buffer_too_small
                                                           : status_not_converted;
  /* glibc counts characters it could not represent but replaced. */
  return rc == 0 ? vek::status_ok : status_not_converted;
}

std::unique_ptr<transcoder> make_transcoder(int32_t from, int32_t to) {
  const char *from_name = iconv_name(from), *to_name = iconv_name(to);
  if (from_name == nullptr || to_name == nullptr) return nullptr;
  // iconv_open takes the target name first and reports failure as -1, not as null.
  iconv_t cd = iconv_open(to_name, from_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<transcoder>(cd, from, to);
}

transcoder *transcoder_registry::create(int32_t from, int32_t to) {
  std::unique_ptr<transcoder> t = make_transcoder(from, to);
  if (t == nullptr) return nullptr;
  // The vector holds pointers, so when it grows the transcoders stay where they are and the
  // address given out remains good until release.
  live_.push_back(std::move(t));
  return live_.back().get();
}

void transcoder_registry::release(transcoder *t) {
  for (auto it = live_.begin(); it != live_.end(); ++it)
    if (it->get() == t) {
      live_.erase(it);
      return;
    }
}

bool transcode(int32_t from, int32_t to, std::string_view in, std::string *out) {
  // Cleared before in is read, so in must not point into *out.
  out->clear();
  const char *from_name = iconv_name(from), *to_name = iconv_name(to);
  if (from_name == nullptr || to_name == nullptr) return false;
  iconv_t cd = iconv_open(to_name, from_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  transcoder t(cd, from, to);
  // Four bytes for each input byte and four spare: 3 bytes of input get a buffer of 16. There is
  // no second try with a larger one.
  std::string buffer(4 * in.size() + 4, '\0');
  size_t written = 0;
  if (t.convert(in.data(), in.size(), buffer.data(), buffer.size(), &written) != 0) return false;
  buffer.resize(written);
  *out = std::move(buffer);
  return true;
}

std::u16string utf16_from_session(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  if (session::current().options().charset == session_charset::latin1) {
    // A Latin-1 byte equals its code point. Where char is signed, the cast keeps 0xE9 from
    // becoming 0xFFE9.
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    // The number of bytes that follow the lead byte; 4 marks a byte that cannot start a character,
    // such as a stray 0x80.
    size_t extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 4;
    // Keeps the payload bits of the lead byte. For E2 82 AC that is 0x2, which the loop below
    // turns into 0x82 and then 0x20AC.
    uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool valid = extra <= 3 && i + extra < text.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) valid = false;
      else c = (c << 6) | (n & 0x3F);
    }
    static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 gives 0, below the 0x80 that two bytes require), surrogates
    // and values past U+10FFFF. valid is tested first because extra may be 4, which lies outside
    // least.
    if (valid && (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back(u'\uFFFD');
      // Gives up one byte only and tries again at the next, so E2 82 at the end of a text yields
      // two U+FFFD.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
  return out;
}

}  // namespace hk
