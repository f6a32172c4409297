/*
 * Parses a zip archive front to back through one sliding buffer: pos_ to len_ is unread, fill()
 * adds bytes and ensure() makes a wanted count contiguous. next() closes the current entry and has
 * read_header() set up facts_ and the counters; read() hands over to read_stored() or
 * read_deflated(), and both end in finish_data(), which takes the descriptor and runs the checks.
 * Two failure levels are kept apart: state_ failed stops reads of one entry, while broken_ stops
 * the whole walk because the next header can no longer be located. failure_ holds the reason for
 * either.
 */
#include "hostkernel/classes/zip/stream_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hk::zip {

namespace {

constexpr size_t block = 1 << 16;

// Hex is padded to eight digits, as a CRC is usually written: 0x1a2b gives "00001a2b". The 24
// bytes hold the longest decimal, 20 digits, and its terminator.
std::string number_text(uint64_t v, bool hex) {
  char text[24];
  std::snprintf(text, sizeof text, hex ? "%08llx" : "%llu", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

// Owns the zlib state for one entry; ready makes sure inflateEnd() runs only after a successful
// start.
struct stream_reader::inflater {
  z_stream z{};
  bool ready = false;
  bool init() {
    // Negative window bits select raw deflate, without the zlib header and trailer, which is how
    // zip entries hold their data.
    ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
    return ready;
  }
  ~inflater() {
    if (ready) inflateEnd(&z);
  }
};

stream_reader::stream_reader(byte_source &source) : source_(source) { buffer_.resize(block); }
// Defined here, where inflater is complete, because the unique_ptr in the header must be able to
// delete it.
stream_reader::~stream_reader() = default;

// Appends one read from the source after len_. False means end, failure or a buffer full of unread
// bytes; broken_ tells a source failure from the others.
bool stream_reader::fill() {
  if (source_end_) return false;
  // With all bytes used up the buffer restarts at zero without a move; offset_ takes over the
  // dropped length so that offsets in messages stay right.
  if (pos_ > 0 && pos_ == len_) {
    offset_ += pos_;
    pos_ = len_ = 0;
  }
  if (len_ == buffer_.size()) {
    if (pos_ == 0) return false;
    std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
    offset_ += pos_;
    len_ -= pos_;
    pos_ = 0;
  }
  size_t got = 0;
  std::string error;
  if (!source_.read(buffer_.data() + len_, buffer_.size() - len_, &got, &error)) {
    failure_ = {reader_failure::source, facts_.name, error, {}, {}};
    source_end_ = true;
    broken_ = true;
    return false;
  }
  if (got == 0) {
    source_end_ = true;
    return false;
  }
  len_ += got;
  return true;
}

// Makes count bytes available from pos_ without consuming them. It may grow the buffer or move its
// content, so pointers taken from buffer_ before the call must be taken again.
bool stream_reader::ensure(size_t count) {
  if (buffer_.size() < count) buffer_.resize(count);
  if (len_ - pos_ >= count) return true;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
    offset_ += pos_;
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < count)
    if (!fill()) return false;
  return true;
}

// A source failure already recorded by fill() is kept, so callers can report "the archive ends"
// without first asking whether the source had failed. Damage sets broken_; an unsupported entry
// does not by itself.
step stream_reader::fail(reader_failure::kind_t kind, std::string text) {
  if (failure_.kind != reader_failure::source || !broken_)
    failure_ = {kind, has_entry_ ? facts_.name : std::string(), std::move(text), {}, {}};
  if (has_entry_) state_ = data_state::failed;
  if (kind == reader_failure::damaged || kind == reader_failure::source) broken_ = true;
  return step::failed;
}

// Leaves broken_ alone: the data and descriptor have been passed by then, so next() can still try
// the header that follows.
step stream_reader::check_failed(const char *what, uint64_t given, uint64_t found, bool hex) {
  failure_ = {reader_failure::check, facts_.name, what, number_text(given, hex), number_text(found, hex)};
  state_ = data_state::failed;
  return step::failed;
}

// Walks the fields of id, length and data, and returns false when one claims more than is left.
// Fewer than four trailing bytes are ignored.
bool stream_reader::parse_extra(const unsigned char *extra, size_t length, uint32_t packed32,
                                uint32_t size32) {
  while (length >= 4) {
    uint16_t id = get16(extra), size = get16(extra + 2);
    // The loop condition keeps length - 4 from wrapping below zero.
    if (size > length - 4) return false;
    const unsigned char *data = extra + 4;
    if (id == extra_zip64) {
      // Also decides the descriptor's width later: its sizes take 8 bytes instead of 4.
      zip64_ = true;
      size_t at = 0;
      /* The local zip64 field holds both sizes, size first. */
      if (size >= 16) {
        size_ = get64(data);
        packed_ = get64(data + 8);
      } else {
        // A shorter field holds just the values whose 32-bit slot carries the limit32 marker. With
        // only packed32 marked and 8 bytes of data, at is still 0 and those bytes become packed_.
        if (size32 == limit32 && at + 8 <= size) size_ = get64(data + at), at += 8;
        if (packed32 == limit32 && at + 8 <= size) packed_ = get64(data + at), at += 8;
      }
    } else if (id == extra_time && size >= 5 && (data[0] & 1)) {
      // Unix seconds replace the DOS time that read_header() has already set.
      facts_.modified = host_datetime_from_unix(static_cast<int32_t>(get32(data + 1)));
      facts_.modified_known = true;
    }
    extra += 4 + size;
    length -= 4 + size;
  }
  return true;
}

step stream_reader::read_header() {
  // Cleared first, so a failure before the new name is known is not reported under the previous
  // entry's name.
  has_entry_ = false;
  if (!ensure(4)) {
    if (broken_) return step::failed;
    return fail(reader_failure::damaged, "the archive ends without its central directory at offset " +
                                             number_text(offset_ + len_, false));
  }
  uint32_t sig = get32(buffer_.data() + pos_);
  // An archive without entries starts directly with an end record, so these signatures end the
  // walk as well as the central directory's.
  if (sig == sig_central || sig == sig_end || sig == sig_end64) {
    walk_ended_ = true;
    return step::end;
  }
  if (sig != sig_local)
    return fail(reader_failure::damaged,
                "no entry header at offset " + number_text(offset_ + pos_, false));
  if (!ensure(local_header_size))
    return fail(reader_failure::damaged, "the archive ends inside an entry header");
  const unsigned char *h = buffer_.data() + pos_;
  uint16_t version = get16(h + 4), flags = get16(h + 6), method = get16(h + 8);
  uint16_t time = get16(h + 10), date = get16(h + 12);
  uint32_t crc = get32(h + 14), packed32 = get32(h + 18), size32 = get32(h + 22);
  uint16_t name_length = get16(h + 26), extra_length = get16(h + 28);
  // Name and extra field can reach 65,535 bytes each, more than one block, so this call may
  // reallocate the buffer; h is taken again below.
  if (!ensure(local_header_size + name_length + extra_length))
    return fail(reader_failure::damaged, "the archive ends inside an entry header");
  h = buffer_.data() + pos_;

  facts_ = entry_facts{};
  facts_.name.assign(reinterpret_cast<const char *>(h + local_header_size), name_length);
  facts_.version = version;
  facts_.flags = flags;
  facts_.method = method;
  facts_.crc = crc;
  facts_.modified = host_datetime_from_dos(date, time);
  facts_.modified_known = true;
  // Set before the extra field is parsed, so that a failure there carries the entry's name.
  has_entry_ = true;
  zip64_ = false;
  packed_ = packed32;
  size_ = size32;
  if (!parse_extra(h + local_header_size + name_length, extra_length, packed32, size32))
    return fail(reader_failure::damaged, "an extra field of the entry header runs past its end");
  pos_ += local_header_size + name_length + extra_length;

  descriptor_ = (flags & flag_descriptor) != 0;
  header_crc_ = crc;
  // With a descriptor the header's sizes are normally zero and are ignored for deflated data,
  // whose end inflate finds. Stored data has no end mark, so nonzero header sizes are used there.
  header_sizes_ = !descriptor_ || (method == method_stored && (packed_ != 0 || size_ != 0));
  decodable_ = !(flags & flag_encrypted) && (method == method_stored || method == method_deflated);
  consumed_ = produced_ = 0;
  data_done_ = false;
  crc_ = 0;
  pending_ = {};
  state_ = data_state::reading;
  inflate_.reset();

  if (descriptor_ && method == method_stored && !header_sizes_) {
    /* An empty stored entry is followed at once by its descriptor. */
    bool empty = false;
    // Looks ahead for a zero CRC and zero sizes, with or without the signature. pos_ does not
    // move, so finish_data() or drain() still finds the descriptor.
    if (ensure(12)) {
      const unsigned char *d = buffer_.data() + pos_;
      size_t skip = get32(d) == sig_descriptor ? 4 : 0;
      if (ensure(skip + 12)) {
        d = buffer_.data() + pos_ + skip;
        empty = get32(d) == 0 && get32(d + 4) == 0 && get32(d + 8) == 0;
      }
    }
    // The entry is still returned with ok so the caller can see its facts; reading it fails, and
    // broken_ stops the walk because nothing marks where the data ends.
    if (!empty) {
      reader_failure f{reader_failure::unsupported, facts_.name,
                       "a stored entry whose size is not given ahead; vekunzip.opendir reads it", {}, {}};
      failure_ = f;
      state_ = data_state::failed;
      broken_ = true;
      return step::ok;
    }
    header_sizes_ = true;
    packed_ = size_ = 0;
  }
  if (header_sizes_) {
    facts_.packed_known = facts_.size_known = true;
    facts_.packed = packed_;
    facts_.size = size_;
  }
  // Such an entry is also returned with ok. With known sizes close_entry() can drain past it;
  // without them the next header cannot be reached.
  if (!decodable_) {
    failure_ = {reader_failure::unsupported, facts_.name,
                (flags & flag_encrypted) ? "an encrypted entry"
                                         : "the compression method " + std::to_string(method),
                {}, {}};
    state_ = data_state::failed;
    if (!header_sizes_) broken_ = true;
  }
  return step::ok;
}

// Called once the data has been used up. data_done_ is set first, so close_entry() will not try to
// pass the same data again, even when a check fails.
step stream_reader::finish_data() {
  data_done_ = true;
  if (descriptor_) {
    size_t width = zip64_ ? 8 : 4;
    if (!ensure(4 + 2 * width)) {
      if (!ensure(4)) return fail(reader_failure::damaged, "the archive ends before the entry's data descriptor");
    }
    size_t skip = get32(buffer_.data() + pos_) == sig_descriptor ? 4 : 0;
    // The descriptor takes 12 bytes, or 20 with 8-byte sizes, plus 4 if it has the signature.
    if (!ensure(skip + 4 + 2 * width))
      return fail(reader_failure::damaged, "the archive ends inside the entry's data descriptor");
    const unsigned char *d = buffer_.data() + pos_ + skip;
    header_crc_ = get32(d);
    uint64_t packed = width == 8 ? get64(d + 4) : get32(d + 4);
    uint64_t size = width == 8 ? get64(d + 12) : get32(d + 8);
    pos_ += skip + 4 + 2 * width;
    // Sizes from the header stay in force; the descriptor's are adopted only when there were none,
    // and then they are what the counters are checked against.
    if (!header_sizes_) {
      packed_ = packed;
      size_ = size;
    }
    facts_.crc = header_crc_;
    facts_.packed_known = facts_.size_known = true;
    facts_.packed = packed_;
    facts_.size = size_;
  }
  state_ = data_state::complete;
  // The first mismatch is the one reported: packed_ 100 with consumed_ 98 gives "packed size",
  // "100" and "98". check_failed() turns the complete state into failed.
  if (consumed_ != packed_) return check_failed("packed size", packed_, consumed_, false);
  if (produced_ != size_) return check_failed("size", size_, produced_, false);
  if (crc_ != header_crc_) return check_failed("CRC", header_crc_, crc_, true);
  return step::ok;
}

// Fills the whole of capacity unless the entry ends sooner, calling fill() as often as needed. The
// CRC is taken from the caller's buffer after the copy.
step stream_reader::read_stored(unsigned char *out, size_t capacity, size_t *got) {
  uint64_t left = packed_ - consumed_;
  size_t want = static_cast<size_t>(std::min<uint64_t>(capacity, left));
  size_t done = 0;
  while (done < want) {
    if (pos_ == len_ && !fill()) {
      if (broken_) return step::failed;
      return fail(reader_failure::damaged, "the archive ends inside the entry's data");
    }
    size_t n = std::min(want - done, len_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, n);
    pos_ += n;
    done += n;
  }
  crc_ = static_cast<uint32_t>(crc32_z(crc_, out, done));
  consumed_ += done;
  produced_ += done;
  *got = done;
  return step::ok;
}

// Inflates straight into the caller's buffer and may return fewer bytes than asked for. The
// inflater is made at the first read and dropped at the stream's end.
step stream_reader::read_deflated(unsigned char *out, size_t capacity, size_t *got) {
  if (!inflate_) {
    inflate_ = std::make_unique<inflater>();
    if (!inflate_->init()) return fail(reader_failure::damaged, "inflate could not be started");
  }
  z_stream &z = inflate_->z;
  z.next_out = out;
  z.avail_out = static_cast<uInt>(std::min<size_t>(capacity, 1u << 30));
  bool ended = false;
  while (z.avail_out > 0) {
    if (pos_ == len_ && !fill()) {
      if (broken_) return step::failed;
      return fail(reader_failure::damaged, "the archive ends inside the entry's data");
    }
    size_t avail = len_ - pos_;
    // Inflate is offered no more than the entry's remaining packed bytes, so it cannot take bytes
    // of what follows.
    if (header_sizes_) {
      uint64_t left = packed_ - consumed_;
      if (left == 0)
        return fail(reader_failure::damaged, "the entry's data runs past its packed size");
      avail = static_cast<size_t>(std::min<uint64_t>(avail, left));
    }
    z.next_in = buffer_.data() + pos_;
    z.avail_in = static_cast<uInt>(std::min<size_t>(avail, 1u << 30));
    uInt in_before = z.avail_in, out_before = z.avail_out;
    int r = inflate(&z, Z_NO_FLUSH);
    // Only the bytes inflate took are passed. Without header sizes this is what leaves pos_
    // exactly at the descriptor when the stream ends.
    size_t used = in_before - z.avail_in;
    pos_ += used;
    consumed_ += used;
    produced_ += out_before - z.avail_out;
    if (r == Z_STREAM_END) {
      ended = true;
      break;
    }
    if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_MEM_ERROR)
      return fail(reader_failure::damaged,
                  std::string("the entry's deflated data is damaged") + (z.msg ? ": " : "") +
                      (z.msg ? z.msg : ""));
    if (header_sizes_ && produced_ > size_)
      return fail(reader_failure::damaged, "the entry's data runs past its size");
    if (z.avail_out < out_before) break;   /* give what there is */
    // Neither input taken nor output made: another round would repeat the same call for ever.
    if (used == 0)
      return fail(reader_failure::damaged, "the entry's deflated data goes no further");
  }
  size_t n = static_cast<size_t>(z.next_out - out);
  crc_ = static_cast<uint32_t>(crc32_z(crc_, out, n));
  *got = n;
  if (header_sizes_ && produced_ > size_)
    return fail(reader_failure::damaged, "the entry's data runs past its size");
  if (ended) {
    inflate_.reset();
    step s = finish_data();
    if (s == step::failed) {
      if (n == 0) return s;
      // Kept apart from failure_, which another call may overwrite before the next read reports
      // it.
      pending_ = failure_;     /* these bytes are given; the next read fails */
      state_ = data_state::failed;
      return step::ok;
    }
    if (n == 0) return step::end;
  }
  return step::ok;
}

step stream_reader::read(void *buffer, size_t capacity, size_t *got) {
  *got = 0;
  if (!has_entry_) {
    failure_ = {reader_failure::damaged, {}, "no entry is current", {}, {}};
    return step::failed;
  }
  if (state_ == data_state::failed) {
    if (pending_.kind != reader_failure::none) failure_ = pending_;
    return step::failed;
  }
  if (state_ == data_state::complete) return step::end;
  // A zero capacity gives ok with *got 0 and leaves the entry as it is; it does not trigger the
  // final checks.
  if (capacity == 0) return step::ok;
  auto out = static_cast<unsigned char *>(buffer);
  if (facts_.method == method_stored) {
    // Reached by an empty stored entry, which has no last bytes to finish on.
    if (consumed_ == packed_) {
      step s = finish_data();
      return s == step::ok ? step::end : s;
    }
    step s = read_stored(out, capacity, got);
    // The checks run together with the last bytes. If they fail, those bytes are still delivered
    // and the failure waits in pending_ for the next read.
    if (s == step::ok && consumed_ == packed_) {
      step f = finish_data();
      if (f == step::failed) {
        pending_ = failure_;
        state_ = data_state::failed;
      }
    }
    return s;
  }
  return read_deflated(out, capacity, got);
}

// Goes through read(), so skipped data counts towards the CRC and the checks. Reaching the end
// early gives ok with *skipped below count; on failure *skipped keeps what was passed.
step stream_reader::skip(uint64_t count, uint64_t *skipped) {
  *skipped = 0;
  std::vector<unsigned char> scratch(static_cast<size_t>(std::min<uint64_t>(count, block)));
  while (*skipped < count) {
    size_t got = 0;
    step s = read(scratch.data(), static_cast<size_t>(std::min<uint64_t>(count - *skipped, block)), &got);
    if (s == step::failed) return s;
    if (s == step::end) break;
    *skipped += got;
  }
  return step::ok;
}

// Needs header_sizes_, since packed_ alone says where the data stops.
step stream_reader::drain() {
  /* The data's end is known: skip what is left unread and take the
   * descriptor, without checks (the data was not read). */
  uint64_t left = packed_ - consumed_;
  while (left > 0) {
    if (pos_ == len_ && !fill()) {
      if (broken_) return step::failed;
      return fail(reader_failure::damaged, "the archive ends inside the entry's data");
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, len_ - pos_));
    pos_ += n;
    left -= n;
  }
  consumed_ = packed_;
  data_done_ = true;
  inflate_.reset();
  if (descriptor_) {
    size_t width = zip64_ ? 8 : 4;
    if (!ensure(4)) return fail(reader_failure::damaged, "the archive ends before the entry's data descriptor");
    size_t skip = get32(buffer_.data() + pos_) == sig_descriptor ? 4 : 0;
    if (!ensure(skip + 4 + 2 * width))
      return fail(reader_failure::damaged, "the archive ends inside the entry's data descriptor");
    pos_ += skip + 4 + 2 * width;
  }
  state_ = data_state::complete;
  return step::ok;
}

