/*
 * QEL.OUTPUTDATA: the output-data object a tagset writes through.
 *
 * It owns the output folder's files, one stream per kind (made when first
 * asked for), the event output object and the column information.
 *
 * Methods: 4748 new output file (527 the name relative to the output folder,
 * 3324 the kind as a number or a name, default body; 4759, 164, 1993, 791
 * and 784 are accepted and not used): the stream of that kind writes the
 * new file from now on, and the tagset is given the stream again (5043).
 * 2408 flushes every file; 5471 closes the file of a kind (3324), or every
 * file, a later write appending to it; 5467 sends the body stream back to
 * its first file; 3352 fills a title text (one text item of 512 bytes) in
 * with the current BY group, set by the event file's BY lines
 * (hostkernel/by_titles.h).  Attribute 4004:
 * the column information object.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_OUTPUT_DATA_H
#define VEK_HOSTKERNEL_CLASSES_OUTPUT_DATA_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/status.h"
#include "hostkernel/classes/output_files.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/output_event.h"

namespace hk {

class column_info_state;

struct output_data_state {
  void *self = nullptr;                   /* the output-data object */
  std::shared_ptr<output_files> files;
  void *tagset = nullptr;                 /* told of new files; not owned */
  void *event_output = nullptr;
  void *column_info = nullptr;
  column_info_state *columns = nullptr;   /* column_info's state */
  std::array<void *, stream_kind_last + 1> streams{};
  bool attaching = false;                 /* a new file is being handed to the tagset */
  std::vector<named_value> by_group;      /* the current BY group, in the order written */

  /* The stream of a kind, made when first asked for. */
  vek::status_t stream(int32_t kind, void **stream);
  /* Lets the output data see an event before it is dispatched (columns). */
  void note_event(const output_event &event);
};

output_data_state *output_data_of(void *object);

/* Creates an output-data object writing under the session's output folder. */
vek::status_t make_output_data(void **object);

/* The tagset that is given the streams of new files (null: none). */
void output_data_set_tagset(void *output_data, void *tagset);
void *output_data_event_output(void *output_data);
/* The stream of a kind, made when first asked for. */
vek::status_t output_data_stream(void *output_data, int32_t kind, void **stream);
/* Lets the output data see an event before it is dispatched (columns). */
void output_data_note_event(void *output_data, const output_event &event);

}  // namespace hk

#endif
