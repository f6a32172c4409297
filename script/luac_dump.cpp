/*
 * Stripped byte code.  lua_dump always keeps a chunk's debug information;
 * the dump function behind it, luaU_dump of ldump.c, takes a strip flag.
 * It is an internal function of the Lua library that this module links
 * (declared in lundump.h), so it is reached here through Lua's internal
 * headers, the same way lua_dump reaches it.  This is the only file of the
 * module that includes them.
 */
#include "script/luac_dump.h"

#include "lobject.h"
#include "lstate.h"
#include "lundump.h"

namespace vek {

int luac_dump(lua_State *L, lua_Writer writer, void *data, int strip) {
  if (lua_gettop(L) < 1) return 1;
  const TValue *top = L->top - 1;
  if (!isLfunction(top)) return 1;
  return luaU_dump(L, clvalue(top)->l.p, writer, data, strip);
}

}  // namespace vek
