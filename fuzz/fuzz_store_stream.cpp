/*
 * Reading stored values.  The input is read as a store stream, value after
 * value, until a value is refused: every read stays inside the bytes and
 * leaves the offset 4-aligned, a refusal leaves it where it was, and each
 * value read is written again in its stored form and read back from that
 * to the same value.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/store_values.h"

namespace {

[[noreturn]] void fault(const char *what) { vekfuzz::fault("store_stream", what); }

hk::storable_value storable(const hk::read_value &v, hk::style_entries &style) {
  hk::storable_value out;
  out.id = v.item.id;
  out.type = v.item.type;
  out.scalar = v.item;
  out.text = v.text;
  if (v.item.type == vek::item_type_object) {
    for (auto [name, text] : v.style) style.emplace_back(name, text);
    out.style = &style;
  }
  return out;
}

bool same(const hk::read_value &a, const hk::read_value &b) {
  if (a.item.id != b.item.id || a.item.type != b.item.type || a.text != b.text) return false;
  return a.style == b.style && a.item.value.u64 == b.item.value.u64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string bytes(reinterpret_cast<const char *>(data), size);
  vek::store_stream stream = hk::store_stream_over(bytes);
  for (;;) {
    int32_t before = stream.offset;
    hk::read_value value;
    if (vek::status_failed(hk::read_stored_value(stream, &value))) {
      if (stream.offset != before) fault("a refused value moved the offset");
      break;
    }
    if (stream.offset <= before || stream.offset > stream.length)
      fault("a value read moved the offset outside the bytes");
    if (stream.offset % 4 != 0 && stream.offset != stream.length)
      fault("a value read left the offset unaligned");

    hk::style_entries style;
    std::string again;
    if (vek::status_failed(hk::put_stored_value(again, storable(value, style))))
      fault("a value read cannot be written again");
    vek::store_stream reread = hk::store_stream_over(again);
    hk::read_value back;
    if (vek::status_failed(hk::read_stored_value(reread, &back)) || !same(value, back))
      fault("a value written again reads back differently");
    if (reread.offset != reread.length) fault("a value written again leaves bytes unread");
  }
  return 0;
}
