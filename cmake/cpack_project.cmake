# Read by cpack before each package it makes.

# Every time in a package is SOURCE_DATE_EPOCH, which a git checkout's last
# commit stands in for when it is not set, so that two builds of one commit
# give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_DOWNUNDER_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()

# The .deb carries the license once, as Debian's copyright file: everything
# but the LICENSE that the tarball has beside its READMEs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DOWNUNDER_BINARY_DIR};downunder;Unspecified;/")
endif()

# A cross-built .deb's Depends: dpkg-shlibdeps, pointed at the cross
# toolchain's libraries, names their packages as the toolchain does
# (libc6:arm64, libgcc-s1-armhf-cross); on the target they are libc6 and
# libgcc-s1, at the same versions.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DOWNUNDER_CROSS_LIBRARIES)
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(TOUCH "${work}/debian/control")
  execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_DOWNUNDER_CROSS_LIBRARIES} ${CPACK_DOWNUNDER_PROGRAM}
                  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE depends ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  string(REGEX REPLACE "([a-z0-9.+-]+):${arch}" "\\1" depends "${depends}")
  string(REGEX REPLACE "([a-z0-9.+-]+)-${arch}-cross" "\\1" depends "${depends}")
  string(STRIP "${depends}" CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
