/*
 * hex_integer.h - the hexadecimal form of a number read by the host.
 *
 * Forced into lobject.c by the per-file table of cmake/LuaRuntime.cmake.
 * luaO_str2d reads a number with lua_str2number (luaconf.h: the host's
 * conversion, which reads no hexadecimal form) and, when that stops at an
 * "x", reads the text again with strtoul in base 16; that strtoul, the only
 * one in lobject.c, is the host's integer conversion here.  <stdlib.h> is
 * read first, so that its own declaration of strtoul keeps its name.
 */
#ifndef VEK_SCRIPT_RUNTIME_HEX_INTEGER_H
#define VEK_SCRIPT_RUNTIME_HEX_INTEGER_H

#include <stdint.h>
#include <stdlib.h>

/* As in host/services.h. */
extern "C" uint64_t host_text_to_integer(const char *text, char **end, int32_t base);

#define strtoul(text, end, base) host_text_to_integer((text), (end), (base))

#endif
