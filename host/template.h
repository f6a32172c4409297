/*
 * A template object's instance data as far as the parent template class
 * lays it out (bytes 0 to 240).
 */
#ifndef VEK_HOST_TEMPLATE_H
#define VEK_HOST_TEMPLATE_H

#include <cstddef>
#include <cstdint>

#include "host/output_context.h"

namespace vek {

constexpr size_t template_part_size = 240;

/* Bit 0 of the first byte of a template's option bits switches tracing on. */
constexpr uint8_t template_option_trace = 0x1;

/* The parent template class's part of the instance data (bytes 0 to 240). */
struct template_part {
  const uint8_t *options;                 /* word 0: the option bits */
  void *reserved1;
  output_delivery_context *delivery;      /* word 2 */
  void *provider;                         /* word 3: the parse-table provider's handle */
  void *reserved4[10];
  void *symbols;                          /* word 14: the template's symbol table */
  void *reserved15[15];
};
static_assert(sizeof(template_part) == template_part_size);
static_assert(offsetof(template_part, options) == 0);
static_assert(offsetof(template_part, delivery) == 2 * 8);
static_assert(offsetof(template_part, provider) == 3 * 8);
static_assert(offsetof(template_part, symbols) == 14 * 8);

}  // namespace vek

#endif
