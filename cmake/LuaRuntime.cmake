# The Lua 5.1 runtime: Debian's lua5.1 source package, built with this
# project's settings into vek_lua, a static, position-independent library
# with hidden symbols that the modules link privately.
#
# Every Lua file is compiled as C++, so a Lua error is a C++ exception and
# unwinds C++ frames properly.
#
# The project's settings reach the build in exactly two ways; the Lua
# source itself is never changed:
#  1. script/runtime/luaconf.h, a complete luaconf.h of our own, forced
#     into every Lua file with -include.  It defines lconfig_h, so the
#     source's own luaconf.h is empty when lua.h includes it.  Targets that
#     link vek_lua get the same forced include, so they see the same
#     settings as the runtime.
#  2. The per-file table at the end of this file: definitions, forced
#     headers or options for one Lua file each.
#
# The source is unpacked in VEK_LUA_SOURCE_DIR (by default the build's
# _deps/lua5.1).  When it is not there, configuring fetches it with
# tools/fetch_lua_source.sh; tools/setup.sh does the same ahead of time.
#
# Usable from another top level too (tests/lua_build does so): paths are
# taken from this file's place in the tree.
include_guard(GLOBAL)

get_filename_component(VEK_LUA_TREE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(VEK_LUA_RUNTIME_DIR ${VEK_LUA_TREE}/script/runtime)
set(VEK_LUA_CONF ${VEK_LUA_RUNTIME_DIR}/luaconf.h)
set(VEK_LUA_SOURCE_DIR ${PROJECT_BINARY_DIR}/_deps/lua5.1 CACHE PATH
  "Folder holding Debian's unpacked lua5.1 source package")

# --- The source -----------------------------------------------------------

if(NOT EXISTS ${VEK_LUA_SOURCE_DIR}/src/lua.h)
  message(STATUS "Lua source: fetching Debian's lua5.1 source package")
  execute_process(
    COMMAND bash ${VEK_LUA_TREE}/tools/fetch_lua_source.sh ${VEK_LUA_SOURCE_DIR}
    RESULT_VARIABLE vek_lua_fetch_result)
  if(NOT vek_lua_fetch_result EQUAL 0 OR NOT EXISTS ${VEK_LUA_SOURCE_DIR}/src/lua.h)
    message(FATAL_ERROR
      "The Lua source is not in ${VEK_LUA_SOURCE_DIR} and could not be "
      "fetched (see the messages above).  Run tools/setup.sh as root, or "
      "point VEK_LUA_SOURCE_DIR at an unpacked lua5.1 source package.")
  endif()
endif()

file(STRINGS ${VEK_LUA_SOURCE_DIR}/src/lua.h vek_lua_version
  REGEX "^#define LUA_VERSION[ \t]+\"Lua 5\\.1\"")
if(NOT vek_lua_version)
  message(FATAL_ERROR "${VEK_LUA_SOURCE_DIR} does not hold Lua 5.1")
endif()
set(vek_lua_package "lua5.1")
if(EXISTS ${VEK_LUA_SOURCE_DIR}/debian/changelog)
  file(STRINGS ${VEK_LUA_SOURCE_DIR}/debian/changelog vek_lua_package LIMIT_COUNT 1)
  string(REGEX REPLACE "^([^ ]+) \\(([^)]+)\\).*" "\\1 \\2" vek_lua_package "${vek_lua_package}")
endif()
message(STATUS "Lua source: ${vek_lua_package} in ${VEK_LUA_SOURCE_DIR}")

# --- The library ----------------------------------------------------------

# The core and the stock libraries that the runtime offers.  Not built:
# liolib and loslib (no io or os library), linit (the project opens its own
# set of libraries), lua.c, luac.c and print.c (programs).
set(VEK_LUA_FILES
  lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
  lstate lstring ltable ltm lundump lvm lzio
  lauxlib lbaselib ldblib lmathlib loadlib lstrlib ltablib)
list(TRANSFORM VEK_LUA_FILES PREPEND ${VEK_LUA_SOURCE_DIR}/src/)
list(TRANSFORM VEK_LUA_FILES APPEND .c)

add_library(vek_lua STATIC ${VEK_LUA_FILES})
set_source_files_properties(${VEK_LUA_FILES} PROPERTIES LANGUAGE CXX)
set_target_properties(vek_lua PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(vek_lua SYSTEM PUBLIC ${VEK_LUA_SOURCE_DIR}/src)
target_include_directories(vek_lua PUBLIC ${VEK_LUA_RUNTIME_DIR})
# C and C++ only: targets that link vek_lua may hold assembly files too.
target_compile_options(vek_lua PUBLIC
  "$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-include ${VEK_LUA_CONF}>")
# The Lua source is not ours to change: its warnings are only noise here.
target_compile_options(vek_lua PRIVATE -w)
# The forced headers of the per-file table read the module frame's headers
# (the session's tables).  The settings call host services and read the
# frame's globals, so a target that links vek_lua also links the module
# frame (vek_frame) after it, and the runtime's own functions
# (VEK_LUA_RUNTIME_SOURCES: luaL_openlibs, luaL_loadfile and the functions
# that the table's settings call); vekrun builds those as its own sources.
target_include_directories(vek_lua PRIVATE ${VEK_LUA_TREE})
file(GLOB VEK_LUA_RUNTIME_SOURCES CONFIGURE_DEPENDS ${VEK_LUA_RUNTIME_DIR}/*.cpp)

# --- Per-file settings ----------------------------------------------------

# vek_lua_file_setting(<file> DEFINE <NAME[=VALUE]>...)
# vek_lua_file_setting(<file> INCLUDE <header>...)
# vek_lua_file_setting(<file> OPTION <compiler option>...)
#
# Adds settings to one file of the Lua source (named as in src/, e.g.
# lvm.c).  A definition NAME=OTHER renames NAME throughout that one file:
# its definition and its uses there.  INCLUDE forces a header of ours
# (a path, relative ones taken from script/runtime) into that one file,
# after luaconf.h.  OPTION passes other compiler options as they stand.
function(vek_lua_file_setting file kind)
  set(path ${VEK_LUA_SOURCE_DIR}/src/${file})
  get_target_property(sources vek_lua SOURCES)
  if(NOT path IN_LIST sources)
    message(FATAL_ERROR "vek_lua_file_setting: ${file} is not a file of vek_lua")
  endif()
  if(NOT ARGN)
    message(FATAL_ERROR "vek_lua_file_setting: no setting given for ${file}")
  endif()
  set(settings ${ARGN})
  if(kind STREQUAL "DEFINE")
    set(property COMPILE_DEFINITIONS)
  elseif(kind STREQUAL "INCLUDE")
    # Joined to its option: a source's options are single words.
    set(property COMPILE_OPTIONS)
    set(settings "")
    foreach(header IN LISTS ARGN)
      get_filename_component(header ${header} ABSOLUTE BASE_DIR ${VEK_LUA_RUNTIME_DIR})
      list(APPEND settings -include${header})
    endforeach()
  elseif(kind STREQUAL "OPTION")
    set(property COMPILE_OPTIONS)
  else()
    message(FATAL_ERROR
      "vek_lua_file_setting: kind must be DEFINE, INCLUDE or OPTION, not ${kind}")
  endif()
  set_property(SOURCE ${path} TARGET_DIRECTORY vek_lua
    APPEND PROPERTY ${property} ${settings})
endfunction()

# The table.  One line per setting, each with the reason beside it.  The
# INCLUDE headers are in script/runtime, each with its reason in full.
if(VEK_LUA_MECHANISM_ONLY)
  # A build of the mechanism alone, without the project's table
  # (tests/lua_build/per_file).
  return()
endif()

# An error raised where no protected call is active (luaD_throw, also for
# the stack overflows of luaD_call and luaD_precall) ends the host task:
# ldo.c's one exit call becomes host_abort (4, 1012).
vek_lua_file_setting(ldo.c      INCLUDE unprotected_exit.h)
# package.path and package.cpath are the fixed defaults of luaconf.h: the
# package library's getenv answers null.
vek_lua_file_setting(loadlib.c  INCLUDE no_environment.h)
# loadfile and dofile open no file: the stock luaL_loadfile is renamed out
# of the way, and every other file calls script/runtime/loadfile.cpp's.
vek_lua_file_setting(lauxlib.c  DEFINE  luaL_loadfile=vek_lua_stock_loadfile)
# The hexadecimal form of a number is read by host_text_to_integer.
vek_lua_file_setting(lobject.c  INCLUDE hex_integer.h)
# lua_pushfstring's "%p" and string.format's items go through the host
# formatter of the state's print environment.
vek_lua_file_setting(lobject.c  INCLUDE format_items.h)
vek_lua_file_setting(lstrlib.c  INCLUDE format_items.h)
# Character classes and case mapping of the lexer, the number reader,
# tonumber, string.lower/upper, string.format and the patterns come from
# the session's tables.
vek_lua_file_setting(llex.c     INCLUDE session_ctype.h)
vek_lua_file_setting(lobject.c  INCLUDE session_ctype.h)
vek_lua_file_setting(lbaselib.c INCLUDE session_ctype.h)
vek_lua_file_setting(lstrlib.c  INCLUDE session_ctype.h)
# Strings compare byte by byte: the collating comparison of l_strcmp is
# strcmp.
vek_lua_file_setting(lvm.c      DEFINE  strcoll=strcmp)
# Signed int arithmetic wraps where the source counts on it at the ends of
# the int range, so a script's -2147483648 or 2147483647 meets no undefined
# behaviour: ltable.c checks an integer key against the array part as
# (unsigned)(key - 1), string.rep counts down with n-- > 0, and unpack
# counts up with i++ < e.
vek_lua_file_setting(ltable.c   OPTION  -fwrapv)
vek_lua_file_setting(lstrlib.c  OPTION  -fwrapv)
vek_lua_file_setting(lbaselib.c OPTION  -fwrapv)
