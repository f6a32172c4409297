/*
 * VEKPICT, the picture converter: a record of operations (host/graph.h,
 * host/picture_converter.h) over images that it reads from PNG files and
 * writes in the formats of the format text.  A step that fails says why
 * on standard error and writes nothing.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "host/picture_converter.h"
#include "tools/graphics/output_file.h"
#include "tools/graphics/raster.h"
#include "tools/graphics/render.h"
#include "tools/vekpict/format_text.h"
#include "tools/vekpict/picture_writers.h"

namespace vekpict {

namespace {

// State of one conversion. images is keyed by the ids handed out in the new-image step, and
// current is the key that read and write work on, empty until an attach succeeds.
struct converter {
  vek::graph_converter record{};   /* must stay first */
  std::map<std::string, vg::raster> images;
  std::string current;
  unsigned next_id = 1;
};

// The caller holds only a pointer to the record; the cast back to the converter works because the
// record is its first member.
converter *of(vek::graph_converter *record) { return reinterpret_cast<converter *>(record); }

// Prints the reason and hands the status back, so that a failing step can report and return in one
// statement.
vek::status_t fail(vek::status_t status, const std::string &why) {
  std::fprintf(stderr, "VEKPICT: %s\n", why.c_str());
  return status;
}

vek::status_t op_init(vek::graph_converter *, int32_t) { return vek::status_ok; }

// Ends what vekpict_entry() allocated, with all images; the record must not be used afterwards.
void op_release(vek::graph_converter *record) { delete of(record); }

vek::status_t read_image(converter &c, const char *path, const char *format) {
  if (std::strcmp(format, "FORMAT=PNG") != 0)
    return fail(vek::status_picture_bad_format, std::string("the converter reads PNG files only, not ") + format);
  std::FILE *in = std::fopen(path, "rb");
  if (in == nullptr) return fail(vek::status_picture_unreadable, std::string(path) + ": " + std::strerror(errno));
  // The picture is decoded into a local raster and moved into the map on success alone, so a
  // failed read leaves the image's earlier picture in place.
  vg::raster r;
  std::string error;
  bool ok = vg::read_png(in, &r, &error);
  std::fclose(in);
  if (!ok) return fail(vek::status_picture_unreadable, std::string(path) + ": " + error);
  c.images[c.current] = std::move(r);
  return vek::status_ok;
}

// Writes the current image in the requested format. PDF, PS and EPS go by path to the page writer;
// the others share an opened output file that is committed at the end.
vek::status_t write_image(converter &c, const char *path, const char *format_text) {
  format_request request;
  std::string error;
  if (!parse_format_text(format_text, &request, &error)) return fail(vek::status_picture_bad_format, error);
  auto it = c.images.find(c.current);
  // An image that was made but not yet read is in the map with a width of 0, so both cases count
  // as having no picture.
  if (it == c.images.end() || it->second.width == 0)
    return fail(vek::status_picture_no_image, "no picture has been read into the current image");
  const vg::raster &r = it->second;

  bool ok;
  if (request.format == picture_format::pdf || request.format == picture_format::ps ||
      request.format == picture_format::eps) {
    vg::output_format f = request.format == picture_format::pdf  ? vg::output_format::pdf
                          : request.format == picture_format::ps ? vg::output_format::ps
                                                                 : vg::output_format::eps;
    // A dpi of 0 means the text gave none, and the page is then laid out at 96.
    ok = vg::write_raster_page(r, f, path, request.dpi > 0 ? request.dpi : 96, &error);
  } else {
    vg::output_file file(path);
    std::FILE *out = file.open(&error);
    ok = out != nullptr;
    if (ok) {
      switch (request.format) {
        case picture_format::jfif: ok = write_jpeg(r, out, request.x_dpi, request.y_dpi, &error); break;
        case picture_format::png: ok = vg::write_png(r, out, request.x_dpi, &error); break;
        case picture_format::gif: ok = write_gif(r, out, &error); break;
        case picture_format::tiff: ok = write_tiff(r, out, &error); break;
        case picture_format::bmp: ok = write_bmp(r, out, &error); break;
        default: ok = false;
      }
      // Commit is reached only when the writer succeeded; its own failure also turns the step into
      // an error.
      ok = ok && file.commit(&error);
    }
  }
  return ok ? vek::status_ok : fail(vek::status_picture_not_written, std::string(path) + ": " + error);
}

vek::status_t op_step(vek::graph_converter *record, int32_t step, int32_t count, const char *const *texts) {
  converter &c = *of(record);
  // Checked once for every step, so the cases below need to check just the count before they use a
  // text.
  for (int32_t i = 0; i < count; ++i)
    if (texts == nullptr || texts[i] == nullptr) return fail(vek::status_picture_bad_step, "a step's text is missing");
  // No exception may leave through the function pointer of the record, so each one becomes a
  // status here.
  try {
    switch (step) {
      case vek::converter_new_image: {
        if (count != 2 || std::strcmp(texts[0], "NEW_IID") != 0)
          return fail(vek::status_picture_bad_step, "step 3010 takes NEW_IID and a buffer");
        char id[vek::picture_image_id_size];
        std::snprintf(id, sizeof id, "IID%u", c.next_id++);
        // Indexing the map creates an empty raster under the new id. The image does not become
        // current; that takes an attach step.
        c.images[id];
        // The id goes back through the second text, which serves as the caller's buffer: the first
        // image yields "IID1" and its NUL, 5 bytes.
        std::memcpy(const_cast<char *>(texts[1]), id, std::strlen(id) + 1);
        return vek::status_ok;
      }
      case vek::converter_attach:
        if (count != 1 || c.images.count(texts[0]) == 0)
          return fail(vek::status_picture_no_image, "step 2020 names no image made by step 3010");
        // The id is copied, so the caller may reuse its text after the step.
        c.current = texts[0];
        return vek::status_ok;
      case vek::converter_read:
        if (count != 2) return fail(vek::status_picture_bad_step, "step 4010 takes a path and a format");
        // Before the first attach current is empty, which is no key in the map, so a read is
        // refused here.
        if (c.images.count(c.current) == 0) return fail(vek::status_picture_no_image, "no image is current");
        return read_image(c, texts[0], texts[1]);
      case vek::converter_write:
        if (count != 2) return fail(vek::status_picture_bad_step, "step 4020 takes a path and a format");
        return write_image(c, texts[0], texts[1]);
      default:
        return fail(vek::status_picture_bad_step, "the converter has no step " + std::to_string(step));
    }
  } catch (const std::bad_alloc &) {
    return fail(vek::status_out_of_memory, "out of memory");
  } catch (...) {
    return fail(vek::status_picture_bad_step, "the step failed");
  }
}

}  // namespace

}  // namespace vekpict

extern "C" __attribute__((visibility("default"))) vek::graph_converter *vekpict_entry(void *, void *) {
  // The nothrow form turns a failed allocation of the converter into a null result.
  auto *c = new (std::nothrow) vekpict::converter();
  if (c == nullptr) return nullptr;
  c->record.init = vekpict::op_init;
  c->record.release = vekpict::op_release;
  c->record.step = vekpict::op_step;
  return &c->record;
}
// Stops the build if the entry point's signature drifts from the type the host declares for it.
static_assert(std::is_same_v<decltype(&vekpict_entry), vek::converter_entry_fn>);
