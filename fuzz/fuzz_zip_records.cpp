/*
 * The sequential zip reader over any bytes.  The first byte sets how many
 * bytes each read of the source gives (1 to 256, so that headers and
 * descriptors fall across reads) and the read size asked of the reader; the
 * rest is the archive.  Every entry is read to its end or to a failure:
 * no read gives more than was asked, an entry that ends has its sizes
 * known and they are the bytes it gave, and the walk ends.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/classes/zip/stream_reader.h"

namespace {

[[noreturn]] void fault(const char *what) { vekfuzz::fault("zip_records", what); }

class memory_source : public hk::zip::byte_source {
 public:
  memory_source(const uint8_t *data, size_t size, size_t chunk) : data_(data), size_(size), chunk_(chunk) {}
  bool read(void *buffer, size_t capacity, size_t *got, std::string *) override {
    size_t n = std::min({capacity, chunk_, size_ - at_});
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    *got = n;
    return true;
  }

 private:
  const uint8_t *data_;
  size_t size_, chunk_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  size_t chunk = static_cast<size_t>(data[0]) + 1;
  size_t ask = static_cast<size_t>(data[0] % 7) * 1000 + 1;
  memory_source source(data + 1, size - 1, chunk);
  hk::zip::stream_reader reader(source);
  std::vector<unsigned char> buffer(ask);
  for (int entries = 0;; ++entries) {
    if (entries > static_cast<int>(size)) fault("more entries than bytes");
    hk::zip::step s = reader.next();
    if (s != hk::zip::step::ok) break;
    uint64_t total = 0;
    for (;;) {
      size_t got = 0;
      s = reader.read(buffer.data(), buffer.size(), &got);
      if (got > buffer.size()) fault("a read gave more than was asked");
      total += got;
      if (s != hk::zip::step::ok) break;
    }
    if (s == hk::zip::step::end) {
      const hk::zip::entry_facts *f = reader.current();
      if (f == nullptr || !f->size_known || f->size != total) fault("an entry ended without its size");
    }
  }
  return 0;
}
