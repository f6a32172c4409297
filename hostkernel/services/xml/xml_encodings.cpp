#include "hostkernel/services/xml/xml_encodings.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/handle_services.h"
#include "hostkernel/transcoder.h"

namespace hk {

namespace {

const iconv_t no_cd = reinterpret_cast<iconv_t>(-1);

/* The multi-byte encodings the handler reads, by the names iconv knows. */
bool is_multibyte_allowed(std::string name) {
  for (char &c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char *known : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "MS_KANJI", "CSSHIFTJIS", "EUC-JP",
                            "EUCJP", "EUC-KR", "EUCKR", "BIG5", "BIG-5", "CN-BIG5", "CSBIG5"})
    if (name == known) return true;
  return false;
}

struct sequence_decoder {
  iconv_t cd;
  int map[256];
  ~sequence_decoder() { iconv_close(cd); }
};

/* The code point of a sequence, or -1. */
int decode(iconv_t cd, const char *bytes, size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[8];
  char *in = const_cast<char *>(bytes), *to = out;
  size_t in_left = length, out_left = sizeof out;
  if (iconv(cd, &in, &in_left, &to, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
      sizeof out - out_left != 4)
    return -1;
  uint32_t c = 0;
  std::memcpy(&c, out, 4);
  return static_cast<int>(c);
}

/* The length of the sequences a byte begins: 1 (map is the character),
 * 2 to 4, or 0 for a byte that begins none. */
int sequence_length(iconv_t cd, unsigned char lead, int *single) {
  char seq[4] = {static_cast<char>(lead)};
  if ((*single = decode(cd, seq, 1)) >= 0) return 1;
  for (int length = 2; length <= 3; ++length)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      std::memset(seq + 1, trail, 3);
      if (decode(cd, seq, static_cast<size_t>(length)) >= 0) return length;
    }
  return 0;
}

int convert_sequence(void *data, const char *s) {
  auto d = static_cast<sequence_decoder *>(data);
  int length = -d->map[static_cast<unsigned char>(*s)];
  return length >= 2 ? decode(d->cd, s, static_cast<size_t>(length)) : -1;
}

void release_decoder(void *data) { delete static_cast<sequence_decoder *>(data); }

}  // namespace

int xml_unknown_encoding(void *, const XML_Char *name, XML_Encoding *info) {
  if (name == nullptr) return XML_STATUS_ERROR;
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == no_cd) return XML_STATUS_ERROR;
  auto decoder = std::make_unique<sequence_decoder>();
  decoder->cd = cd;
  bool multibyte = false;
  for (int b = 0; b < 256; ++b) {
    int single = -1;
    int length = sequence_length(cd, static_cast<unsigned char>(b), &single);
    if (length == 1)
      decoder->map[b] = single;
    else if (length == 0)
      decoder->map[b] = -1;
    else {
      decoder->map[b] = -length;
      multibyte = true;
    }
  }
  if (multibyte && !is_multibyte_allowed(name)) return XML_STATUS_ERROR;
  std::memcpy(info->map, decoder->map, sizeof info->map);
  info->data = decoder.get();
  info->convert = multibyte ? &convert_sequence : nullptr;
  info->release = &release_decoder;
  decoder.release();
  return XML_STATUS_OK;
}

bool xml_text_converter::open(int32_t encoding) {
  if (encoding == vek::encoding_utf8) return true;
  const char *name = iconv_name(encoding);
  if (name == nullptr) return false;
  iconv_t cd = iconv_open(name, "UTF-8");
  if (cd == no_cd) return false;
  cd_ = cd;
  return true;
}

xml_text_converter::~xml_text_converter() {
  if (cd_ != nullptr) iconv_close(cd_);
}

bool xml_text_converter::convert(std::string_view utf8, std::string *out) {
  out->clear();
  if (cd_ == nullptr) {
    out->assign(utf8);
    return true;
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  out->resize(utf8.size() * 4 + 16);
  char *in = const_cast<char *>(utf8.data()), *to = out->data();
  size_t in_left = utf8.size(), out_left = out->size();
  size_t rc = in_left > 0 ? iconv(cd_, &in, &in_left, &to, &out_left) : 0;
  if (rc != static_cast<size_t>(-1)) rc = iconv(cd_, nullptr, nullptr, &to, &out_left);
  out->resize(out->size() - out_left);
  /* glibc counts characters it replaced instead of refusing them. */
  return rc == 0;
}

}  // namespace hk
