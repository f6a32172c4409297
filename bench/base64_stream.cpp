/*
 * base64_stream: the project's Base64 codec as a filter, for measuring it
 * end to end the way base64 is run.  A benchmark tool, not a product.
 *
 *   base64_stream      < bytes > text   encode, lines of 76 characters
 *   base64_stream -d   < text  > bytes  decode
 *
 * Encoding reads chunks of whole lines (a multiple of 57 bytes) and writes
 * each chunk's lines.  The codec's line mode ends its text with a line
 * feed, which after a full last line makes a second one; that one is not
 * written, so the output is base64's.  Decoding cuts the text where a
 * whole number of 4-character groups ends and carries the rest over to the
 * next chunk; it stops at padding.  Exit status 1 with a message on bad
 * input or a failed read or write.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "script/base64.h"

namespace {

constexpr size_t line_bytes = 57;                   /* 76 characters */
constexpr size_t encode_chunk = line_bytes * 16384; /* about 0.9 MiB */
constexpr size_t decode_chunk = 1 << 20;

bool write_all(const void *data, size_t size) {
  auto p = static_cast<const char *>(data);
  while (size > 0) {
    ssize_t n = ::write(1, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

/* Fills buffer[have, want) from standard input; the bytes held after, or
 * -1 on a read error.  Fewer than want only at the end of the input. */
ssize_t fill(char *buffer, size_t have, size_t want) {
  while (have < want) {
    ssize_t n = ::read(0, buffer + have, want - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(have);
}

int fail(const char *what) {
  std::fprintf(stderr, "base64_stream: %s\n", what);
  return 1;
}

int encode() {
  std::vector<char> in(encode_chunk);
  std::vector<char> out(static_cast<size_t>(vek::base64_encoded_capacity(encode_chunk, true)));
  for (;;) {
    ssize_t n = fill(in.data(), 0, in.size());
    if (n < 0) return fail("cannot read the input");
    if (n == 0) return 0;
    uint32_t length = 0;
    if (vek::base64_encode(in.data(), static_cast<int32_t>(n), out.data(),
                           static_cast<int32_t>(out.size()), &length, 1) != 0)
      return fail("the encoder failed");
    /* After a full last line, the codec's final line feed is a second one. */
    if (static_cast<size_t>(n) % line_bytes == 0) --length;
    if (!write_all(out.data(), length)) return fail("cannot write the output");
    if (static_cast<size_t>(n) < in.size()) return 0;
  }
}

/* 1 for a character that makes up the groups (the alphabet and "="), else
 * 0; byte arithmetic only, so that the count below is vectorized. */
inline uint8_t group_character(uint8_t c) {
  return static_cast<uint8_t>(static_cast<uint8_t>((c | 0x20) - 'a') < 26) +
         static_cast<uint8_t>(static_cast<uint8_t>(c - '0') < 10) + static_cast<uint8_t>(c == '+') +
         static_cast<uint8_t>(c == '/') + static_cast<uint8_t>(c == '=');
}

/* How many of size bytes are group characters, counted in blocks whose
 * byte-wide sums cannot overflow. */
size_t group_characters(const char *text, size_t size) {
  auto p = reinterpret_cast<const uint8_t *>(text);
  size_t total = 0;
  while (size > 0) {
    const size_t block = size < 255 ? size : 255;
    uint8_t sum = 0;
    for (size_t i = 0; i < block; ++i) sum = static_cast<uint8_t>(sum + group_character(p[i]));
    total += sum;
    p += block;
    size -= block;
  }
  return total;
}

int decode() {
  std::vector<char> in(decode_chunk);
  std::vector<unsigned char> out(static_cast<size_t>(vek::base64_decoded_capacity(decode_chunk)));
  size_t held = 0;
  for (;;) {
    ssize_t got = fill(in.data(), held, in.size());
    if (got < 0) return fail("cannot read the input");
    const auto have = static_cast<size_t>(got);
    const bool last = have < in.size();
    /* Cut after the last whole group; the rest waits for more text. */
    size_t cut = have;
    if (!last) {
      for (size_t extra = group_characters(in.data(), have) % 4; extra > 0; --cut)
        if (group_character(static_cast<uint8_t>(in[cut - 1]))) --extra;
    }
    uint32_t length = 0;
    if (vek::base64_decode(in.data(), static_cast<int32_t>(cut), out.data(),
                           static_cast<int32_t>(out.size()), &length) != 0)
      return fail("invalid input");
    if (!write_all(out.data(), length)) return fail("cannot write the output");
    /* Padding, or a group short of four characters, ends the data. */
    if (last || length % 3 != 0) return 0;
    held = have - cut;
    std::memmove(in.data(), in.data() + cut, held);
    /* A chunk with no whole group in it: make room for more text. */
    if (held == in.size()) {
      in.resize(2 * in.size());
      out.resize(static_cast<size_t>(vek::base64_decoded_capacity(static_cast<int64_t>(in.size()))));
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 1) return encode();
  if (argc == 2 && std::strcmp(argv[1], "-d") == 0) return decode();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: base64_stream [-d] < input > output\n"
                "Encodes standard input as Base64 in lines of 76 characters, or with -d\n"
                "decodes it, with the project's codec.  A benchmark tool.\n");
    return 0;
  }
  std::fprintf(stderr, "usage: base64_stream [-d] < input > output\n");
  return 2;
}
