/*
 * Writes a zip archive to a byte_sink that can also patch earlier bytes and cut its end off.
 * begin() writes a local header with zeros for CRC and sizes, write() stores or deflates data
 * through push(), and end() patches the header and adds the entry's record to central_. finish()
 * appends central_ and the end records. consumed_ counts bytes before compression and packed_
 * those sent to the sink; header_offset_ ties the patches, the cut and the central record to the
 * same entry.
 */
#include "hostkernel/classes/zip/stream_writer.h"

#include <zlib.h>

#include <cstdio>
#include <ctime>

#include "host/zip.h"

namespace hk::zip {

namespace {

constexpr size_t out_block = 1 << 16;
constexpr uint16_t made_by = (3 << 8) | 30;      /* Unix, 3.0 */
// Octal Unix modes, file type bits included; end() places them in the upper half of the external
// attributes.
constexpr uint32_t mode_file = 0100644, mode_folder = 040755;
// The same length as a zip64 field with two 8-byte sizes, 4 + 16, so end() can overwrite it in
// place without moving any data.
constexpr size_t padding_size = 20;              /* id, length, 16 bytes */

std::string number_text(uint64_t v, bool hex) {
  char text[24];
  std::snprintf(text, sizeof text, hex ? "%08llx" : "%llu", static_cast<unsigned long long>(v));
  return text;
}

bool is_ascii(const std::string &s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

// Owns the zlib state of one deflated entry. Negative window bits give raw deflate, without zlib's
// own header and trailer.
struct stream_writer::deflater {
  z_stream z{};
  bool ready = false;
  bool init() {
    ready = deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return ready;
  }
  ~deflater() {
    if (ready) deflateEnd(&z);
  }
};

stream_writer::stream_writer(byte_sink &sink) : sink_(sink) { out_.resize(out_block); }
stream_writer::~stream_writer() = default;

// Returns false so that callers can record the failure and leave in one statement.
bool stream_writer::sink_failed(const std::string &error) {
  failure_ = {writer_failure::sink, facts_.name, error, {}, {}};
  return false;
}

// Finishes an entry still open, then refuses bad input before anything of the new entry reaches
// the sink, so a refusal leaves no partial header behind.
bool stream_writer::begin(const entry_facts &facts, const given_values &given) {
  if (finished_) {
    failure_ = {writer_failure::state, facts.name, "the archive is finished", {}, {}};
    return false;
  }
  if (open_ && !end()) return false;
  if (const char *why = vek::zip_name_refusal(facts.name)) {
    failure_ = {writer_failure::refused, facts.name, std::string("the name is refused: ") + why, {}, {}};
    return false;
  }
  if (facts.name.size() > limit16) {
    // The name is cut to 80 bytes to keep the report short.
    failure_ = {writer_failure::refused, facts.name.substr(0, 80), "the name is longer than 65,535 bytes", {}, {}};
    return false;
  }
  if (facts.comment.size() > limit16) {
    failure_ = {writer_failure::refused, facts.name, "the comment is longer than 65,535 bytes", {}, {}};
    return false;
  }
  facts_ = facts;
  if (facts_.method != method_stored && facts_.method != method_deflated) {
    failure_ = {writer_failure::refused, facts.name, "the method " + std::to_string(facts.method) + " is not written", {}, {}};
    return false;
  }
  given_ = given;
  /* A folder has no data to deflate. */
  if (facts_.is_directory()) facts_.method = method_stored;
  // The flag says name and comment are UTF-8; plain ASCII reads the same either way and goes
  // without it.
  facts_.flags = is_ascii(facts_.name) && is_ascii(facts_.comment) ? 0 : flag_utf8;
  facts_.mode = facts_.is_directory() ? mode_folder : mode_file;
  double when = facts_.modified_known
                    ? facts_.modified
                    : host_datetime_from_unix(static_cast<int64_t>(std::time(nullptr)));
  dos_from_host_datetime(when, &dos_date_, &dos_time_);
  unix_time_ = unix_from_host_datetime(when);
  // The extra time field has four signed bytes, so times outside that range are held at its ends.
  if (unix_time_ < INT32_MIN) unix_time_ = INT32_MIN;
  if (unix_time_ > INT32_MAX) unix_time_ = INT32_MAX;

  // Everything end() patches or cuts is found from this offset.
  header_offset_ = sink_.size();
  std::string h;
  put32(h, sig_local);
  put16(h, version_deflate);
  put16(h, facts_.flags);
  put16(h, facts_.method);
  put16(h, dos_time_);
  put16(h, dos_date_);
  // CRC, packed size and size are not known yet; end() fills in these 12 bytes, so no data
  // descriptor is needed.
  put32(h, 0);
  put32(h, 0);
  put32(h, 0);
  put16(h, static_cast<uint16_t>(facts_.name.size()));
  // 20 bytes of padding and 9 of time field (id 2, length 2, flags 1, seconds 4) make 29.
  put16(h, static_cast<uint16_t>(padding_size + 9));
  h += facts_.name;
  // Must stay the first extra field: end() computes its place as the header plus the name.
  put16(h, extra_padding);
  put16(h, 16);
  h.append(16, '\0');
  put16(h, extra_time);
  put16(h, 5);
  // Bit 0 says that the modification time is the one present.
  h.push_back(1);
  put32(h, static_cast<uint32_t>(static_cast<int32_t>(unix_time_)));
  std::string error;
  if (!sink_.append(h.data(), h.size(), &error)) return sink_failed(error);
  consumed_ = packed_ = 0;
  crc_ = 0;
  deflate_.reset();
  // A null deflate_ is what tells write() and end() that the entry is stored.
  if (facts_.method == method_deflated) {
    deflate_ = std::make_unique<deflater>();
    if (!deflate_->init()) return sink_failed("deflate could not be started");
  }
  open_ = true;
  return true;
}

// Both the stored and the deflated path end here, so packed_ is the entry's length in the sink.
bool stream_writer::push(const void *bytes, size_t count) {
  std::string error;
  if (count > 0 && !sink_.append(bytes, count, &error)) return sink_failed(error);
  packed_ += count;
  return true;
}

bool stream_writer::write(const void *bytes, size_t count) {
  if (!open_) {
    failure_ = {writer_failure::state, {}, "no entry is open for the data", {}, {}};
    return false;
  }
  if (count == 0) return true;
  // CRC and size cover the data as given, before deflating.
  crc_ = static_cast<uint32_t>(crc32_z(crc_, static_cast<const Bytef *>(bytes), count));
  consumed_ += count;
  if (!deflate_) return push(bytes, count);
  z_stream &z = deflate_->z;
  auto in = static_cast<const unsigned char *>(bytes);
  size_t left = count;
  while (left > 0) {
    // zlib counts input in a uInt, so a larger buffer goes in as pieces of at most 1 GiB.
    size_t piece = std::min<size_t>(left, 1u << 30);
    z.next_in = const_cast<unsigned char *>(in);
    z.avail_in = static_cast<uInt>(piece);
    // A completely filled output block may mean more is waiting; the piece is used up once deflate
    // leaves room.
    do {
      z.next_out = out_.data();
      z.avail_out = static_cast<uInt>(out_.size());
      deflate(&z, Z_NO_FLUSH);
      if (!push(out_.data(), out_.size() - z.avail_out)) return false;
    } while (z.avail_out == 0);
    in += piece;
    left -= piece;
  }
  return true;
}

bool stream_writer::end() {
  if (!open_) return true;
  // Cleared first, so an entry that fails below is not ended a second time.
  open_ = false;
  if (deflate_) {
    z_stream &z = deflate_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    int r;
    // Z_OK means the block was filled before the stream was complete. Even an entry without data
    // gets here, and its empty stream takes 2 bytes.
    do {
      z.next_out = out_.data();
      z.avail_out = static_cast<uInt>(out_.size());
      r = deflate(&z, Z_FINISH);
      if (!push(out_.data(), out_.size() - z.avail_out)) return false;
    } while (r == Z_OK);
    deflate_.reset();
  }
  std::string error;
  const char *what = nullptr;
  uint64_t given = 0, found = 0;
  bool hex = false;
  // Only values the caller gave are compared, and the first mismatch is reported: a given size of
  // 10 with 8 bytes written yields "size", "10", "8".
  if (given_.size && given_.size_value != consumed_) what = "size", given = given_.size_value, found = consumed_;
  else if (given_.packed && given_.packed_value != packed_) what = "packed size", given = given_.packed_value, found = packed_;
  else if (given_.crc && given_.crc_value != crc_) what = "CRC", given = given_.crc_value, found = crc_, hex = true;
  if (what != nullptr) {
    /* The entry is dropped: the archive goes on where it began. */
    failure_ = {writer_failure::check, facts_.name, what, number_text(given, hex), number_text(found, hex)};
    // central_ and count_ have not been touched yet, so cutting the sink back removes the entry
    // entirely.
    if (!sink_.cut(header_offset_, &error)) return sink_failed(error);
    return false;
  }

  // limit32 itself is the marker for "see the zip64 field", so a size equal to it must go there
  // too.
  bool big = consumed_ >= limit32 || packed_ >= limit32;
  std::string fields;
  put16(fields, big ? version_zip64 : version_deflate);
  // The version follows the 4-byte signature; the CRC and sizes patched next start at byte 14.
  if (!sink_.patch(header_offset_ + 4, fields.data(), fields.size(), &error)) return sink_failed(error);
  fields.clear();
  put32(fields, crc_);
  put32(fields, big ? limit32 : static_cast<uint32_t>(packed_));
  put32(fields, big ? limit32 : static_cast<uint32_t>(consumed_));
  if (!sink_.patch(header_offset_ + 14, fields.data(), fields.size(), &error)) return sink_failed(error);
  if (big) {
    fields.clear();
    // Takes the place of the padding, byte for byte; the size comes before the packed size.
    put16(fields, extra_zip64);
    put16(fields, 16);
    put64(fields, consumed_);
    put64(fields, packed_);
    uint64_t at = header_offset_ + local_header_size + facts_.name.size();
    if (!sink_.patch(at, fields.data(), fields.size(), &error)) return sink_failed(error);
  }

  /* The central record. */
  bool big_offset = header_offset_ >= limit32;
  std::string z64;
  // Unlike the local field, this one holds only what did not fit. A huge entry at offset 0 has 16
  // bytes, a small one beyond the limit 8, and most others none.
  if (big) {
    put64(z64, consumed_);
    put64(z64, packed_);
  }
  if (big_offset) put64(z64, header_offset_);
  bool zip64 = big || big_offset;
  any_zip64_ = any_zip64_ || zip64;
  std::string c;
  put32(c, sig_central);
  put16(c, made_by);
  put16(c, zip64 ? version_zip64 : version_deflate);
  put16(c, facts_.flags);
  put16(c, facts_.method);
  put16(c, dos_time_);
  put16(c, dos_date_);
  put32(c, crc_);
  put32(c, big ? limit32 : static_cast<uint32_t>(packed_));
  put32(c, big ? limit32 : static_cast<uint32_t>(consumed_));
  put16(c, static_cast<uint16_t>(facts_.name.size()));
  // The three cases give 4 + 16 + 9 = 29, 4 + 8 + 9 = 21, or just 9 for the time field.
  put16(c, static_cast<uint16_t>((z64.empty() ? 0 : 4 + z64.size()) + 9));
  put16(c, static_cast<uint16_t>(facts_.comment.size()));
  put16(c, 0);
  put16(c, 0);
  // A file gives 0x81A40000; a folder gives 0x41ED0010, where 0x10 is the DOS directory bit.
  put32(c, (facts_.mode << 16) | (facts_.is_directory() ? 0x10 : 0));
  put32(c, big_offset ? limit32 : static_cast<uint32_t>(header_offset_));
  c += facts_.name;
  if (!z64.empty()) {
    put16(c, extra_zip64);
    put16(c, static_cast<uint16_t>(z64.size()));
    c += z64;
  }
  put16(c, extra_time);
  put16(c, 5);
  c.push_back(1);
  put32(c, static_cast<uint32_t>(static_cast<int32_t>(unix_time_)));
  c += facts_.comment;
  // Records are kept in memory until finish(), because the central directory must follow all the
  // entries.
  central_ += c;
  ++count_;
  return true;
}

bool stream_writer::finish() {
  if (finished_) return true;
  if (open_ && !end()) {
    /* The open entry was dropped or failed; the archive still ends. */
    if (failure_.kind == writer_failure::sink) return false;
  }
  finished_ = true;
  std::string error;
  uint64_t cd_offset = sink_.size();
  if (!sink_.append(central_.data(), central_.size(), &error)) return sink_failed(error);
  uint64_t cd_size = central_.size();
  // Swapping with an empty string releases the memory as well as the content.
  std::string().swap(central_);
  // One entry that needs zip64 is enough, as is a count above 65,535 or a directory too large or
  // too far in.
  bool zip64 = any_zip64_ || count_ > 0xFFFF || cd_offset >= limit32 || cd_size >= limit32;
  std::string e;
  if (zip64) {
    // Taken before e is appended, so it is where the zip64 end record will start; the locator
    // below points back to it.
    uint64_t end64_offset = sink_.size();
    put32(e, sig_end64);
    // The record's length leaves out its signature and the length field itself, 4 + 8 bytes.
    put64(e, end64_record_size - 12);
    put16(e, made_by);
    put16(e, version_zip64);
    put32(e, 0);
    put32(e, 0);
    put64(e, count_);
    put64(e, count_);
    put64(e, cd_size);
    put64(e, cd_offset);
    put32(e, sig_locator64);
    put32(e, 0);
    put64(e, end64_offset);
    put32(e, 1);
  }
  put32(e, sig_end);
  put16(e, 0);
  put16(e, 0);
  // The classic end record is written in both cases; a value that does not fit is replaced by its
  // limit, which sends readers to the zip64 record.
  put16(e, count_ > 0xFFFF ? limit16 : static_cast<uint16_t>(count_));
  put16(e, count_ > 0xFFFF ? limit16 : static_cast<uint16_t>(count_));
  put32(e, cd_size >= limit32 ? limit32 : static_cast<uint32_t>(cd_size));
  put32(e, cd_offset >= limit32 ? limit32 : static_cast<uint32_t>(cd_offset));
  put16(e, 0);
  if (!sink_.append(e.data(), e.size(), &error)) return sink_failed(error);
  return true;
}

}  // namespace hk::zip
