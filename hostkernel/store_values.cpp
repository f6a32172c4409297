/*
 * Writes items to a byte string and reads them back from a store stream. Both directions build on
 * the same integer and text steps, which keep the 4-byte alignment, and both use one_int_type and
 * text_type to choose the layout, so a new type must be added to the writer and the reader
 * together. A value that fails to write leaves the output as it was, and one that fails to read
 * puts the stream offset back.
 */
#include "hostkernel/store_values.h"

#include <algorithm>
#include <cstring>

namespace hk {

namespace {

/* The offset rounded up to 4; past the largest offset it stays at it. */
int32_t aligned(int32_t offset) {
  // 5 becomes 8 and 8 stays 8. The sum is done in 64 bits so that an offset near INT32_MAX cannot
  // overflow.
  return static_cast<int32_t>(std::min<int64_t>((int64_t{offset} + 3) & ~int64_t{3}, INT32_MAX));
}

int32_t bytes_left(const vek::store_stream &stream, int32_t at) {
  // -1 marks an unusable stream or position, as distinct from 0 at the exact end. Callers compare
  // with the size they need, so both refuse a read of 4 bytes.
  if (stream.buffer == nullptr || stream.length < 0 || at < 0 || at > stream.length) return -1;
  return stream.length - at;
}

void put_le(std::string &out, uint32_t bits) {
  // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

uint32_t get_le(const uint8_t *p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

/* The scalar types stored as one i32, and how the item holds them. */
bool one_int_type(uint16_t type) {
  switch (type) {
    case vek::item_type_char: case vek::item_type_short: case vek::item_type_int:
    case vek::item_type_boolean: case vek::item_type_uint: case vek::item_type_ushort:
    case vek::item_type_uint_number:
      return true;
    default:
      return false;
  }
}

int32_t int_of(const vek::host_arg_item &item) {
  // The type picks the union member to read. Unsigned values keep their bits: 0xFFFFFFFF is stored
  // as -1, and set_int turns it back.
  switch (item.type) {
    case vek::item_type_char: return item.value.c;
    case vek::item_type_short: return item.value.s;
    case vek::item_type_boolean: return item.value.counted.boolean ? 1 : 0;
    case vek::item_type_ushort: return item.value.us;
    case vek::item_type_uint: case vek::item_type_uint_number:
      return static_cast<int32_t>(item.value.u);
    default: return item.value.i;
  }
}

void set_int(vek::host_arg_item &item, int32_t v) {
  // Narrow types keep the low bits of the stored integer, so 300 read as a char becomes 44.
  switch (item.type) {
    case vek::item_type_char: item.value.c = static_cast<int8_t>(v); break;
    case vek::item_type_short: item.value.s = static_cast<int16_t>(v); break;
    case vek::item_type_boolean: item.value.counted.boolean = v != 0; break;
    case vek::item_type_ushort: item.value.us = static_cast<uint16_t>(v); break;
    case vek::item_type_uint: case vek::item_type_uint_number:
      item.value.u = static_cast<uint32_t>(v); break;
    default: item.value.i = v; break;
  }
}

bool text_type(uint16_t type) {
  return type == vek::item_type_cstring || type == vek::item_type_text ||
         type == vek::item_type_host_string;
}

}  // namespace

void put_stored_int(std::string &out, int32_t value) {
  // Pads with zeros before writing: a string of 6 bytes grows to 8, then to 12 with the integer.
  out.resize(static_cast<size_t>(aligned(static_cast<int32_t>(out.size()))), '\0');
  put_le(out, static_cast<uint32_t>(value));
}

vek::status_t put_stored_text(std::string &out, std::string_view text) {
  // Checked before anything is appended, so a refused text leaves out unchanged. On success "abc"
  // added to an empty string takes 8 bytes: the length 3, three characters and one zero.
  if (text.size() > static_cast<size_t>(stored_text_limit)) return status_stored_text_too_long;
  put_stored_int(out, static_cast<int32_t>(text.size()));
  out.append(text);
  out.resize(static_cast<size_t>(aligned(static_cast<int32_t>(out.size()))), '\0');
  return vek::status_ok;
}

vek::status_t put_stored_value(std::string &out, const storable_value &value) {
  // Built apart and appended at the end, so a failure midway adds nothing to out. Padding is
  // counted from the start of piece, so the length of out must already be a multiple of 4 for the
  // offsets to match what the reader expects.
  std::string piece;
  put_stored_int(piece, value.id);
  put_stored_int(piece, value.type);
  if (one_int_type(value.type)) {
    // int_of chooses by the item's own type, so a copy is given the stored type, which may differ
    // from the one in scalar.
    vek::host_arg_item scalar = value.scalar;
    scalar.type = value.type;
    put_stored_int(piece, int_of(scalar));
  } else if (value.type == vek::item_type_double) {
    uint64_t bits;
    std::memcpy(&bits, &value.scalar.value.d, sizeof bits);
    // Low half first, then high; the reader joins them in the same order.
    put_stored_int(piece, static_cast<int32_t>(static_cast<uint32_t>(bits)));
    put_stored_int(piece, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
  } else if (text_type(value.type)) {
    if (vek::status_t s = put_stored_text(piece, value.text); vek::status_failed(s)) return s;
  } else if (value.type == vek::item_type_object && value.style != nullptr) {
    put_stored_int(piece, static_cast<int32_t>(value.style->size()));
    for (const auto &[name, text] : *value.style) {
      if (vek::status_t s = put_stored_text(piece, name); vek::status_failed(s)) return s;
      if (vek::status_t s = put_stored_text(piece, text); vek::status_failed(s)) return s;
    }
  } else {
    return status_value_not_storable;
  }
  out.append(piece);
  return vek::status_ok;
}

bool read_stored_int(vek::store_stream &stream, int32_t *value) {
  // With offset 5 the integer is read from 8 to 11 and the offset becomes 12. On refusal the
  // offset does not move, not even to the aligned position.
  int32_t at = aligned(stream.offset);
  if (bytes_left(stream, at) < 4) return false;
  *value = static_cast<int32_t>(get_le(stream.buffer + at));
  stream.offset = at + 4;
  return true;
}

bool read_stored_text(vek::store_stream &stream, std::string_view *text) {
  // Reading the length moves the offset, so the start is kept for a refusal. The resulting view
  // points into the stream's buffer, which must outlive it. The final offset is capped at the
  // stream's length, so a last text without its padding is accepted: "abc" in a 7-byte stream ends
  // at 7, not 8.
  int32_t start = stream.offset;
  int32_t length = 0;
  if (!read_stored_int(stream, &length)) return false;
  if (length < 0 || length > stored_text_limit || bytes_left(stream, stream.offset) < length) {
    stream.offset = start;
    return false;
  }
  *text = std::string_view(reinterpret_cast<const char *>(stream.buffer + stream.offset),
                           static_cast<size_t>(length));
  /* The padding after the bytes belongs to the text. */
  stream.offset = std::min(aligned(static_cast<int32_t>(
                               std::min<int64_t>(int64_t{stream.offset} + length, INT32_MAX))),
                           stream.length);
  return true;
}

vek::status_t read_stored_value(vek::store_stream &stream, read_value *value) {
  int32_t start = stream.offset;
  // Every failure returns through here, so the caller finds the offset where it was. The contents
  // of *value may already have been changed.
  auto refuse = [&] {
    stream.offset = start;
    return status_stored_value_damaged;
  };
  int32_t id = 0, type = 0;
  if (!read_stored_int(stream, &id) || !read_stored_int(stream, &type)) return refuse();
  // Both are held in 16 bits, so a larger number is refused here instead of being cut down to some
  // other id or type.
  if (id < 0 || id > 0xFFFF || type < 0 || type > 0xFFFF) return refuse();
  *value = read_value{};
  value->item = vek::item_of(static_cast<uint16_t>(id), static_cast<uint16_t>(type));
  if (one_int_type(value->item.type)) {
    int32_t v = 0;
    if (!read_stored_int(stream, &v)) return refuse();
    set_int(value->item, v);
  } else if (type == vek::item_type_double) {
    int32_t low = 0, high = 0;
    if (!read_stored_int(stream, &low) || !read_stored_int(stream, &high)) return refuse();
    // Each half goes through uint32_t first; widening a negative low half directly would set all
    // the upper bits and spoil the high half.
    uint64_t bits = uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(low);
    std::memcpy(&value->item.value.d, &bits, sizeof bits);
  } else if (text_type(value->item.type)) {
    if (!read_stored_text(stream, &value->text)) return refuse();
  } else if (type == vek::item_type_object) {
    // The count is bounded by the bytes left before the loop starts: with 20 bytes left, at most 2
    // entries are accepted.
    int32_t count = 0;
    if (!read_stored_int(stream, &count)) return refuse();
    /* Each entry takes at least its two lengths. */
    if (count < 0 || count > bytes_left(stream, stream.offset) / 8) return refuse();
    for (int32_t i = 0; i < count; ++i) {
      std::string_view name, text;
      if (!read_stored_text(stream, &name) || !read_stored_text(stream, &text)) return refuse();
      value->style.emplace_back(name, text);
    }
  } else {
    return refuse();
  }
  return vek::status_ok;
}

// The record borrows the bytes, which must outlive it and every text view read from it. Their size
// must fit in an int32_t.
vek::store_stream store_stream_over(std::string_view bytes) {
  vek::store_stream stream{};
  stream.buffer = reinterpret_cast<const uint8_t *>(bytes.data());
  stream.length = static_cast<int32_t>(bytes.size());
  return stream;
}

}  // namespace hk
