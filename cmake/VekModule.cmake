# vek_module(NAME SOURCES... [LIBS ...])
#
# A host extension module: a shared library named NAME.so in the build's
# modules/ folder that exports exactly mcn_main and jvvercn1.  The module
# frame (and Lua, where linked) are linked privately: every other symbol is
# hidden, and --exclude-libs keeps the static libraries' symbols out of the
# dynamic table, so two modules never share a global.
function(vek_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VEK_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/frame/module.map)
  target_link_libraries(${name} PRIVATE ${M_LIBS} vek_frame)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/frame/module.map
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined
    -Wl,-z,defs)
endfunction()
