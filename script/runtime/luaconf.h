/*
** luaconf.h - configuration of this project's Lua 5.1 runtime.
**
** The build forces this file, with -include, into every file of the Lua
** source and into every file of a target that links vek_lua (see
** cmake/LuaRuntime.cmake), ahead of the file's own first line.  It defines
** lconfig_h, so the luaconf.h of the Lua source, which lua.h includes,
** reads as empty: the settings below are the only ones, and the runtime
** and the code that calls it see the same ones.
**
** Being read first, this file cannot test the markers that a Lua file
** defines for itself (LUA_CORE, LUA_LIB, lvm_c, ...).  Everything here is
** therefore defined for every file; a setting for one file only belongs in
** the per-file table of cmake/LuaRuntime.cmake.
**
** The interpreter (lua.c), the compiler front (luac.c) and the io and os
** libraries are not part of the runtime, so their settings (prompts,
** readline, popen, tmpnam) are absent.
*/

#ifndef lconfig_h
#define lconfig_h

#include <limits.h>
#include <stddef.h>
#include <stdint.h> /* the host services' integer types */
#include <math.h>   /* floor and pow for the number operations below */


/*
** Platform.  Neither LUA_USE_POSIX nor LUA_USE_DLOPEN (nor any LUA_DL_*)
** is defined: package.loadlib has no dynamic-library support and answers
** nil, "dynamic libraries not enabled; ...", "absent".
*/


/*
** Names of the environment variables that a stock package library reads.
** Here it reads none: package.path and package.cpath are always the
** defaults below (loadlib.c, see the per-file table).
*/
#define LUA_PATH	"LUA_PATH"
#define LUA_CPATH	"LUA_CPATH"
#define LUA_INIT	"LUA_INIT"


/*
** Search paths of require, as the host platform writes them: backslash
** separated, "!" standing for the program's directory (never replaced
** here, see Platform above).
*/
#define LUA_PATH_DEFAULT \
	".\\?.lua;!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua"
#define LUA_CPATH_DEFAULT \
	".\\?.dll;!\\?.dll;!\\loadall.dll"


/*
** Marks of the search paths; package.config lists them in this order,
** one per line.
*/
#define LUA_DIRSEP	"\\"	/* directory separator in module names */
#define LUA_PATHSEP	";"	/* separates the templates of a path */
#define LUA_PATH_MARK	"?"	/* replaced by the module name */
#define LUA_EXECDIR	"!"	/* the program's directory */
#define LUA_IGMARK	"-"	/* opener name ignores what precedes it */


/* Integral type of lua_Integer (lua_tointeger, luaL_checkinteger). */
#define LUA_INTEGER	ptrdiff_t


/*
** Linkage.  The runtime is compiled as C++; its API keeps C names so
** that code in either language links with it.  Symbols stay inside the
** static library's users: vek_lua is built with hidden visibility, and
** the internal functions are hidden explicitly.
*/
#ifdef __cplusplus
#define LUA_API		extern "C"
#else
#define LUA_API		extern
#endif

#define LUALIB_API	LUA_API

#if defined(__GNUC__)
#define LUAI_FUNC	__attribute__((visibility("hidden"))) extern
#else
#define LUAI_FUNC	extern
#endif
#define LUAI_DATA	LUAI_FUNC


/* Quoting of names in messages: 'name'. */
#define LUA_QL(x)	"'" x "'"
#define LUA_QS		LUA_QL("%s")

/* Room for a chunk's source name in debug information. */
#define LUA_IDSIZE	60


/* Garbage collector defaults (collectgarbage "setpause"/"setstepmul"). */
#define LUAI_GCPAUSE	200
#define LUAI_GCMUL	200


/*
** Compatibility with Lua 5.0 as in a stock build: the vararg table "arg",
** math.mod, nested [[ ]] strings (an error), string.gfind and
** luaL_openlib.  table.getn/setn and the global loadlib stay off.
*/
#undef LUA_COMPAT_GETN
#undef LUA_COMPAT_LOADLIB
#define LUA_COMPAT_VARARG
#define LUA_COMPAT_MOD
#define LUA_COMPAT_LSTR		1
#define LUA_COMPAT_GFIND
#define LUA_COMPAT_OPENLIB


/* API argument checks: only with LUA_USE_APICHECK (a debugging aid). */
#if defined(LUA_USE_APICHECK)
#include <assert.h>
#define luai_apicheck(L,o)	{ (void)L; assert(o); }
#else
#define luai_apicheck(L,o)	{ (void)L; }
#endif


