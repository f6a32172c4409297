/*
 * The command entry of vektree: splits the command text into words and has
 * the host create the output explorer with them.
 */
#include "explorer/launcher.h"

#include <cstring>

#include "explorer/command_words.h"
#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

/* Decimal text of a small non-negative number; returns its length. */
int32_t decimal_text(char *out, int32_t value) {
  char digits[12];
  int32_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

}  // namespace

status_t vektree_command(void *context, void *unused, explorer_command *command, void *detail) {
  void *manager = nullptr;
  status_t status = host_class_manager(&manager, nullptr, command, detail);
  if (status_failed(status)) return status;

  constexpr int32_t fixed_items = 7;
  command_word words[explorer_max_words];
  int32_t count = split_command_words(command->text, command->length, words, explorer_max_words);
  if (count > explorer_max_words) {
    /* The item list has room for 43 words: refuse a longer command. */
    char shown[12], limit[12];
    int32_t shown_length = decimal_text(shown, count);
    int32_t limit_length = decimal_text(limit, explorer_max_words);
    host_set_message_inserts(2, shown, shown_length, limit, limit_length);
    return status_too_many_words;
  }

  host_arg_item items[fixed_items + explorer_max_words] = {};
  items[0] = item_text(attr_family, "Explorer");
  items[1] = item_text(attr_class, "QELExplorer");
  items[2] = item_object(attr_out, nullptr);
  items[3] = item_u64_ref(0, nullptr);
  items[4] = item_boolean(0, false);
  items[5] = item_boolean(0, false);
  items[6] = item_u64_ref(0, context);
  for (int32_t i = 0; i < count; ++i) {
    if (words[i].length > UINT16_MAX) {
      /* No text item holds it. */
      char what[24] = "Word ", length[12], limit[12];
      int32_t what_length = 5 + decimal_text(what + 5, i + 1);
      constexpr char rest[] = " of the command";
      std::memcpy(what + what_length, rest, sizeof rest - 1);
      what_length += static_cast<int32_t>(sizeof rest - 1);
      int32_t length_length = decimal_text(length, words[i].length);
      int32_t limit_length = decimal_text(limit, UINT16_MAX);
      host_set_message_inserts(3, what, what_length, length, length_length, limit, limit_length);
      return status_too_long;
    }
    items[fixed_items + i] = item_text(0, words[i].text, static_cast<uint16_t>(words[i].length));
  }

  status = kernel_call_method(manager, nullptr, method_create_object, fixed_items + count, items);
  return status_failed(status) ? status : status_ok;
}

}  // namespace vek
