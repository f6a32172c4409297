/*
 * The Base64 coder.  The input, as bytes, is encoded in both modes and
 * decoded back to itself; as text, it is decoded and compared with a plain
 * decoder written here from the rules of script/base64.h: the same bytes
 * and the same answer, valid or refused, for every text, and a refusal
 * when the output's room is too small.  Every output goes into a block of
 * exactly the room the functions say they need.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "script/base64.h"

namespace {

[[noreturn]] void fault(const char *what) { vekfuzz::fault("base64", what); }

/* ---- the plain decoder ---------------------------------------------------- */

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct reference_result {
  bool valid = true;
  std::string bytes;
};

/* The characters that count, one at a time: a value 0..63, padding or the
 * end; white space is passed over and any other byte marks the text bad. */
class symbols {
 public:
  static constexpr int padding = -1, end = -2;

  explicit symbols(std::string_view text) : text_(text) {}

  int next() {
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '=') return padding;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      const size_t v = alphabet.find(c);
      if (v != std::string_view::npos) return static_cast<int>(v);
      bad_ = true;
    }
    return end;
  }
  bool bad() const { return bad_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  bool bad_ = false;
};

reference_result reference_decode(std::string_view text) {
  reference_result r;
  symbols in(text);
  for (;;) {
    int group[4];
    group[0] = in.next();
    if (group[0] < 0) break;  /* padding or the end before a group: done */
    for (int i = 1; i < 4; ++i) group[i] = group[i - 1] == symbols::end ? symbols::end : in.next();
    int data = 0;
    while (data < 4 && group[data] >= 0) ++data;
    bool broken = data == 1;
    for (int i = data; i < 4; ++i) broken = broken || group[i] >= 0;
    if (broken) {
      r.valid = false;
      break;
    }
    uint32_t bits = 0;
    for (int i = 0; i < data; ++i) bits = bits | static_cast<uint32_t>(group[i]) << (18 - 6 * i);
    for (int i = 0; i < data - 1; ++i) r.bytes.push_back(static_cast<char>(bits >> (16 - 8 * i)));
    if (data < 4) break;
  }
  if (in.bad()) r.valid = false;
  return r;
}

/* ---- the checks ----------------------------------------------------------- */

void round_trip(std::string_view bytes, int32_t line_mode) {
  const int64_t room = vek::base64_encoded_capacity(static_cast<int64_t>(bytes.size()), line_mode != 0);
  auto encoded = std::make_unique<char[]>(static_cast<size_t>(room ? room : 1));
  uint32_t length = 0;
  if (vek::base64_encode(bytes.data(), static_cast<int32_t>(bytes.size()), encoded.get(),
                         static_cast<int32_t>(room), &length, line_mode) != 0)
    fault("encoding refused a text with the room it asked for");
  if (length > room) fault("the encoding is longer than its room");
  if (line_mode && (length == 0 || encoded[length - 1] != '\n' || encoded[length] != '\0'))
    fault("a line-mode encoding does not end with a line feed and a NUL");

  /* One byte less than asked for is refused, with nothing written. */
  if (room > 0 && vek::base64_encode(bytes.data(), static_cast<int32_t>(bytes.size()), encoded.get(),
                                     static_cast<int32_t>(room - 1), &length, line_mode) != -1)
    fault("encoding took less room than it asks for");

  const int64_t decoded_room = vek::base64_decoded_capacity(length);
  auto decoded = std::make_unique<char[]>(static_cast<size_t>(decoded_room ? decoded_room : 1));
  uint32_t decoded_length = 0;
  vek::base64_encode(bytes.data(), static_cast<int32_t>(bytes.size()), encoded.get(),
                     static_cast<int32_t>(room), &length, line_mode);
  if (vek::base64_decode(encoded.get(), static_cast<int32_t>(length), decoded.get(),
                         static_cast<int32_t>(decoded_room), &decoded_length) != 0)
    fault("an encoding does not decode");
  if (std::string_view(decoded.get(), decoded_length) != bytes) fault("an encoding decodes to other bytes");
}

void agreement(std::string_view text, int32_t capacity) {
  const reference_result expected = reference_decode(text);
  /* The source in a block of its own, so that reading past it is seen. */
  auto source = std::make_unique<char[]>(text.size() ? text.size() : 1);
  if (!text.empty()) std::memcpy(source.get(), text.data(), text.size());
  auto out = std::make_unique<char[]>(static_cast<size_t>(capacity > 0 ? capacity : 1));
  uint32_t length = 0xFFFFFFFF;
  const int32_t rc = vek::base64_decode(source.get(), static_cast<int32_t>(text.size()), out.get(),
                                        capacity, &length);
  if (expected.bytes.size() > static_cast<size_t>(capacity)) {
    if (rc != -1) fault("decoding into too small a room was not refused");
    return;
  }
  if (rc != (expected.valid ? 0 : -1)) fault("the decoder and the plain decoder disagree on the text");
  if (std::string_view(out.get(), length) != expected.bytes)
    fault("the decoder and the plain decoder give other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view input(reinterpret_cast<const char *>(data), size);
  round_trip(input, 0);
  round_trip(input, 1);
  const int64_t room = vek::base64_decoded_capacity(static_cast<int64_t>(size));
  agreement(input, static_cast<int32_t>(room));
  agreement(input, static_cast<int32_t>(size % 8));
  return 0;
}
