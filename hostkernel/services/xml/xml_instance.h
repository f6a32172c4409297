/*
 * A parser instance of the XML extension: an expat parser whose events go
 * to the module's callback array, fed with texts (slot 4) or from a stream
 * record, with external entities and the external subset read from the
 * streams that the current stream's resolve or the new_stream callback
 * give.  Its slots are those of host/xml.h.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_XML_XML_INSTANCE_H
#define VEK_HOSTKERNEL_SERVICES_XML_XML_INSTANCE_H

#include <expat.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/xml.h"
#include "hostkernel/extensions.h"
#include "hostkernel/services/xml/xml_encodings.h"

namespace hk {

/* A name as expat gives it, in its namespace parts. */
struct split_name {
  std::string_view uri, local, prefix;
  std::string joined;       /* prefix:local, when there is a prefix */
  std::string_view written; /* the name as written */
};

struct xml_instance {
  void *slots[16];                  /* must stay first */
  host_extension *extension;
  void *journal;
  void *callbacks;                  /* the callback array */
  void *stream;                     /* the create option's stream, or null */
  uint32_t flags = 0;
  std::string document_encoding;    /* iconv name, or empty */
  std::string base;                 /* UTF-8 */
  std::string base_for_callbacks;
  xml_text_converter converter;
  bool utf8_callbacks = true;

  XML_Parser root = nullptr;        /* the document's parser */
  XML_Parser active = nullptr;      /* the one whose handler runs */
  bool started = false;
  bool ended = false;               /* the document ended, or failed */
  vek::status_t stop = 0;           /* a callback's status that stopped the parse */
  bool error_logged = false;        /* an error of an external entity is in the journal */
  int depth = 0;
  bool root_seen = false;

  std::string run;                  /* character data not yet handed over */
  bool in_cdata = false;
  std::vector<void *> streams;      /* the streams being read, innermost last */
  std::vector<void *> opened;       /* every stream opened, to close at release */
  std::deque<std::string> texts;    /* the converted texts of one event */
  std::string escaped;
  /* Scratch of elem_start, kept between elements. */
  std::vector<vek::xml_attribute_record> attribute_records;
  std::vector<const vek::xml_attribute_record *> attribute_pointers;
  std::vector<split_name> attribute_names;
  void *routines[vek::xml_callback_count] = {};   /* behind the callback handles */

  xml_instance(host_extension *extension, void *journal);
  ~xml_instance();
  xml_instance(const xml_instance &) = delete;
  xml_instance &operator=(const xml_instance &) = delete;

  /* Makes the expat parser; false when it cannot be made. */
  bool start_parser();
  vek::status_t parse(const char *text, int64_t length, bool more_follows);
  vek::status_t parse_stream();

  /* The journal line of an error of parser p. */
  void journal_error(XML_Parser p, std::string_view message);
  void journal_line(std::string_view text);

  /* A text converted for the callbacks, kept until the event ends; false
   * (and the parse stopped) when it cannot be converted. */
  bool text(std::string_view utf8, std::string_view *out) {
    if (!converter.is_utf8()) return convert_text(utf8, out);
    *out = utf8;
    return true;
  }
  bool convert_text(std::string_view utf8, std::string_view *out);
  /* Hands the collected character data over. */
  void flush_run() {
    if (!run.empty() || !texts.empty()) flush_pending();
  }
  void flush_pending();
  void deliver(std::string_view piece, bool cdata);
  /* Stops the parse with a callback's nonzero status. */
  bool check(vek::status_t status);
  bool registered(vek::xml_callback cb) const { return routines[cb] != nullptr; }
  void *routine(vek::xml_callback cb) const { return routines[cb]; }
};

}  // namespace hk

#endif
