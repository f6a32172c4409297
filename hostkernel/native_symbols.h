/*
 * Names of native code addresses for tracebacks: the dynamic symbol that
 * dladdr finds, else the function of the object's own symbol table that
 * holds the address (a module exports two symbols only, so its functions
 * are named from there).
 */
#ifndef VEK_HOSTKERNEL_NATIVE_SYMBOLS_H
#define VEK_HOSTKERNEL_NATIVE_SYMBOLS_H

#include <string>

namespace hk {

/* "function+0x1c (object)", "object+0x4a3c0" when no function is known,
 * or "0x7f..." for an address in no object.  C++ names are demangled.
 * The address is a return address: the call before it is looked up. */
std::string native_frame_text(void *address);

}  // namespace hk

#endif
