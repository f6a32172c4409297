/*
 * Encodings of the XML extension: the iconv names of host encoding ids,
 * expat's unknown-encoding handler over iconv (single-byte encodings and
 * Shift_JIS, EUC-JP, EUC-KR and Big5), and the conversion of the texts
 * handed to callbacks from UTF-8 into their encoding.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_XML_XML_ENCODINGS_H
#define VEK_HOSTKERNEL_SERVICES_XML_XML_ENCODINGS_H

#include <expat.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hk {

/* XML_SetUnknownEncodingHandler's handler (its data unused). */
int xml_unknown_encoding(void *data, const XML_Char *name, XML_Encoding *info);

/* UTF-8 to one encoding; UTF-8 itself passes unchanged. */
class xml_text_converter {
 public:
  /* False when iconv does not know the encoding. */
  bool open(int32_t encoding);
  ~xml_text_converter();
  /* False when the text holds a character the encoding cannot hold. */
  bool convert(std::string_view utf8, std::string *out);
  bool is_utf8() const { return cd_ == nullptr; }

 private:
  iconv_t cd_ = nullptr;
};

}  // namespace hk

#endif
