/*
 * The zip utility classes together, and the statuses their record layer's
 * failures are reported with.
 */
#include "host/zip.h"
#include "hostkernel/classes/zip/zip_states.h"
#include "hostkernel/files.h"
#include "hostkernel/session.h"

namespace hk {

namespace zip {

// Callers use this only after a failure: a kind of none would fall to the default and be reported
// as damage. The order of the inserts in each list matters, because the message takes them by
// position.
vek::status_t reader_status(const reader_failure &f, const std::string &archive) {
  switch (f.kind) {
    case reader_failure::check:
      return file_failure(vek::status_zip_check_failed, {f.entry, f.text, f.given, f.found});
    case reader_failure::unsupported:
      return file_failure(vek::status_zip_unsupported, {f.entry, f.text});
    case reader_failure::source:
      return file_failure(vek::status_zip_damaged, {archive, f.text});
    default:
      // The entry goes into the text when it is known: entry b.txt with text "bad size" gives
      // "entry b.txt: bad size", and without an entry the text stands alone.
      return file_failure(vek::status_zip_damaged,
                          {archive, f.entry.empty() ? f.text : "entry " + f.entry + ": " + f.text});
  }
}

// Sink failures, and none as well, reach the default and become a file error on the archive. The
// state case sets its insert directly and names neither entry nor archive.
vek::status_t writer_status(const writer_failure &f, const std::string &archive) {
  switch (f.kind) {
    case writer_failure::check:
      return file_failure(vek::status_zip_check_failed, {f.entry, f.text, f.given, f.found});
    case writer_failure::refused:
      return file_failure(vek::status_zip_bad_name, {f.entry, f.text});
    case writer_failure::state:
      session::current().inserts().set_for(vek::status_zip_stream_state, {f.text});
      return vek::status_zip_stream_state;
    default:
      return file_failure(status_file_error, {archive, "written", f.text});
  }
}

}  // namespace zip

void define_zip_classes(session &s) {
  zip::define_flat_file(s);
  zip::define_byte_streams(s);
  zip::define_entry(s);
  zip::define_sequences(s);
  zip::define_zip_file(s);
}

}  // namespace hk
