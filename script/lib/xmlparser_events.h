/*
 * The parser's dispatch routines, one per callback, in callback-array
 * order, with the names under which the callbacks table holds them.
 */
#ifndef VEK_SCRIPT_LIB_XMLPARSER_EVENTS_H
#define VEK_SCRIPT_LIB_XMLPARSER_EVENTS_H

#include "host/xml.h"

namespace vek {

struct xml_dispatch_entry {
  const char *name;
  void *routine;
};

extern const xml_dispatch_entry xml_dispatch_table[xml_callback_count];

}  // namespace vek

#endif
