/*
 * QEL.LUAC, the script compiler: Lua source from a fileref or a stream
 * object to Lua byte code in a fileref or a stream object, with or without
 * its debug information.
 */
#ifndef VEK_SCRIPT_LUAC_H
#define VEK_SCRIPT_LUAC_H

#include <cstdint>

#include "host/item.h"
#include "host/object.h"
#include "host/status.h"

namespace vek {

/* The compile method and its options. */
constexpr uint32_t method_compile = 4087;

enum luac_option : uint16_t {
  luac_input_fileref = 5088,    /* text: at most 8 characters are used */
  luac_input_stream = 5089,     /* object */
  luac_output_stream = 5090,    /* object */
  luac_output_fileref = 5091,   /* text: at most 8 characters are used */
  luac_strip = 5092,            /* boolean: leave the debug information out */
};

/* Warnings and failures of the compile method (catalogue 580). */
constexpr status_t status_luac_two_inputs = status_code(0x001223A9u);
constexpr status_t status_luac_two_outputs = status_code(0x001223AAu);
constexpr status_t status_luac_no_input = status_code(0x801223ABu);
constexpr status_t status_luac_no_output = status_code(0x801223ACu);
constexpr status_t status_luac_not_compiled = status_code(0x801223ADu);

status_t register_qel_luac(class_request *request);

status_t luac_new(void *context, method_binding *binding, int64_t id, int64_t count,
                  host_arg_item *items);
status_t luac_compile(void *object, method_binding *binding, int64_t id, int64_t count,
                      host_arg_item *items);

}  // namespace vek

#endif
