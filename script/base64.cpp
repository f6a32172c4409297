/*
 * Base64.  The encoder turns each 3-byte group into two 12-bit halves and
 * writes each half from a table of character pairs; the decoder takes each
 * clean 4-character group through four tables of pre-shifted 6-bit values
 * and leaves anything else (white space, padding, bad bytes, the last
 * group) to a character-by-character scan.
 */
#include "script/base64.h"

#include <array>
#include <cstring>

namespace vek {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int32_t groups_per_line = base64_line_length / 4;

/* ---- encoding ------------------------------------------------------------ */

/* The two characters of every 12-bit value, first character first. */
struct pair_table {
  std::array<char, 2 * 4096> pairs{};
  constexpr pair_table() {
    for (int v = 0; v < 4096; ++v) {
      pairs[2 * v] = alphabet[v >> 6];
      pairs[2 * v + 1] = alphabet[v & 63];
    }
  }
};
constexpr pair_table encode_pairs;

inline void encode_group(const unsigned char *in, char *out) {
  uint32_t v = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
  std::memcpy(out, &encode_pairs.pairs[2 * (v >> 12)], 2);
  std::memcpy(out + 2, &encode_pairs.pairs[2 * (v & 0xFFF)], 2);
}

/* Encodes groups full groups; returns the end of the output. */
char *encode_groups(const unsigned char *in, int64_t groups, char *out) {
  for (; groups >= 4; groups -= 4, in += 12, out += 16) {
    encode_group(in, out);
    encode_group(in + 3, out + 4);
    encode_group(in + 6, out + 8);
    encode_group(in + 9, out + 12);
  }
  for (; groups > 0; --groups, in += 3, out += 4) encode_group(in, out);
  return out;
}

/* The last 1 or 2 bytes, with their padding. */
char *encode_tail(const unsigned char *in, int32_t rest, char *out) {
  uint32_t v = uint32_t{in[0]} << 16;
  if (rest == 2) v |= uint32_t{in[1]} << 8;
  out[0] = alphabet[v >> 18];
  out[1] = alphabet[(v >> 12) & 63];
  out[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
  out[3] = '=';
  return out + 4;
}

/* ---- decoding ------------------------------------------------------------ */

constexpr uint8_t value_bad = 0xFF;     /* outside the alphabet */
constexpr uint8_t value_pad = 0xFE;     /* "=" */
constexpr uint8_t value_skip = 0xFD;    /* carriage return, line feed, blank, tab */

struct value_table {
  std::array<uint8_t, 256> values{};
  constexpr value_table() {
    for (auto &v : values) v = value_bad;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
    values['='] = value_pad;
    values['\r'] = values['\n'] = values[' '] = values['\t'] = value_skip;
  }
};
constexpr value_table decode_values;

/* A character's value placed at one of the four positions of a group; any
 * byte outside the alphabet sets bit 31 wherever it stands. */
constexpr uint32_t flag_not_alphabet = 0x80000000u;

struct shifted_tables {
  std::array<std::array<uint32_t, 256>, 4> at{};
  constexpr shifted_tables() {
    for (int position = 0; position < 4; ++position)
      for (int c = 0; c < 256; ++c) {
        uint8_t v = decode_values.values[c];
        at[position][c] = v < 64 ? uint32_t{v} << (6 * (3 - position)) : flag_not_alphabet;
      }
  }
};
constexpr shifted_tables decode_shifted;

inline uint32_t group_bits(const unsigned char *in) {
  return decode_shifted.at[0][in[0]] | decode_shifted.at[1][in[1]] |
         decode_shifted.at[2][in[2]] | decode_shifted.at[3][in[3]];
}

/* What the character scan found. */
constexpr int scan_end = -1;
constexpr int scan_pad = -2;

struct decoder {
  const unsigned char *in;
  const unsigned char *end;
  unsigned char *out;
  int64_t room;
  bool bad = false;
  bool padded = false;

  /* The next character that counts: its value, scan_pad or scan_end. */
  int next() {
    while (in < end) {
      uint8_t v = decode_values.values[*in++];
      if (v < 64) return v;
      if (v == value_pad) {
        padded = true;
        return scan_pad;
      }
      if (v == value_bad) bad = true;
    }
    return scan_end;
  }

  /* Clean groups, four characters each, straight through the tables: four
   * groups at a time while there is room for their 12 bytes, then one.
   * Nothing is written past the bytes decoded. */
  void run_clean_groups() {
    for (;;) {
      while (end - in >= 16 && room >= 12) {
        const uint32_t a = group_bits(in), b = group_bits(in + 4), c = group_bits(in + 8),
                       e = group_bits(in + 12);
        if ((a | b | c | e) & flag_not_alphabet) break;
        /* The four groups' 96 bits, first byte first: 8 bytes, then 4. */
        const uint64_t head = __builtin_bswap64(uint64_t{a} << 40 | uint64_t{b} << 16 | c >> 8);
        const uint32_t tail = __builtin_bswap32((c & 0xFF) << 24 | e);
        std::memcpy(out, &head, sizeof head);
        std::memcpy(out + 8, &tail, sizeof tail);
        out += 12;
        room -= 12;
        in += 16;
      }
      if (end - in < 4 || room < 3) return;
      if (*in == '\n' || *in == '\r') {
        ++in;
        continue;
      }
      const uint32_t bits = group_bits(in);
      if (bits & flag_not_alphabet) return;
      put_group(bits, out);
      out += 3;
      room -= 3;
      in += 4;
    }
  }

  static void put_group(uint32_t bits, unsigned char *to) {
    to[0] = static_cast<unsigned char>(bits >> 16);
    to[1] = static_cast<unsigned char>(bits >> 8);
    to[2] = static_cast<unsigned char>(bits);
  }
};

/* Outcome of one scanned group. */
enum class group_outcome { more, stop, no_room, refused };

group_outcome scan_group(decoder &d) {
  int c[4];
  c[0] = d.next();
  if (c[0] < 0) return group_outcome::stop;  /* padding or the end */
  for (int i = 1; i < 4; ++i) c[i] = c[i - 1] == scan_end ? scan_end : d.next();

  int data = 1;
  while (data < 4 && c[data] >= 0) ++data;
  /* After the data: nothing, or padding that runs to the group's end. */
  for (int i = data; i < 4; ++i)
    if (c[i] >= 0) return group_outcome::refused;
  if (data == 1) return group_outcome::refused;  /* 6 bits make no byte */

  uint32_t bits = 0;
  for (int i = 0; i < data; ++i) bits |= uint32_t(c[i]) << (6 * (3 - i));
  int bytes = data - 1;  /* 4 characters: 3 bytes; 3: 2; 2: 1 */
  if (d.room < bytes) return group_outcome::no_room;
  d.out[0] = static_cast<unsigned char>(bits >> 16);
  if (bytes > 1) d.out[1] = static_cast<unsigned char>(bits >> 8);
  if (bytes > 2) d.out[2] = static_cast<unsigned char>(bits);
  d.out += bytes;
  d.room -= bytes;
  return data == 4 && !d.padded && d.in < d.end ? group_outcome::more : group_outcome::stop;
}

}  // namespace

int64_t base64_encoded_capacity(int64_t length, bool line_mode) {
  if (length < 0) return -1;
  int64_t characters = 4 * ((length + 2) / 3);
  return line_mode ? characters + characters / base64_line_length + 2 : characters;
}

int32_t base64_encode(const void *source, int32_t length, char *destination, int32_t capacity,
                      uint32_t *length_out, int32_t line_mode) {
  if (source == nullptr || destination == nullptr || length_out == nullptr || length < 0)
    return -1;
  if (capacity < base64_encoded_capacity(length, line_mode != 0)) return -1;

  auto in = static_cast<const unsigned char *>(source);
  int64_t groups = length / 3;
  int32_t rest = length % 3;
  char *out = destination;
  if (line_mode == 0) {
    out = encode_groups(in, groups, out);
  } else {
    for (; groups >= groups_per_line; groups -= groups_per_line, in += 3 * groups_per_line) {
      out = encode_groups(in, groups_per_line, out);
      *out++ = '\n';
    }
    out = encode_groups(in, groups, out);
  }
  in += 3 * groups;
  if (rest > 0) out = encode_tail(in, rest, out);
  if (line_mode != 0) {
    *out++ = '\n';
    *out = '\0';
  }
  *length_out = static_cast<uint32_t>(out - destination);
  return 0;
}

int64_t base64_decoded_capacity(int64_t length) { return length < 1 ? 0 : 3 * ((length + 3) / 4); }

int32_t base64_decode(const char *source, int32_t length, void *destination, int32_t capacity,
                      uint32_t *length_out) {
  if (source == nullptr || destination == nullptr || length_out == nullptr) return -1;
  if (length < 1) {
    *length_out = 0;
    return 0;
  }
  decoder d{reinterpret_cast<const unsigned char *>(source),
            reinterpret_cast<const unsigned char *>(source) + length,
            static_cast<unsigned char *>(destination), capacity < 0 ? 0 : capacity};
  bool refused = false;
  for (;;) {
    d.run_clean_groups();
    group_outcome outcome = scan_group(d);
    if (outcome == group_outcome::more) continue;
    if (outcome == group_outcome::no_room) return -1;
    refused = outcome == group_outcome::refused;
    break;
  }
  *length_out = static_cast<uint32_t>(d.out - static_cast<unsigned char *>(destination));
  return d.bad || refused ? -1 : 0;
}

}  // namespace vek