// Passes the rest of the entry by the cheapest way open: nothing if the data is done, drain() with
// known sizes, inflating otherwise. If none works, broken_ is set.
step stream_reader::close_entry() {
  if (!has_entry_) return step::ok;
  step s = step::ok;
  if (!data_done_) {
    if (header_sizes_ && !broken_) {
      s = drain();
    } else if (!header_sizes_ && state_ == data_state::reading && !broken_) {
      /* The end is where inflate ends: inflate the rest away. */
      std::vector<unsigned char> scratch(block);
      size_t got = 0;
      while ((s = read(scratch.data(), scratch.size(), &got)) == step::ok) {
      }
      // data_done_ decides instead of s: a CRC mismatch shows up after the end was found, so the
      // walk can go on.
      s = data_done_ ? step::ok : step::failed;
    } else {
      s = step::failed;
    }
    if (s == step::failed) broken_ = true;
  }
  has_entry_ = false;
  return s;
}

step stream_reader::next() {
  if (walk_ended_) return step::end;
  if (has_entry_) {
    step s = close_entry();
    // broken_ is tested too, because close_entry() gives ok once data_done_ is set, even if the
    // descriptor was cut short.
    if (s == step::failed || broken_) {
      // A more exact reason, such as an encrypted entry or a source failure, is kept; a check
      // mismatch would not explain why the walk stops.
      if (failure_.kind == reader_failure::none || failure_.kind == reader_failure::check)
        failure_ = {reader_failure::damaged, facts_.name,
                    "the archive cannot be read past an entry whose data cannot be read", {}, {}};
      return step::failed;
    }
  }
  if (broken_) return step::failed;
  return read_header();
}

}  // namespace hk::zip
