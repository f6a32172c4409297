# libffi, which builds native argument lists at run time for the frame's
# typed-argument call.  Provides the imported target vek::libffi; link it
# PRIVATE so that it never becomes part of a module's interface.
include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VEK_LIBFFI QUIET IMPORTED_TARGET GLOBAL libffi)
endif()

if(TARGET PkgConfig::VEK_LIBFFI)
  add_library(vek::libffi ALIAS PkgConfig::VEK_LIBFFI)
else()
  find_path(VEK_LIBFFI_INCLUDE_DIR ffi.h PATH_SUFFIXES ffi)
  find_library(VEK_LIBFFI_LIBRARY NAMES ffi)
  if(NOT VEK_LIBFFI_INCLUDE_DIR OR NOT VEK_LIBFFI_LIBRARY)
    message(FATAL_ERROR "libffi not found: install libffi-dev (tools/setup.sh does)")
  endif()
  add_library(vek::libffi UNKNOWN IMPORTED GLOBAL)
  set_target_properties(vek::libffi PROPERTIES
    IMPORTED_LOCATION ${VEK_LIBFFI_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VEK_LIBFFI_INCLUDE_DIR})
endif()
