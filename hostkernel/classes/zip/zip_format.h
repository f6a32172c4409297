/*
 * The zip file format as the record layer reads and writes it: signatures,
 * fixed record sizes, flags and extra-field ids, and little-endian fields.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_ZIP_ZIP_FORMAT_H
#define VEK_HOSTKERNEL_CLASSES_ZIP_ZIP_FORMAT_H

#include <cstdint>
#include <string>

namespace hk::zip {

constexpr uint32_t sig_local = 0x04034b50;
constexpr uint32_t sig_central = 0x02014b50;
constexpr uint32_t sig_descriptor = 0x08074b50;
constexpr uint32_t sig_end = 0x06054b50;
constexpr uint32_t sig_end64 = 0x06064b50;
constexpr uint32_t sig_locator64 = 0x07064b50;

constexpr size_t local_header_size = 30;
constexpr size_t central_header_size = 46;
constexpr size_t end_record_size = 22;
constexpr size_t end64_record_size = 56;
constexpr size_t locator64_size = 20;

constexpr uint16_t flag_encrypted = 0x0001;
constexpr uint16_t flag_descriptor = 0x0008;
constexpr uint16_t flag_utf8 = 0x0800;

constexpr uint16_t method_stored = 0;
constexpr uint16_t method_deflated = 8;

constexpr uint16_t extra_zip64 = 0x0001;
constexpr uint16_t extra_time = 0x5455;       /* "UT": Unix times */
constexpr uint16_t extra_padding = 0xA11E;    /* room kept for a later zip64 field */

constexpr uint16_t version_deflate = 20;
constexpr uint16_t version_zip64 = 45;
constexpr uint32_t limit32 = 0xFFFFFFFFu;
constexpr uint16_t limit16 = 0xFFFF;

inline uint16_t get16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t get64(const unsigned char *p) {
  return static_cast<uint64_t>(get32(p)) | (static_cast<uint64_t>(get32(p + 4)) << 32);
}

inline void put16(std::string &out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string &out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}
inline void put64(std::string &out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}

/* The facts of an entry that both readers and the writer share. */
struct entry_facts {
  std::string name;
  std::string comment;
  bool packed_known = false, size_known = false;
  uint64_t packed = 0, size = 0;
  uint32_t crc = 0;
  bool modified_known = false;
  double modified = 0;          /* host datetime */
  uint16_t method = method_deflated;
  uint16_t version = version_deflate;
  uint16_t flags = 0;
  uint32_t mode = 0;            /* file mode, 0 when unknown */
  bool is_directory() const { return !name.empty() && name.back() == '/'; }
};

/* DOS date and time (local) to and from a host datetime; unix times too. */
double host_datetime_from_dos(uint16_t date, uint16_t time);
void dos_from_host_datetime(double value, uint16_t *date, uint16_t *time);
double host_datetime_from_unix(int64_t seconds);
int64_t unix_from_host_datetime(double value);

}  // namespace hk::zip

#endif
