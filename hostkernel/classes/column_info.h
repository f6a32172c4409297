/*
 * QEL.COLUMNINFO: answers the attributes of the current table's columns.
 *
 * The columns are those of the "colspec" events since the last "table"
 * event whose state is "start"; a colspec event names its column (name)
 * and may give label, vekformat, type ("num..." or the integer 5 for a
 * numeric column, anything else a character column), colstart (the column
 * number; default: the next one) and colwidth (the length).
 *
 * Method 331: item 138 the column name (text, matched without regard to
 * case); the answer goes into the items 296 (label) and 340 (format) as
 * host strings, 103 (type: 5 numeric, 2 character), 349 (number) and 289
 * (length).  A column that is not known leaves the items as they are and
 * fails with status_no_such_column.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_COLUMN_INFO_H
#define VEK_HOSTKERNEL_CLASSES_COLUMN_INFO_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/output_event.h"

namespace hk {

struct column_record {
  std::string name;
  owned_host_string label;
  owned_host_string format;
  int32_t type = 0;
  int32_t number = 0;
  int32_t length = 0;
};

class column_info_state {
 public:
  void note_event(const output_event &event);
  const column_record *find(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<column_record>> columns_;
};

column_info_state *column_info_of(void *object);
vek::status_t make_column_info(void **object);

}  // namespace hk

#endif
