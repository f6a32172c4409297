/*
 * Event dispatch: the routines behind the parser's callback handles.  Each
 * runs protected on the state of the running parse or close, so that no
 * Lua error unwinds through the extension: a script function's error is
 * logged and becomes the status the extension gets; any other error is
 * kept in the call's frame and raised once the extension has returned.
 */
#include <cstring>
#include <iterator>
#include <utility>

#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/xmlparser_call.h"
#include "script/lib/xmlparser_events.h"
#include "script/script_messages.h"
#include "script/script_protect.h"

namespace vek {

namespace {

// Turns each event of the XML extension into a call of the script function of that name. An
// xml_dispatch routine packs its arguments into a struct on its own stack, dispatch adds the
// parser and a push function, and run_dispatch enters event_work through a protected call, where
// the arguments are pushed and the function is called. The shared state is the pointer to the
// innermost frame: frames link to the one outside them, so a callback may run another parser, and
// they must end in reverse order.
xml_call_frame *innermost_frame = nullptr;

constexpr int32_t message_xml_callback_error = 1120;
constexpr char no_callback[] = "(none)";

// Lives on run_dispatch's C stack and travels as light userdata, which is enough because the
// protected call ends before that function returns. The status is read only when the call
// succeeded.
struct dispatch_call {
  dispatch_work_fn work;
  void *context;
  status_t status;
};

/* The dispatch call: the work with its call record at 1. */
int dispatch_call_entry(lua_State *L) {
  auto call = static_cast<dispatch_call *>(lua_touserdata(L, 1));
  call->status = call->work(L, call->context);
  return 0;
}

/* The error function of the dispatch call: the traceback for an error of
 * the script's function, the error as it is for anything else. */
int dispatch_errfunc(lua_State *L) {
  if (innermost_frame != nullptr && innermost_frame->script_running != nullptr)
    return traceback_errfunc(L);
  // Returning the one argument leaves the error value unchanged, so the frame's owner can raise it
  // just as it was.
  return 1;
}

}  // namespace

// Pushes four values in the order the accessors count on: with 2 values on the stack, as in parse,
// the handler is at 3, the dispatch handler at 4, the entry at 5 and the error slot at 6. Creating
// the C functions here means that a dispatch pushes only copies, so it does not allocate a closure
// outside its protected call.
xml_call_frame::xml_call_frame(lua_State *L, int parser)
    : L_(L), parser_(parser), outer_(innermost_frame) {
  lua_pushcfunction(L, traceback_errfunc);
  handler_ = lua_gettop(L);
  lua_pushcfunction(L, dispatch_errfunc);
  lua_pushcfunction(L, dispatch_call_entry);
  lua_pushnil(L);
  error_slot_ = lua_gettop(L);
  innermost_frame = this;
}

// Only the link is restored; the four stack values are left to the caller.
xml_call_frame::~xml_call_frame() { innermost_frame = outer_; }

xml_call_frame *xml_call_frame::innermost() { return innermost_frame; }

status_t run_dispatch(dispatch_work_fn work, void *context) {
  xml_call_frame *frame = innermost_frame;
  // An event that arrives outside any parse, close or collection has no Lua state to run on and is
  // refused.
  if (frame == nullptr) return status_bad_request;
  lua_State *L = frame->state();
  stack_guard guard(L);
  if (!lua_checkstack(L, 8)) return status_out_of_memory;
  dispatch_call call{work, context, status_ok};
  lua_pushvalue(L, frame->dispatch_entry());
  lua_pushlightuserdata(L, &call);
  if (frame->parser() != 0) lua_pushvalue(L, frame->parser());
  else lua_pushnil(L);
  lua_pushvalue(L, frame->handler());
  // The handler is given as an absolute index, which stays right however much lies above it.
  int result = lua_pcall(L, 3, 0, frame->dispatch_handler());
  if (result == 0) return call.status;
  // A name here means that the error left the script's function and jumped past the line that
  // clears it. The exchange clears it now, or the next failure would be blamed on this function. A
  // run-time error is reported under that name; other results, such as lack of memory, are only
  // mapped to a status.
  if (const char *name = std::exchange(frame->script_running, nullptr)) {
    if (result == LUA_ERRRUN)
      return report_script_error(L, state_environment(L), message_xml_callback_error,
                                 static_cast<int32_t>(std::strlen(name)), name);
    return script_lua_status(result);
  }
  /* Kept for the frame's owner to raise; only the first one counts. */
  if (!frame->has_error()) lua_replace(L, frame->error_slot());
  return status_dispatch_raised;
}

// Needs an open frame and must run inside run_dispatch, since nothing here catches an error. The
// name is kept per frame, so a parse that the function starts on another parser does not overwrite
// it.
void call_event_function(lua_State *L, int nargs, int nresults, const char *name) {
  innermost_frame->script_running = name;
  lua_call(L, nargs, nresults);
  innermost_frame->script_running = nullptr;
}

// The handler index 3 is valid only in a dispatch's work, where the handler was passed as the
// third argument. On failure no results are left for the caller, so the status must be checked
// before the stack is read.
status_t call_script_function(lua_State *L, int nargs, int nresults, const char *name) {
  int result = lua_pcall(L, nargs, nresults, dispatch_handler_index);
  if (result == 0) return status_ok;
  if (result == LUA_ERRRUN)
    return report_script_error(L, state_environment(L), message_xml_callback_error,
                               static_cast<int32_t>(std::strlen(name)), name);
  lua_pop(L, 1);
  return script_lua_status(result);
}

/* ---- events ------------------------------------------------------------------ */

namespace {

// One event on its way to the script. The type behind data is known only to push, and the compiler
// cannot check the pair: a text_flag must go with push_text_flag, a texts<4> with push_texts<4>.
struct event {
  xml_parser_record *parser;
  xml_callback cb;
  /* Pushes the event's arguments after the parser; returns their count. */
  int (*push)(lua_State *L, const event &e);
  const void *data;
  void **stream_out;   /* new_stream */
};

// Indexed by the xml_callback value, so the order must be that of the enumeration: alphabetical,
// with doctype_decl last. The assertion below catches a wrong count but not a wrong order.
const char *const callback_names[] = {"char_data", "comment",      "doc_end",    "doc_start",
                                      "elem_end",  "elem_start",   "ignore_space", "new_stream",
                                      "pi",        "xml_decl",     "doctype_decl"};
static_assert(std::size(callback_names) == xml_callback_count);

int event_work(lua_State *L, void *context) {
  auto e = static_cast<event *>(context);
  const char *name = callback_names[e->cb];
  const int parser = dispatch_parser_index;
  // A frame opened with parser index 0 passes nil here, and without the object there is no
  // callbacks table to search.
  if (lua_isnil(L, parser)) luaL_error(L, "%s callback without its parser", name);
  // The environment is the callbacks table given to create. Looking the name up at each event lets
  // a script swap its function between events. A boolean means the event is accepted and ignored.
  lua_getfenv(L, parser);
  lua_getfield(L, -1, name);
  if (lua_isboolean(L, -1)) return status_ok;
  if (!lua_isfunction(L, -1)) luaL_error(L, "%s callback must be a function or a boolean value", name);
  e->parser->current_callback = name;
  lua_pushvalue(L, parser);
  // The parser comes first, hence the 1: char_data makes 1 + 2 = 3 arguments, xml_decl 1 + 4 = 5.
  int nargs = 1 + e->push(L, *e);
  bool wants_stream = e->cb == xml_cb_new_stream;
  call_event_function(L, nargs, wants_stream ? 1 : 0, name);
  e->parser->current_callback = no_callback;
  if (wants_stream) {
    xml_stream_record *stream = to_stream(L, -1);
    // By now the script function has ended, so this error counts as the dispatch's own: it is kept
    // in the frame and parse raises it, while an error inside the function is logged and becomes a
    // status.
    if (stream == nullptr) luaL_typerror(L, -1, stream_meta);
    // The extension receives a bare pointer that the collector does not see, so the Lua object
    // must be held before the pointer is handed out.
    keep_alive(L, stream, -1);
    *e->stream_out = stream;
  }
  return status_ok;
}

status_t dispatch(xml_parser_record *parser, xml_callback cb, const void *data,
                  int (*push)(lua_State *, const event &), void **stream_out = nullptr) {
  event e{parser, cb, push, data, stream_out};
  status_t status = run_dispatch(event_work, &e);
  // Repeats the reset in event_work, which an error skips.
  parser->current_callback = no_callback;
  // A callback that closed its parser and then returned normally would let the extension carry on.
  // The failing status makes it stop, and as no error is in the frame, parse reports the close
  // rather than raising.
  if (parser->close_requested && status == status_ok) status = status_dispatch_raised;
  return status;
}

// Text by pointer and length, so it needs no terminator. It is borrowed for the length of the
// event, and Lua copies the bytes when they are pushed.
struct counted {
  const char *text;
  size_t length;
};

void push_counted(lua_State *L, counted t) { lua_pushlstring(L, t.text ? t.text : "", t.length); }

struct text_flag {
  counted text;
  bool flag;
};

int push_text_flag(lua_State *L, const event &e) {
  auto d = static_cast<const text_flag *>(e.data);
  push_counted(L, d->text);
  lua_pushboolean(L, d->flag);
  return 2;
}

int push_text(lua_State *L, const event &e) {
  push_counted(L, *static_cast<const counted *>(e.data));
  return 1;
}

int push_nothing(lua_State *, const event &) { return 0; }

template <size_t N>
struct texts {
  counted t[N];
};

// N has to equal the N of the texts struct behind data, because it is both the number read and the
// count returned.
template <size_t N>
int push_texts(lua_State *L, const event &e) {
  auto d = static_cast<const texts<N> *>(e.data);
  for (size_t i = 0; i < N; ++i) push_counted(L, d->t[i]);
  return static_cast<int>(N);
}

// Serves both element events. The end event fills only the names and b1 and leaves the count at 0
// with no attributes.
struct element {
  counted ns1, ns2, name;
  bool b1, b2;
  uint32_t count;
  const xml_attribute_record *const *attributes;
};

int push_elem_end(lua_State *L, const event &e) {
  auto d = static_cast<const element *>(e.data);
  push_counted(L, d->name);
  lua_pushboolean(L, d->b1);
  // The namespace pair is added only when the parser was created with the namespace flag and one
  // of the two is not empty. The script function thus gets 3 or 5 arguments, counting the parser.
  if (e.parser->namespaces && (d->ns1.length > 0 || d->ns2.length > 0)) {
    push_counted(L, d->ns1);
    push_counted(L, d->ns2);
    return 4;
  }
  return 2;
}

counted of(const xml_attribute_text &t) { return {t.text, t.length}; }

// Attributes go into a table keyed by name; for a repeated name the last one wins. Without
// namespaces the value is a string. With them it is an array that starts with the value, followed
// by the namespace texts that are not empty. The element's own pair is then always pushed, even
// when empty, unlike at the element's end.
int push_elem_start(lua_State *L, const event &e) {
  auto d = static_cast<const element *>(e.data);
  push_counted(L, d->name);
  lua_createtable(L, 0, static_cast<int>(d->count));
  for (uint32_t i = 0; i < d->count; ++i) {
    const xml_attribute_record *a = d->attributes[i];
    push_counted(L, of(a->name));
    if (e.parser->namespaces) {
      lua_createtable(L, 3, 0);
      // slot moves only when something is stored, so the array has no gaps: with namespace1 empty,
      // namespace2 stands at 2 instead of 3.
      int slot = 1;
      push_counted(L, of(a->value));
      lua_rawseti(L, -2, slot++);
      if (a->namespace1.length > 0) {
        push_counted(L, of(a->namespace1));
        lua_rawseti(L, -2, slot++);
      }
      if (a->namespace2.length > 0) {
        push_counted(L, of(a->namespace2));
        lua_rawseti(L, -2, slot++);
      }
    } else {
      push_counted(L, of(a->value));
    }
    lua_rawset(L, -3);
  }
  lua_pushboolean(L, d->b1);
  lua_pushboolean(L, d->b2);
  if (!e.parser->namespaces) return 4;
  push_counted(L, d->ns1);
  push_counted(L, d->ns2);
  return 6;
}

xml_parser_record *record(void *callbacks) { return static_cast<xml_parser_record *>(callbacks); }

}  // namespace

// cb is the record that create put into the options. The struct may live on this stack because
// dispatch returns only after the script function is done.
status_t xml_dispatch_char_data(void *cb, const char *text, int64_t length, uint8_t flag) {
  text_flag d{{text, static_cast<size_t>(length)}, flag != 0};
  return dispatch(record(cb), xml_cb_char_data, &d, push_text_flag);
}
status_t xml_dispatch_ignore_space(void *cb, const char *text, int64_t length, uint8_t flag) {
  text_flag d{{text, static_cast<size_t>(length)}, flag != 0};
  return dispatch(record(cb), xml_cb_ignore_space, &d, push_text_flag);
}
status_t xml_dispatch_comment(void *cb, const char *text, int64_t length) {
  counted d{text, static_cast<size_t>(length)};
  return dispatch(record(cb), xml_cb_comment, &d, push_text);
}
status_t xml_dispatch_doc_start(void *cb, const char *text, int64_t length) {
  counted d{text, static_cast<size_t>(length)};
  return dispatch(record(cb), xml_cb_doc_start, &d, push_text);
}
// The data can be null because push_nothing never looks at it.
status_t xml_dispatch_doc_end(void *cb) {
  return dispatch(record(cb), xml_cb_doc_end, nullptr, push_nothing);
}
status_t xml_dispatch_elem_end(void *cb, const char *ns1, uint32_t l1, const char *ns2, uint32_t l2,
                               const char *name, uint32_t ln, uint8_t empty) {
  element d{{ns1, l1}, {ns2, l2}, {name, ln}, empty != 0, false, 0, nullptr};
  return dispatch(record(cb), xml_cb_elem_end, &d, push_elem_end);
}
// The unnamed pointer is accepted only to match the extension's call and is not used.
status_t xml_dispatch_elem_start(void *cb, const char *ns1, uint32_t l1, const char *ns2,
                                 uint32_t l2, const char *name, uint32_t ln, uint8_t b1, uint8_t b2,
                                 uint32_t count, void *, const xml_attribute_record *const *attrs) {
  element d{{ns1, l1}, {ns2, l2}, {name, ln}, b1 != 0, b2 != 0, count, attrs};
  return dispatch(record(cb), xml_cb_elem_start, &d, push_elem_start);
}
status_t xml_dispatch_new_stream(void *cb, const char *t1, uint32_t l1, const char *t2, uint32_t l2,
                                 void **stream) {
  // The output is cleared first and set only after the script has returned a real stream, so after
  // an ignored event or a failure the extension finds null, not a stale pointer.
  if (stream == nullptr) return status_bad_request;
  *stream = nullptr;
  texts<2> d{{{t1, l1}, {t2, l2}}};
  return dispatch(record(cb), xml_cb_new_stream, &d, push_texts<2>, stream);
}
status_t xml_dispatch_pi(void *cb, const char *t1, uint32_t l1, const char *t2, uint32_t l2) {
  texts<2> d{{{t1, l1}, {t2, l2}}};
  return dispatch(record(cb), xml_cb_pi, &d, push_texts<2>);
}
status_t xml_dispatch_xml_decl(void *cb, const char *t1, uint32_t l1, const char *t2, uint32_t l2,
                               const char *t3, uint32_t l3, const char *t4, uint32_t l4) {
  texts<4> d{{{t1, l1}, {t2, l2}, {t3, l3}, {t4, l4}}};
  return dispatch(record(cb), xml_cb_xml_decl, &d, push_texts<4>);
}
status_t xml_dispatch_doctype_decl(void *cb, const char *t1, uint32_t l1, const char *t2,
                                   uint32_t l2, const char *t3, uint32_t l3, const char *t4,
                                   uint32_t l4) {
  texts<4> d{{{t1, l1}, {t2, l2}, {t3, l3}, {t4, l4}}};
  return dispatch(record(cb), xml_cb_doctype_decl, &d, push_texts<4>);
}

// Create walks this table and puts the handle for entry i into handles[i], so a position here
// decides which routine stands behind which handle. The casts to void pointers drop the
// signatures, so a change to a routine's parameters is not caught by the compiler and must match
// how the extension calls it.
const xml_dispatch_entry xml_dispatch_table[xml_callback_count] = {
    {callback_names[0], reinterpret_cast<void *>(&xml_dispatch_char_data)},
    {callback_names[1], reinterpret_cast<void *>(&xml_dispatch_comment)},
    {callback_names[2], reinterpret_cast<void *>(&xml_dispatch_doc_end)},
    {callback_names[3], reinterpret_cast<void *>(&xml_dispatch_doc_start)},
    {callback_names[4], reinterpret_cast<void *>(&xml_dispatch_elem_end)},
    {callback_names[5], reinterpret_cast<void *>(&xml_dispatch_elem_start)},
    {callback_names[6], reinterpret_cast<void *>(&xml_dispatch_ignore_space)},
    {callback_names[7], reinterpret_cast<void *>(&xml_dispatch_new_stream)},
    {callback_names[8], reinterpret_cast<void *>(&xml_dispatch_pi)},
    {callback_names[9], reinterpret_cast<void *>(&xml_dispatch_xml_decl)},
    {callback_names[10], reinterpret_cast<void *>(&xml_dispatch_doctype_decl)},
};

}  // namespace vek
