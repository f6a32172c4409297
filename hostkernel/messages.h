/*
 * Catalogued messages, status texts and message inserts.
 *
 * Texts use %1 to %9 for their inserts.  A module attaches inserts with
 * host_set_message_inserts before it returns a failure; they are kept until
 * the next status text is made, which uses and clears them.
 */
#ifndef VEK_HOSTKERNEL_MESSAGES_H
#define VEK_HOSTKERNEL_MESSAGES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/status.h"

namespace hk {

/* A catalogue's text for a message number, or null. */
const char *catalogue_text(int catalogue, int number);

/* The text behind a status (without a level prefix), or null when unknown. */
const char *status_base_text(vek::status_t status);

/* Replaces %1 to %9 with the inserts ("" for a missing one). */
std::string fill_inserts(const char *text, const std::vector<std::string> &inserts);

/* "ERROR: ..." for a failure, "WARNING: ..." for a warning, "" for success. */
std::string status_text(vek::status_t status, const std::vector<std::string> &inserts);

/* The inserts kept for the next failure.  Inserts that a module sets belong
 * to whatever status comes next; inserts that the host sets with its own
 * failure belong to that status only, so that a status reported later does
 * not pick up texts that were meant for another. */
class pending_inserts {
 public:
  void set(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    owner_ = 0;
  }
  void set_for(vek::status_t status, std::vector<std::string> texts) {
    texts_ = std::move(texts);
    owner_ = status;
  }
  std::vector<std::string> take() {
    owner_ = 0;
    return std::exchange(texts_, {});
  }
  /* The inserts for a status text of status: none when they were set for
   * another status (they are dropped all the same). */
  std::vector<std::string> take_for(vek::status_t status) {
    bool mine = owner_ == 0 || owner_ == status;
    std::vector<std::string> texts = take();
    return mine ? texts : std::vector<std::string>{};
  }
  const std::vector<std::string> &peek() const { return texts_; }
  void clear() {
    texts_.clear();
    owner_ = 0;
  }

 private:
  std::vector<std::string> texts_;
  vek::status_t owner_ = 0;
};

/* Sets the inserts of vek::status_too_long (what: "The class name", say)
 * and returns that status. */
vek::status_t too_long(pending_inserts &inserts, std::string_view what, size_t length,
                       size_t limit);

/* Catalogue numbers. */
constexpr int catalogue_modules = 580;
constexpr int catalogue_formatted_log = 926;

}  // namespace hk

#endif
