/*
 * The call that the XML extension calls back during: each parse, close or
 * collection that enters the extension opens a frame on the running state,
 * with the traceback handler and a slot for an error that must not unwind
 * through the extension.  Dispatch runs on the innermost frame.
 */
#ifndef VEK_SCRIPT_LIB_XMLPARSER_CALL_H
#define VEK_SCRIPT_LIB_XMLPARSER_CALL_H

#include <cstdint>

#include "host/status.h"
#include "host/xml_parser_record.h"
#include "lua.h"

namespace vek {

inline constexpr char parser_meta[] = "vek.lua.xmlparser.meta";
inline constexpr char stream_meta[] = "vek.lua.xmlstream.meta";
/* Registry: the host handle, and the XML extension loaded for the state
 * (light userdata). */
inline constexpr char host_handle_key[] = "vek.lua.jv.handle";
inline constexpr char extension_key[] = "vek.lua.xmlproc.handle";

/* A dispatch failed with an error kept for the frame to raise. */
inline constexpr status_t status_dispatch_raised = status_code(0x801223A4u);

class xml_call_frame {
 public:
  /* Pushes the handler and the error slot on L (room for them is the
   * caller's); parser is the stack index of the parser object, or 0. */
  xml_call_frame(lua_State *L, int parser);
  ~xml_call_frame();
  xml_call_frame(const xml_call_frame &) = delete;
  xml_call_frame &operator=(const xml_call_frame &) = delete;

  lua_State *state() const { return L_; }
  /* traceback_errfunc, the error function of the dispatch call, and the
   * dispatch entry, as the frame pushed them. */
  int handler() const { return handler_; }
  int dispatch_handler() const { return handler_ + 1; }
  int dispatch_entry() const { return handler_ + 2; }
  /* The script function an event runs unprotected within the dispatch
   * call, while it runs: its errors are the script's. */
  const char *script_running = nullptr;
  int parser() const { return parser_; }
  /* True when a dispatch kept an error; it stands at error_slot(). */
  bool has_error() const { return !lua_isnil(L_, error_slot_); }
  int error_slot() const { return error_slot_; }

  static xml_call_frame *innermost();

 private:
  lua_State *L_;
  int parser_, handler_, error_slot_;
  xml_call_frame *outer_;
};

/* Inside a dispatch's work: the parser object (nil for a stream) and the
 * traceback handler. */
inline constexpr int dispatch_parser_index = 2;
inline constexpr int dispatch_handler_index = 3;

/* Runs a dispatch's work on the innermost frame's state: the work's status,
 * or status_dispatch_raised with the work's error kept in the frame. */
using dispatch_work_fn = int (*)(lua_State *L, void *context);
status_t run_dispatch(dispatch_work_fn work, void *context);

/* Calls the function below nargs arguments on top of the stack under the
 * frame's handler, nresults results; a run-time error is logged as message
 * 1120 naming the callback, and the outcome mapped to a status. */
status_t call_script_function(lua_State *L, int nargs, int nresults, const char *name);

/* The same within an event's dispatch, without a protected call of its
 * own: an error ends the dispatch call, which reports it as the script's. */
void call_event_function(lua_State *L, int nargs, int nresults, const char *name);

/* Streams: the record of a stream object at index, or null. */
xml_stream_record *to_stream(lua_State *L, int index);
void open_stream_library(lua_State *L);
/* Keeps the stream object at index alive while the extension holds it. */
void keep_alive(lua_State *L, xml_stream_record *stream, int index);
int stream_new(lua_State *L);

}  // namespace vek

#endif
