/*
 * Takes a context's cell out of the chain its manager heads, walking the addresses of the links so
 * that head and inner cells unlink alike.
 */
#include "layout/docman_link.h"

namespace vek {

void docman_unlink(output_delivery_context *context) {
  docman_link &cell = context->link;
  if (cell.manager == nullptr) return;
  auto head = reinterpret_cast<docman_link **>(static_cast<void **>(cell.manager) + docman_chain_word);
  for (docman_link **at = head; *at != nullptr; at = &(*at)->next) {
    if (*at == &cell) {
      *at = cell.next;
      break;
    }
  }
  cell.manager = nullptr;
  cell.next = nullptr;
}

}  // namespace vek
