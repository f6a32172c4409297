/*
 * The profiler's records.  The profile table (an AssociativeArray) maps
 * each chunk's source name to its profile_source_record, kept as a type-7
 * value.  A source record and its entry array live in the object's memory
 * pool; entries are indexed by line number.
 */
#ifndef VEK_SCRIPT_PROFILE_RECORDS_H
#define VEK_SCRIPT_PROFILE_RECORDS_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* One line's time and count. */
struct profile_entry {
  int64_t start;          /* host timer value; 0 while the line is not running */
  double seconds;
  int64_t executions;
  int64_t line;
};
static_assert(sizeof(profile_entry) == 32);

/* The lines of one source. */
struct profile_source_record {
  int32_t capacity;         /* entries in the array */
  int32_t highest_line;     /* the highest line recorded */
  profile_entry *entries;   /* indexed by line number */
};
static_assert(sizeof(profile_source_record) == 16);
static_assert(offsetof(profile_source_record, highest_line) == 4);
static_assert(offsetof(profile_source_record, entries) == 8);

/* Entry arrays grow in whole multiples of this many entries. */
constexpr int32_t profile_entry_step = 500;

}  // namespace vek

#endif
