# cmake -DARCHIVE=<libvek_lua.a> -P check_hidden.cmake
#
# Fails when the archive defines a global symbol of default visibility:
# every symbol of the runtime must stay hidden in the modules that link it.
execute_process(COMMAND readelf -sW ${ARCHIVE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${ARCHIVE}")
endif()
if(NOT symbols MATCHES "GLOBAL +HIDDEN +[0-9]+ lua_newstate\n")
  message(FATAL_ERROR "lua_newstate is not a hidden definition in ${ARCHIVE}")
endif()
string(REGEX MATCHALL "[^\n]*(GLOBAL|WEAK) +DEFAULT +[0-9]+ [^\n]*" visible "${symbols}")
if(visible)
  list(JOIN visible "\n" visible)
  message(FATAL_ERROR "symbols of default visibility in ${ARCHIVE}:\n${visible}")
endif()
message(STATUS "all symbols of ${ARCHIVE} are hidden")
