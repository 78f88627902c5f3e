# SPDX-License-Identifier: GPL-3.0-or-later
# The distribution's build flags, as dpkg-buildflags gives them with all
# hardening on (fortified functions, stack protector, read-only relocations
# bound at start, PIE), for the optimised builds: the Release build the
# package is made from, and the default RelWithDebInfo one, so the tests
# run what the package ships. Without dpkg-buildflags (not Debian), the
# compiler's own defaults stay.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  # The source paths stay whole in the debug information, for a debugger
  # run from anywhere: the prefix map is for reproducible packages alone.
  string(REGEX REPLACE "-ffile-prefix-map=[^ ]*" "" dpkg_CXXFLAGS "${dpkg_CXXFLAGS}")
  string(TOUPPER ${CMAKE_BUILD_TYPE} build_type)
  string(APPEND CMAKE_CXX_FLAGS_${build_type} " ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}")
  # The programs, and the library the program loads with a display.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_${build_type} " ${dpkg_LDFLAGS}")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS_${build_type} " ${dpkg_LDFLAGS}")
endif()
