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

/* The inserts kept for the next failure. */
class pending_inserts {
 public:
  void set(std::vector<std::string> texts) { texts_ = std::move(texts); }
  std::vector<std::string> take() { return std::exchange(texts_, {}); }
  const std::vector<std::string> &peek() const { return texts_; }
  void clear() { texts_.clear(); }

 private:
  std::vector<std::string> texts_;
};

/* Catalogue numbers. */
constexpr int catalogue_modules = 580;
constexpr int catalogue_formatted_log = 926;

}  // namespace hk

#endif
