/*
 * The records of vekrun's xmlparser library that the XML extension is
 * handed: a parser's record, whose first words are its callback array, and
 * a stream's record, whose first words are its four handles.
 */
#ifndef VEK_HOST_XML_PARSER_RECORD_H
#define VEK_HOST_XML_PARSER_RECORD_H

#include <cstddef>
#include <cstdint>

#include "host/xml.h"

struct lua_State;

namespace vek {

struct xml_parser_record {
  void *handles[xml_callback_count];   /* the callback array */
  lua_State *state;                    /* where the parser was made */
  uint64_t name_length;
  void *instance;                      /* null: closed */
  void *environment;
  void *journal;
  void *journal_context;
  void *extension;                     /* when this parser loaded it */
  const char *current_callback;        /* "(none)" outside a callback */
  uint32_t flags;
  uint8_t namespaces;
  char name_area[xml_name_area_size];
  int32_t busy;                        /* parses and releases running */
  uint8_t close_requested;             /* close was asked inside a callback */
  int32_t stream_ref;                  /* the stream option's object, kept while open */
};
static_assert(offsetof(xml_parser_record, handles) == 0);
static_assert(offsetof(xml_parser_record, state) == 88);
static_assert(offsetof(xml_parser_record, instance) == 104);
static_assert(offsetof(xml_parser_record, flags) == 152);
static_assert(offsetof(xml_parser_record, namespaces) == 156);
static_assert(offsetof(xml_parser_record, name_area) == 157);

struct xml_stream_record {
  void *handles[xml_stream_handle_count];   /* close, open, read, resolve */
  int32_t open_ref, close_ref, read_ref, resolve_ref;
  int32_t self_ref;                         /* while the extension may call it */
  int32_t state_ref;
  lua_State *state;
  void *environment;
  int32_t chunk_ref;                        /* the last chunk, kept until the next read */
  uint8_t closed;
};
static_assert(offsetof(xml_stream_record, handles) == 0);
static_assert(offsetof(xml_stream_record, open_ref) == 32);
static_assert(offsetof(xml_stream_record, state) == 56);

}  // namespace vek

#endif
