/*
 * The output-delivery context of a template: the output object that
 * receives its events and its link into the document manager's chain.
 */
#ifndef VEK_HOST_OUTPUT_CONTEXT_H
#define VEK_HOST_OUTPUT_CONTEXT_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* A context's link into its document manager's chain. */
struct docman_link {
  void *manager;                          /* the document manager, or 0 */
  docman_link *next;                      /* next cell of the manager's chain */
};
static_assert(sizeof(docman_link) == 16);

/* The bit of the context's flag word that says it is linked. */
constexpr uint32_t delivery_flag_linked = 0x1;

struct output_delivery_context {
  void *reserved0[3];
  void *output;                           /* word 3: receives the output events */
  uint8_t reserved1[104];
  docman_link link;                       /* 136 */
  uint8_t reserved2[680];
  uint32_t flags;                         /* 832 */
  uint32_t reserved3;
};
static_assert(offsetof(output_delivery_context, output) == 3 * 8);
static_assert(offsetof(output_delivery_context, link) == 136);
static_assert(offsetof(output_delivery_context, flags) == 832);
static_assert(sizeof(output_delivery_context) == 840);

}  // namespace vek

#endif
