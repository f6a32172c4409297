/*
 * Prototypes of the host services, one per entry of host/services.def.
 *
 * A module calls a service through its stub (frame/service_stubs.S), which
 * carries exactly these names; the stand-in host kernel implements each one
 * under the same name in namespace hk and checks its signature against the
 * prototype here.  A service gets its prototype when its first caller lands;
 * the calling Part states its arguments.
 */
#ifndef VEK_HOST_SERVICES_H
#define VEK_HOST_SERVICES_H

#include <cstdarg>
#include <cstdint>

#include "host/color.h"
#include "host/format.h"
#include "host/host_vector.h"
#include "host/item.h"
#include "host/member_stream.h"
#include "host/object.h"
#include "host/output_context.h"
#include "host/parse_tables.h"
#include "host/status.h"
#include "host/store_stream.h"
#include "host/submit.h"
#include "host/wait.h"

extern "C" {

/*
 * Conventions.  "env" is an environment handle (null: the session default,
 * where a service says so).  Filerefs and engines are 8-byte blank-padded
 * names.  Counted texts are (pointer, length), never relied upon to end in a
 * NUL.  Message inserts of host_set_message_inserts are (text, length)
 * pairs; those of the catalogue services are (length, text) pairs, lengths
 * passed as int64_t.
 */

/* ---- table 0: general kernel services -------------------------------- */

/* Calls a callback handle's routine with (pool, *registration_out, the
 * handle's environment) before the pool's memory goes. */
vek::status_t host_pool_on_destroy(void *pool, void **registration_out, int32_t reserved,
                                   void *callback);

/* Make a method entry for the function held in *cell. */
vek::status_t host_make_method_entry(void *cell, vek::method_entry **entry_out, int32_t count,
                                     void *environment, void *module_handle);

/* Create a memory pool owned by env: (pool out, initial size, increment, flags, env). */
vek::status_t host_pool_create(void **pool_out, int64_t initial_size, int64_t increment,
                               uint32_t flags, void *env);

/* Attach message inserts, count (text, length) pairs, to the next failure. */
vek::status_t host_set_message_inserts(int32_t count, ...);

/* strtod without hexadecimal: skips leading blanks; *end after the number. */
double host_text_to_double(const char *text, char **end);

/* strtoul in a base (16 for Lua's hexadecimal numbers); *end after the digits. */
uint64_t host_text_to_integer(const char *text, char **end, int32_t base);

/* Case-map a counted text in place with the session's tables. */
void host_lowercase_in_place(char *text, int32_t length);
void host_uppercase_in_place(char *text, int32_t length);

/* A callback handle: the host calls routine (with the arguments the service
 * that takes the handle names) and env.  Released with host_free_callback. */
vek::status_t host_make_callback(void *routine, void **handle_out, void *env,
                                 void *module_handle);

/* Named events and waits (host/wait.h).  host_wait_init sets up a wait
 * block from a zero init record; host_event_bind binds a set-up block to a
 * binding, over which handle_create_event makes the event that completes
 * the block.  host_wait_object blocks until one of count blocks in list
 * completes (any must be wait_any), its position in *index: 0, or a failure
 * whose condition is status_wait_deadline_passed once the earliest deadline
 * of the blocks' events has passed.  host_wait_reset makes a completed block
 * waitable again.  host_wait_timed blocks for milliseconds (the two zeros
 * are reserved) and returns 0. */
vek::status_t host_wait_init(vek::wait_block *block, const vek::wait_init_record *init);
vek::status_t host_event_bind(vek::event_binding *binding, vek::wait_block *block);
vek::status_t host_wait_object(uint32_t *index, int32_t count, int32_t any,
                               vek::wait_block *const *list);
vek::status_t host_wait_reset(vek::wait_block *block);
vek::status_t host_wait_timed(int64_t milliseconds, int64_t zero1, int64_t zero2);

/* A number's IEEE form: length 8 gives the 8 bytes of the double, most
 * significant first (mode 0).  host_local_convert reads such 8 bytes back;
 * any other length gives the missing value. */
vek::status_t host_ieee_convert(double value, uint8_t *bytes, int32_t length, int32_t mode);
double host_local_convert(const char *bytes, int32_t length, int32_t mode);

/* Today's year, month (1 to 12) and day of the month. */
vek::status_t host_date_parts(int32_t *year, int32_t *month, int32_t *day);
/* The local time now as a host datetime (hostkernel/datetime.h). */
double host_current_datetime(void);

/* Runs a command as /bin/sh -c does, its output to the log; *exit_status
 * receives its exit status (128 + the signal when a signal ended it). */
vek::status_t host_system_command(const char *command, int32_t length, int32_t *exit_status);

/* An environment variable's value into buffer (no NUL), its length in
 * *length_out.  Too small a buffer: status_buffer_too_small, nothing
 * written, *length_out the length needed.  A variable not set is a failure
 * (*length_out 0). */
vek::status_t host_get_env(const char *name, int32_t name_length, char *buffer,
                           int32_t capacity, int32_t *length_out);

/* A new random UUID (16 bytes); its 36-character lower-case text, with a
 * NUL after it when capacity allows. */
vek::status_t host_uuid_create(uint8_t *uuid);
vek::status_t host_uuid_text(const uint8_t *uuid, char *text, int32_t capacity);

/* ---- table 1: small utilities ----------------------------------------- */

/* Error hook of the double-precision mathematics routines. */
int32_t host_matherr(void *exception);

/* A host timer value now, and the seconds between two such values. */
int64_t host_timer_now(void);
double host_timer_elapsed(int64_t start, int64_t end);

/* Compares length bytes of two texts without regard to case (the
 * session's upper-case table): 0 when equal, else the sign of the first
 * difference. */
int32_t host_compare_nocase(const char *a, const char *b, int32_t length);

/* Releases a handle of host_make_callback. */
vek::status_t host_free_callback(void *handle);

/* ---- table 4: multi-byte text services -------------------------------- */

/* 1 when the two texts are equal without regard to case. */
int32_t host_mbcs_equal_nocase(const char *a, int32_t a_length, const char *b, int32_t b_length);

/* ---- table 30: log, messages, formats, pools, files ------------------- */

/* Resize a pool block: (pool, block, old size, new size, flags) -> block or null. */
void *host_pool_realloc(void *pool, void *block, int64_t old_size, int64_t new_size,
                        uint32_t flags);
/* Report that an allocation failed (where: the caller's code). */
void host_alloc_failure(int32_t where, int32_t detail);

/* The session's pool of a counted name, made on first use for env: (session,
 * env, name, length, 0, initial size, increment, pool out). */
vek::status_t host_named_pool(void *session, void *env, const char *name, int32_t length,
                              int32_t reserved, int32_t initial_size, int32_t increment,
                              void **pool_out);

/* Destroy a pool and everything allocated from it. */
vek::status_t host_pool_destroy(void *pool);

/* Issue a catalogued message with count (length, text) inserts; the message
 * goes to the log with the level its catalogue text gives. */
vek::status_t host_issue_message(void *env, int32_t catalogue, int32_t number, int32_t count, ...);

/* The host formatter (printf-like; "%*s" takes a length and a counted text,
 * "%Nz" is a level prefix that takes no argument) into buffer of capacity
 * bytes; returns the length written (the text is NUL-terminated when room
 * remains). */
int32_t host_format_text(char *buffer, int32_t capacity, const char *format, ...);
int32_t host_format_to_buffer(void *env, char *buffer, int32_t capacity, const char *format, ...);

/* Formatted log line through the host formatter. */
vek::status_t host_log_printf(void *env, const char *format, ...);

/* The host's text for a status, "ERROR: ..." or "WARNING: ...", with the
 * inserts attached to it; returns its length (at most capacity). */
int32_t host_rc_message_text(void *env, vek::status_t status, char *buffer, int32_t capacity,
                             int32_t reserved1, int32_t reserved2);

/* The text of a catalogued message, without inserts filled: *text points
 * at the host's copy (not NUL-terminated), *length its length. */
vek::status_t host_message_text(int32_t catalogue, int32_t number, const char **text,
                                int32_t *length, void *env);

/* The print environment's put mode: 0 the log, -1 an open text run, -3 the
 * print buffer (where formatted output collects instead of the log). */
vek::status_t host_log_put_mode(void *env, int32_t mode);
/* Write a piece of text; new_line 1 starts a new log line. */
vek::status_t host_log_put_text(void *env, const char *text, int32_t length, int32_t field_length,
                                int32_t new_line);
/* End the current log line. */
vek::status_t host_log_put_endline(void *env);
/* Write a number as a piece (width -32 and decimals 99: the shortest text
 * that gives the number back); new_line 1 starts a new log line.  Flush
 * ends the open line. */
vek::status_t host_log_put_number(void *env, double value, int32_t width, int32_t decimals,
                                  int32_t new_line);
vek::status_t host_log_flush(void *env);
/* Clear the print buffer; read it (its first byte is a carriage-control byte). */
vek::status_t host_log_buffer_reset(void *env);
vek::status_t host_log_buffer(void *env, const char **text, int32_t *length);
/* Format through the host formatter into the current put target. */
vek::status_t host_log_vformat(void *env, const char *format, va_list args);

/* Write message number of a catalogue with count (length, text) inserts. */
vek::status_t host_log_catalogue_message(void *env, int32_t catalogue, int32_t number,
                                         int32_t count, ...);

/* Message number of a catalogue with count (length, text) inserts, as
 * host_log_catalogue_message writes it, into buffer of capacity bytes;
 * returns the length written (NUL-terminated when room remains). */
int32_t host_format_message_to_buffer(void *env, char *buffer, int32_t capacity,
                                      int32_t catalogue, int32_t number, int32_t count, ...);

/* Issue a status to the log with its text (env may be null). */
vek::status_t host_report_rc(void *env, vek::status_t status);

/* Per-session data under a counted key: set with mode 1 (a null value
 * removes the key), get with mode 2 (a failure when the key holds none). */
vek::status_t host_session_data_set(const char *key, int32_t key_length, void *value,
                                    int32_t mode);
vek::status_t host_session_data_get(const char *key, int32_t key_length, void **value,
                                    int32_t mode);

/* The 16-byte id of the user the session runs for. */
vek::status_t host_user_id(uint8_t *id);
/* Today as a host date. */
double host_today(void);
/* The host's version text; its first 8 characters are the release,
 * blank-padded. */
const char *host_version_string(void);

/* Whole lines to the log of a target (null or an environment handle)
 * through the host formatter; _alt is the alternative log writer.  The
 * marker marks the target's log (it ends the open line). */
vek::status_t host_target_printf(void *target, const char *format, ...);
vek::status_t host_target_printf_alt(void *target, const char *format, ...);
vek::status_t host_target_marker(void *target);

/* A journal context (kind 1) for the parameters of a new journal; a host
 * interface object (slot 2 releases it). */
void *host_journal_context(int32_t kind);

/* Filerefs. */
vek::status_t host_fileref_assign(void *env, char *fileref, const char *path, int32_t path_length,
                                  const char *engine);
vek::status_t host_fileref_deassign(void *env, const char *fileref);
vek::status_t host_fileref_is_assigned(void *env, const char *fileref);
vek::status_t host_fileref_exists(void *env, const char *fileref);

/* Information on an open file or member (handle) or a fileref (handle 0). */
vek::status_t host_file_info(void *env, void *handle, const char *fileref, uint32_t mask,
                             vek::file_info_record *info);

/* Open and close a file named by a fileref. */
vek::status_t host_file_open(void **handle_out, void *env, const char *fileref,
                             vek::file_open_descriptor *parameters);
vek::status_t host_file_close(void *handle);

/* Directories and their members: a directory opened on a fileref, members
 * by name and member type (11 characters, blank-padded). */
vek::status_t host_dir_open(void **dir_out, const char *fileref, void *env);
vek::status_t host_dir_close(void *dir);
vek::status_t host_member_open(void **handle_out, void *dir, const char *name, int32_t length,
                               const char *member_type, vek::file_open_descriptor *parameters);
vek::status_t host_member_close(void *handle);

/* New services take their callers' argument orders.  Every in-out length
 * carries its buffer's capacity in and the result's length out; a result
 * that does not fit fails ("path too long") and nothing is written. */

/* A fileref for a list of paths such as ('a' "b"); the four words and the
 * last 8-byte field are the caller's (0, 0, 1, 0 and blanks). */
vek::status_t host_fileref_assign_list(char *fileref, void *env, const char *engine,
                                       const char *text, int32_t length, int32_t word1,
                                       int32_t word2, int32_t word3, int32_t word4,
                                       const char *field);
/* Deletes the file, link or empty folder a fileref names (missing: the
 * warning 0x1006). */
vek::status_t host_file_delete(const char *fileref, void *env);
/* Writes out what an open file holds back. */
vek::status_t host_file_flush(void *handle);
/* The next entry of an open directory: *state 0 at the first call, kept by
 * the host; a mask (25) fills size, device type, modification and type
 * bits of *info; *type_out the entry's type bits.  The end: the warning 0x802. */
vek::status_t host_dir_read(uint64_t *state, void *dir, char *name, int32_t *name_length,
                            int32_t *type_out, uint32_t mask, vek::file_info_record *info);
/* 0 when the directory has the member now, the warning 0x1006 when not;
 * member_type is an 8-byte field (a NUL ends it early). */
vek::status_t host_dir_has_member(void *dir, const char *name, int32_t length,
                                  const char *member_type);
/* Makes the folder name (one level) in parent and gives its path; an
 * existing folder gives the warning 0x102E and its path. */
vek::status_t host_dir_create(char *result, int32_t *result_length, const char *parent,
                              int32_t parent_length, const char *name, int32_t name_length,
                              int32_t options, void *env);
/* Cuts a path at its last "/": the name part and the folder part. */
vek::status_t host_path_split(char *name, int32_t *name_length, const char *path,
                              int32_t path_length, char *dir, int32_t *dir_length);
/* dir "/" name, then "." and the 8-byte extension unless it is null or blank. */
vek::status_t host_path_join(char *result, int32_t *result_length, const char *name,
                             int32_t name_length, const char *extension, const char *dir,
                             int32_t dir_length);
/* Renames a path; an existing target is never replaced. */
vek::status_t host_path_rename(const char *old_path, int32_t old_length, const char *new_path,
                               int32_t new_length, void *env);

/* Formats ('F'), informats ('I') and functions ('U') by name: (env, name,
 * length, kind, the format_limits or function_descriptor to fill, handle
 * out).  A handle is freed with host_format_free.  host_format_apply
 * renders a number with a format, width bytes with decimals, into buffer. */
vek::status_t host_format_create(void *env, const char *name, int32_t length, int32_t kind,
                                 void *limits, void **handle_out);
vek::status_t host_format_apply(double value, int32_t width, int32_t decimals, void *handle,
                                char *buffer);
vek::status_t host_format_free(void *env, void *handle);

/* Formats and informats by handle (host_format_create): the name (32
 * bytes, blank-padded); a format applied to a double or a text, an
 * informat to a text, as the request says (host/format.h), the output's
 * length stored in the request's capacity and output length fields;
 * host_informat_apply reads a text with a numeric informat (width 0: the
 * text's length). */
const char *host_format_name(void *env, void *handle);
vek::status_t host_format_num(vek::format_apply_request *request, void *handle);
vek::status_t host_format_char(vek::format_apply_request *request, void *handle);
vek::status_t host_informat_num(vek::format_apply_request *request, void *handle);
vek::status_t host_informat_char(vek::format_apply_request *request, void *handle);
vek::status_t host_informat_apply(const char *text, int32_t length, int32_t width, void *handle,
                                  double *value);

/* The host registry: two trees of keys (user and system) holding named
 * values of the types binary 1, double 2 (8 bytes), string 3, ulong 4 and
 * long 5 (4 bytes each).  Handles: 0 the top, 1 the system root, 0x3E81 the
 * user root.  option: 0 the key's own entries, 0x20 the user and system
 * keys of the key's path merged, 0x100 the user key of the path when it
 * exists, else the system key.  Buffers: *length carries the buffer's size
 * in and the result's length out; too small a buffer gives
 * status_registry_buffer_too_small with the lengths needed and nothing
 * written.  Listings end with status_registry_no_more_subkeys or
 * status_registry_no_more_values.  reserved is 0. */
vek::status_t host_registry_open_key(void *env, uint32_t parent, const char *name, int32_t length,
                                     uint32_t *handle);
/* *disposition: 1.0 created, 2.0 opened. */
vek::status_t host_registry_create_key(void *env, uint32_t parent, const char *name,
                                       int32_t length, uint32_t *handle, double *disposition,
                                       int32_t reserved);
vek::status_t host_registry_close_key(void *env, uint32_t handle);
/* Counts and the longest subkey name, value name and value data over the
 * view option gives, each a full 32-bit number. */
vek::status_t host_registry_query_key(void *env, uint32_t handle, int32_t *subkeys,
                                      int32_t *longest_subkey, int32_t *values,
                                      int32_t *longest_value_name, int32_t *longest_data,
                                      int32_t option, int32_t reserved);
/* The index-th subkey name and value, sorted by name without regard to case. */
vek::status_t host_registry_enum_key(void *env, uint32_t handle, uint32_t index, char *name,
                                     int32_t *length, int32_t option, int32_t reserved);
vek::status_t host_registry_enum_value(void *env, uint32_t handle, uint32_t index, char *name,
                                       int32_t *name_length, int32_t *type, void *data,
                                       int32_t *data_length, int32_t option, int32_t reserved);
vek::status_t host_registry_get_value(void *env, uint32_t handle, const char *name,
                                      int32_t name_length, int32_t *type, void *data,
                                      int32_t *data_length, int32_t option, int32_t reserved);
vek::status_t host_registry_set_value(void *env, uint32_t handle, const char *name,
                                      int32_t name_length, int32_t type, const void *data,
                                      int32_t data_length, int32_t reserved);
/* From handle 0, name is a path from the top (the user tree); a value path's
 * part after its last '\' names the value. */
vek::status_t host_registry_delete_key(void *env, uint32_t handle, const char *name,
                                       int32_t length, int32_t reserved);
vek::status_t host_registry_delete_value(void *env, uint32_t handle, const char *name,
                                         int32_t length, int32_t reserved);

/* ---- table 31: scanners, macro symbols, code submission ---------------- */

/* The session's macro symbol table; its lock: operation 0 locks, 1 unlocks
 * (a failure when the caller does not hold it). */
void *host_symtab_get(void);
vek::status_t host_symtab_lock(void *table, int32_t operation);
/* Gives back a text that host_macro_get_text handed out. */
void host_symtab_free_text(void *table, char *text);

/* The template compiler's scanner (host/parse_tables.h), for the reduce
 * actions of a template class.  set switches option 3 (every word a name)
 * or 27 (".", "\" and "#" split path elements) on or off; mode 1 scans the
 * current token again, 0 goes on; control answers the current-token record
 * (null, doing nothing, for a handle that is not a scanner); scan_number
 * converts an integer or number token (a failure for any other). */
vek::status_t host_scanner_set(void *scanner, int32_t option, int32_t on, int32_t value);
vek::status_t host_scanner_mode(void *scanner, int32_t mode);
vek::scan_token *host_scanner_control(void *scanner, int32_t operation, int32_t a, int32_t b);
vek::status_t host_scan_number(const vek::scan_token *token, double *number);

/* Parse a format specification into its name (a 32-byte field the caller
 * blanks), width and decimals (-1 when not given). */
vek::status_t host_format_parse(vek::format_parse_request *request, char *name, int16_t *width,
                                int16_t *decimals);

/* Code submission (host/submit.h).  begin copies the current line handler
 * into *saved; set installs one (field 2); line makes a buffer of the code,
 * whose line limit the caller sets before buffer queues it; run runs every
 * queued line (flags 0), each shown through the line handler, and fails
 * when a line failed; end drops what is still queued and gives the last
 * run's code: 0, or the number of lines that failed. */
vek::status_t host_submit_begin(vek::submit_line_handler *saved);
vek::status_t host_submit_set(const vek::submit_line_handler *handler, int32_t field);
vek::status_t host_submit_line(const char *code, int32_t length, vek::submit_buffer **buffer);
vek::status_t host_submit_buffer(vek::submit_buffer *buffer);
vek::status_t host_submit_run(int32_t flags);
int32_t host_submit_end(void);

/* ---- table 37: selection expressions -------------------------------- */

/* Compiles a text of the path-expression language into *compiled (an
 * expression kept by the host); a syntax error is a failure whose message
 * gives the position. */
vek::status_t host_path_expr_compile(const char *text, int32_t length, void **compiled);
/* The text of a compiled WHERE or path expression, allocated from pool:
 * (environment, pool, expression, limit, piece limit, length out, text
 * out, reserved...).  A failure when it is longer than limit. */
vek::status_t host_expr_text(void *env, void *pool, void *expression, int32_t limit,
                             int32_t piece_limit, int32_t *length, const char **text,
                             void *reserved1, void *reserved2, void *reserved3);

/* ---- table 38: host functions ------------------------------------------ */

/* The entry of a function id that host_format_create (kind 'U') gave. */
vek::status_t host_function_entry(void *env, uint32_t id, vek::host_function **entry);

/* ---- table 39: member streams and library references ----------------- */

/* A byte stream on a library member (the block of host/member_stream.h). */
vek::status_t host_xc_open(void **handle_out, vek::member_stream_parameters *parameters);
/* Reads up to n bytes into buffer; *got the count.  No byte at the end:
 * the warning 0x801. */
vek::status_t host_xc_read(void *handle, char *buffer, int32_t n, int32_t *got);
vek::status_t host_xc_write(void *handle, const char *data, int32_t length);
/* The byte offset of the stream; one past 2^31-1 fails. */
vek::status_t host_xc_note(void *handle, int32_t *position);
vek::status_t host_xc_point(void *handle, int32_t position);
vek::status_t host_xc_close(void *handle, int32_t options);

/* Library references: a name for a folder or a list of folders (one level
 * each).  A libref not assigned: 0x80003806.  next_level walks the levels
 * of the libref named in the record (*cursor 0 at the start); next walks
 * every libref in name order (*state: 8 bytes, zero at the start).  Both
 * end with the warning 0x801. */
vek::status_t host_libref_assign(void *env, const char *name, const char *engine,
                                 const char *path, int32_t path_length, uint32_t bits,
                                 int32_t options);
vek::status_t host_libref_info(void *env, vek::libref_info_record *record);
vek::status_t host_libref_deassign(void *env, const void *record);
vek::status_t host_libref_next_level(void *env, uint64_t *cursor, vek::libref_info_record *record);
vek::status_t host_libref_next(void *env, char *state, vek::libref_info_record *record);

/* ---- table 40: macro variable values ----------------------------------- */

/* Macro variables of a symbol table, by counted name.  Results: 0 done;
 * get: -1 no such variable, -2 bad name; set: -1 bad name, -2 a local
 * variable stands in the way, -4 read-only; -3 out of memory, -5 another
 * failure.  get_number gives a NaN for a text that is no number; get_text
 * hands out a NUL-terminated text to give back with host_symtab_free_text.
 * mode and scratch are the caller's (78 to get, 70 to set); the stand-in
 * reads neither. */
int32_t host_macro_get_number(void *table, const char *name, int32_t length, double *value,
                              int32_t mode, void *scratch);
int32_t host_macro_get_text(void *table, const char *name, int32_t length, char **text,
                            int32_t *text_length, int32_t mode, void *scratch);
int32_t host_macro_set_number(void *table, const char *name, int32_t length, double value,
                              int32_t mode, void *scratch);
int32_t host_macro_set_text(void *table, const char *name, int32_t length, const char *text,
                            int32_t text_length, int32_t mode, void *scratch);

/* ---- table 155: time -------------------------------------------------- */

/* Seconds since midnight, local time. */
int32_t host_time(void);

/* ---- table 197: task control ------------------------------------------- */

/* End the current task; never returns. */
[[noreturn]] void host_abort(int32_t code, int32_t detail);

/* The 32 hexadecimal digits (upper case) of a 16-byte id; capacity 32 or
 * more (a NUL after them when room remains). */
vek::status_t host_id_to_text(const uint8_t *id, char *text, int32_t capacity);

/* ---- table 320: output-delivery services ------------------------------- */

/* The item store in use by an object, or null. */
void *host_item_store_get(void *object, vek::method_binding *binding, const char *name,
                          int32_t length);
/* Find an item of a store by name: 0 with *item_out the item object, or
 * *item_out null when the store has none. */
vek::status_t host_item_store_find(void *server, void *env, void *store, const char *name,
                                   int32_t length, void **item_out);

/* The current output-delivery context, or null. */
vek::output_delivery_context *host_output_context(void *object, void *reserved);
/* The context that a pool-destroy callback's three arguments name, or null. */
vek::output_delivery_context *host_callback_output_context(void *reserved, void *pool,
                                                           void *registration, void *environment);

/* Stored values and expressions (hostkernel/store_values.h gives their
 * form).  Writes go to a stream object through method 7102; reads come
 * from a store stream record and allocate what they read from pool. */
vek::status_t host_stream_write_value(void *stream, const vek::host_arg_item *item, void *context);
vek::status_t host_stream_read_value(vek::store_stream *stream, vek::host_arg_item *item,
                                     void *pool, void *context, int32_t reserved1,
                                     int32_t reserved2, int32_t reserved3);
vek::status_t host_stream_write_expr(void *expression, void *env, void *stream, void *context,
                                     int32_t mode);
vek::status_t host_stream_read_expr(void **expression_out, void *pool, vek::store_stream *stream,
                                    void *context, int32_t mode);
/* A dimension text ("100%", "2.5in", "12"): a number, blanks, then PT,
 * IN, CM, MM, PX, %, PCT, SPX$ or no unit (pixels), in any case. */
vek::status_t host_parse_dimension(const char *text, int32_t length, vek::dimension_record *record,
                                   int32_t flags);

/* Reads the parenthesised selection expression after the scanner's
 * current "(" and compiles it in the pool of env (an environment handle):
 * name op literal, with = ^= ne eq < > <= >= lt gt le ge, and, or, not
 * and parentheses.  The scanner then gives the expression's text as one
 * vliteral token and ")".  Null for an expression that does not compile
 * (the scanner holds the error). */
void *host_parse_where(void *scanner, int32_t kind, vek::parse_context *context, void *env);
/* The key (a host string) of a name in a template's symbol table, or null. */
void *host_symbol_lookup(void *table, const char *name, int32_t length);

/* A trace line in the log: the class, the method id and the formatted text. */
vek::status_t host_trace(const void *class_record, int32_t reserved, uint32_t method_id,
                         const char *format, ...);

/* A host string (item type 66) of a counted text, kept by the host. */
void *host_make_string(const char *text, int32_t length);
/* The text of a host string: (context, string, text out, length out); a
 * null string has no text and length 0. */
vek::status_t host_string_text(void *context, void *string, const char **text, int32_t *length);

/* An output event to an output object: (object, event id, item count,
 * items, reserved); the object's status for it. */
vek::status_t host_output_event(void *output, uint32_t event, int32_t count,
                                vek::host_arg_item *items, void *reserved);
/* A colour by name ("red"), "#RRGGBB", "#RGB" or "CXRRGGBB", into *record
 * (flags 0); a failure for a colour not known. */
vek::status_t host_color_to_rgb(const char *name, int32_t length, vek::color_record *record,
                                int32_t flags);

/* ---- table 326: the object system -------------------------------------- */

vek::status_t host_define_class(vek::class_request *request, vek::class_definition *definition);
void *host_class_build_context(void);
vek::status_t host_class_install_method(vek::class_request *request, uint32_t id,
                                        vek::method_entry *entry, int32_t kind, void *context);

/* The name of an id (lower case, not NUL-terminated): its length, 0 for none. */
int32_t host_object_id_to_name(uint32_t id, const char **name);
/* The id of a name, compared without regard to case; -1 for none. */
int32_t host_object_name_to_id(const char *name, int32_t length);

/* The class manager of a context: (manager out, 0, context, detail). */
vek::status_t host_class_manager(void **manager_out, void *reserved, void *context, void *detail);

/* ---- table 374: store-stream writes ------------------------------------ */

/* Writes to a stream object as the format says: "*b" an int32_t count and
 * that many bytes, "i" and "l" an int32_t each (4 bytes, native order). */
vek::status_t host_stream_write(void *stream, const char *format, ...);

}  // extern "C"

#endif
