/*
 * The launch extension jvels: its "launch" entry starts a program from a
 * launch record (an argument vector and an environment, never a shell) and
 * gives back a process handle.  The handle owns the named event of the
 * record: a wait on that event completes when the program has ended, with
 * status 0 for exit status 0 and a failure naming the exit status, the
 * signal or the time limit otherwise.  Releasing the handle (its slot 2)
 * stops a program still running and releases the event.
 */
#ifndef VEK_HOST_LAUNCH_H
#define VEK_HOST_LAUNCH_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

inline constexpr char16_t launch_extension_name[] = u"jvels";
inline constexpr int64_t launch_extension_name_length = 5;
static_assert(sizeof(launch_extension_name) / sizeof(char16_t) ==
              launch_extension_name_length + 1);
inline constexpr char launch_entry_name[] = "launch";

/* An argument or an environment entry: UTF-16 texts, not terminated, with
 * their lengths in UTF-16 units.  An argument has no name (null, 0). */
struct launch_text_record {
  const char16_t *name;
  uint32_t name_length;
  uint32_t reserved0;
  const char16_t *value;
  uint32_t value_length;
  uint32_t reserved1;
};
static_assert(sizeof(launch_text_record) == 32);
static_assert(offsetof(launch_text_record, name) == 0);
static_assert(offsetof(launch_text_record, name_length) == 8);
static_assert(offsetof(launch_text_record, value) == 16);
static_assert(offsetof(launch_text_record, value_length) == 24);

/* Zero wherever nothing is stated. */
struct launch_record {
  uint64_t reserved0;
  const char16_t *program;              /* UTF-16, NUL-terminated */
  uint32_t environment_count;
  uint32_t reserved1;
  const launch_text_record *environment;
  uint32_t argument_count;
  uint32_t reserved2;
  const launch_text_record *arguments;  /* after the program itself */
  uint8_t reserved3[16];
  void *event;                          /* a named event (host handle slot 2) */
  uint32_t one;                         /* 1 */
  uint8_t reserved4[36];
};
static_assert(sizeof(launch_record) == 112);
static_assert(offsetof(launch_record, program) == 8);
static_assert(offsetof(launch_record, environment_count) == 16);
static_assert(offsetof(launch_record, environment) == 24);
static_assert(offsetof(launch_record, argument_count) == 32);
static_assert(offsetof(launch_record, arguments) == 40);
static_assert(offsetof(launch_record, event) == 64);
static_assert(offsetof(launch_record, one) == 72);

/* Slot 9 of the extension: runs the named entry ("launch") with the
 * record; *process receives the process handle on success. */
enum launch_extension_slot : size_t {
  launch_ext_release = 2,
  launch_ext_call = 9,
};
using launch_call_fn = status_t (*)(void *extension, const launch_record *record,
                                    const char *entry, int64_t zero, void **process);

/* Slot 2 of a process handle releases it. */
enum launch_process_slot : size_t {
  launch_process_release = 2,
};

/* The program's time limit: a host setting (an integer, in milliseconds);
 * launch_default_time_limit_ms when it is not set or not above 0. */
inline constexpr char16_t launch_time_limit_setting[] = u"VEK.PRINT_TIME_LIMIT_MS";
inline constexpr int64_t launch_default_time_limit_ms = 60000;

/* At most this much of the program's output (standard output and error
 * together) is written to the log. */
inline constexpr size_t launch_output_limit = 64 * 1024;

/* Failures of the launch and of the wait on its event. */
constexpr status_t status_launch_bad_record = status_code(0x803FC0A1u);
constexpr status_t status_launch_not_started = status_code(0x803FC0A2u);
constexpr status_t status_launch_exit_status = status_code(0x803FC0A3u);
constexpr status_t status_launch_signal = status_code(0x803FC0A4u);
constexpr status_t status_launch_time_limit = status_code(0x803FC0A5u);

}  // namespace vek

#endif