/* Integer widths.  The runtime needs an int of at least 32 bits. */
#if INT_MAX < 2147483647
#error "the Lua runtime needs an int of at least 32 bits"
#endif
#define LUAI_BITSINT	32
#define LUAI_UINT32	unsigned int
#define LUAI_INT32	int
#define LUAI_MAXINT32	INT_MAX
#define LUAI_UMEM	size_t
#define LUAI_MEM	ptrdiff_t


/* Limits of the interpreter. */
#define LUAI_MAXCALLS		20000	/* nested Lua calls, and call depth of a state */
#define LUAI_MAXCSTACK		8000	/* slots a C function may push */
#define LUAI_MAXCCALLS		200	/* nested C calls and syntactic nesting */
#define LUAI_MAXVARS		200	/* local variables per function */
#define LUAI_MAXUPVALUES	60	/* upvalues per function */


/* The auxiliary library's buffer (luaL_Buffer). */
#define LUAL_BUFFERSIZE		256


/*
** Numbers are doubles.
**
** A number becomes text through the host formatter and text becomes a
** number through the host's conversion (which skips leading blanks and
** reads no hexadecimal form; lobject.c reads that form through the host's
** integer conversion, see the per-file table).  The prototypes are those
** of host/services.h, repeated here because the Lua files do not see the
** project's headers.
*/
#define LUA_NUMBER_DOUBLE
#define LUA_NUMBER		double
#define LUAI_UACNUMBER		double	/* a number after the default promotions */

#define LUA_NUMBER_SCAN		"%lf"
#define LUA_NUMBER_FMT		"%.14g"
#define LUAI_MAXNUMBER2STR	32	/* room for the text of one number */
#define lua_number2str(s,n) \
	host_format_text((s), LUAI_MAXNUMBER2STR, LUA_NUMBER_FMT, (n))
#define lua_str2number(s,p)	host_text_to_double((s), (p))

#ifdef __cplusplus
extern "C" {
#endif
int32_t host_format_text(char *buffer, int32_t capacity, const char *format, ...);
double host_text_to_double(const char *text, char **end);
#ifdef __cplusplus
}
#endif

#define luai_numadd(a,b)	((a)+(b))
#define luai_numsub(a,b)	((a)-(b))
#define luai_nummul(a,b)	((a)*(b))
#define luai_numdiv(a,b)	((a)/(b))
#define luai_nummod(a,b)	((a) - floor((a)/(b))*(b))
#define luai_numpow(a,b)	(pow(a,b))
#define luai_numunm(a)		(-(a))
#define luai_numeq(a,b)		((a)==(b))
#define luai_numlt(a,b)		((a)<(b))
#define luai_numle(a,b)		((a)<=(b))
#define luai_numisnan(a)	(!luai_numeq((a), (a)))

/* Conversions to integers truncate, as a cast does. */
#define lua_number2int(i,d)	((i)=(int)(d))
#define lua_number2integer(i,d)	((i)=(lua_Integer)(d))


/*
** Alignment of userdata and of the memory the allocator hands out: the
** strictest of a double, a pointer and a long, as in a stock build.
*/
#define LUAI_USER_ALIGNMENT_T	union { double u; void *s; long l; }


/*
** Errors.  The runtime is compiled as C++: a Lua error is a C++ exception
** that carries the protected call's record, so destructors of C++ frames
** between the error and the protected call run.  The catch-all keeps the
** stock rule that any other exception ending up here fails the protected
** call with status -1.
**
** An error raised with no protected call active ends the host task
** instead of the process (ldo.c, see the per-file table).
*/
#ifdef __cplusplus
#define LUAI_THROW(L,c)	throw(c)
#define LUAI_TRY(L,c,a) \
	try { a } catch (...) { if ((c)->status == 0) (c)->status = -1; }
#define luai_jmpbuf	int	/* unused with exceptions */
#endif


/* Most captures of one string.find/match/gsub pattern. */
#define LUA_MAXCAPTURES		32


/* No extra space in a lua_State, and no per-state user hooks. */
#define LUAI_EXTRASPACE		0
#define luai_userstateopen(L)		((void)L)
#define luai_userstateclose(L)		((void)L)
#define luai_userstatethread(L,L1)	((void)L)
#define luai_userstatefree(L)		((void)L)
#define luai_userstateresume(L,n)	((void)L)
#define luai_userstateyield(L,n)	((void)L)


/* Length modifier and type of string.format's integer conversions. */
#define LUA_INTFRMLEN		"l"
#define LUA_INTFRM_T		long

#endif
