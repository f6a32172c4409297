/*
 * The stored form of values and expressions in a store stream.
 *
 * Every integer is a little-endian i32 at a 4-aligned offset of the stream.
 * A value is its id, its type, then:
 *   1, 2, 3, 13, 57, 59, 61   one i32
 *   5                         the double's 8 bytes
 *   6, 20, 66                 the length, the bytes, zero padding to 4
 *   12                        a style object: the count of its entries,
 *                             then each entry's name and value as texts
 * A dimension (7) is stored as the text it was converted from (type 20).
 * An expression is stored as its text.  Texts hold at most 65535 bytes.
 */
#ifndef VEK_HOSTKERNEL_STORE_VALUES_H
#define VEK_HOSTKERNEL_STORE_VALUES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "host/store_stream.h"

namespace hk {

constexpr int32_t stored_text_limit = 65535;

constexpr vek::status_t status_value_not_storable = vek::status_code(0x80001070u);
constexpr vek::status_t status_stored_text_too_long = vek::status_code(0x80001071u);
constexpr vek::status_t status_stored_value_damaged = vek::status_code(0x80001072u);
constexpr vek::status_t status_not_a_dimension = vek::status_code(0x80001073u);

using style_entries = std::vector<std::pair<std::string, std::string>>;

/* Appending the stored form to a byte string. */
void put_stored_int(std::string &out, int32_t value);
vek::status_t put_stored_text(std::string &out, std::string_view text);

/* The stored form of an item.  A style object's entries come in style
 * (the caller reads them from the object); texts come from text. */
struct storable_value {
  uint16_t id = 0;
  uint16_t type = 0;          /* the stored type */
  vek::host_arg_item scalar{};
  std::string_view text;
  const style_entries *style = nullptr;
};
vek::status_t put_stored_value(std::string &out, const storable_value &value);

/* Reading from a store stream: each read aligns the offset up to 4 first
 * and refuses what does not fit in the bytes left (the offset then stays). */
bool read_stored_int(vek::store_stream &stream, int32_t *value);
bool read_stored_text(vek::store_stream &stream, std::string_view *text);

/* A value read back: scalars in item, texts viewing the stream's bytes. */
struct read_value {
  vek::host_arg_item item{};
  std::string_view text;
  std::vector<std::pair<std::string_view, std::string_view>> style;
};
vek::status_t read_stored_value(vek::store_stream &stream, read_value *value);

/* A store stream record over bytes (the reader of a stored template). */
vek::store_stream store_stream_over(std::string_view bytes);

}  // namespace hk

#endif
