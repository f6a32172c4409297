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

# The table.  One line per setting, each with the reason beside it.
#
#                    file        kind    setting
# (none yet)
#
# Planned changes, each to be entered here when it is built:
# - errors raised with no protected call active end the host task: ldo.c
#   DEFINE luaD_throw=<stock name>, with the replacement in script/runtime
#   (the rename also redirects ldo.c's own calls, so choose what they reach);
# - numbers to text and back through the host formatter: lobject.c, lvm.c,
#   lapi.c and lstrlib.c INCLUDE number_text.h, or a
#   change of lua_number2str/lua_str2number in luaconf.h;
# - character classes and case mapping from the session's tables: llex.c,
#   lobject.c, lbaselib.c and lstrlib.c INCLUDE char_tables.h;
# - byte-wise string comparison: lvm.c DEFINE strcoll=strcmp.
