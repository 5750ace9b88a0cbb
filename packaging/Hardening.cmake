# Included before the first target. A build whose environment names its own
# CXXFLAGS (dpkg-buildpackage's, or a developer's) keeps them as they are. The flags are appended to CMAKE_C_FLAGS,
# CMAKE_CXX_FLAGS and the linker's, so they reach every program and library;
# CPPFLAGS go in front of both compilers' flags, as dpkg's own make rules do.
if(KIRANO_HARDENING AND NOT KIRANO_SANITIZE AND NOT KIRANO_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT DEFINED ENV{CXXFLAGS})
  find_program(KIRANO_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KIRANO_DPKG_BUILDFLAGS)
    # The build's paths stay in its debugging data, as in any developer build.
    set(kirano_options "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath")
    foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${kirano_options} ${KIRANO_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE kirano_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE kirano_status)
      if(NOT kirano_status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
    endforeach()
    string(APPEND CMAKE_C_FLAGS " ${kirano_CPPFLAGS} ${kirano_CFLAGS}")
    string(APPEND CMAKE_CXX_FLAGS " ${kirano_CPPFLAGS} ${kirano_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
      string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${kirano_LDFLAGS}")
    endforeach()
    message(STATUS "Hardening flags: ${kirano_CPPFLAGS} ${kirano_CXXFLAGS} ${kirano_LDFLAGS}")
    # Read by tests/package: the programs of this build are checked for them.
    set(KIRANO_HARDENED TRUE)
  else()
    message(STATUS "Hardening flags: none, dpkg-buildflags was not found")
  endif()
endif()
