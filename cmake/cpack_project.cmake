# Read by cpack before each package it makes. The source tarball
# (package_source) is cmake/source_tarball.cmake's: nothing here is for it.
if(CPACK_GENERATOR STREQUAL "External")
  return()
endif()

# cpack, readelf, dpkg-shlibdeps and file speak untranslated, in any folder.
include("${CPACK_DOWNUNDER_SOURCE_DIR}/cmake/tool_locale.cmake")

# Every time in a package is SOURCE_DATE_EPOCH, or what stands in for it
# (cmake/source_date_epoch.cmake), so that two builds of one source give the
# same bytes.
include("${CPACK_DOWNUNDER_SOURCE_DIR}/cmake/source_date_epoch.cmake")
downunder_source_date_epoch(epoch "${CPACK_DOWNUNDER_SOURCE_DIR}")
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
if(NOT CPACK_DOWNUNDER_STRIP_NONDETERMINISM)
  message(WARNING "strip-nondeterminism is not installed: the packages carry the builder's umask "
                  "and time zone (Debian: strip-nondeterminism)")
  set(CPACK_DOWNUNDER_STRIP_NONDETERMINISM "")
endif()

# Each package takes its own program: the .deb the dynamic one, as Debian
# wants, with the license once, as its copyright file; the tarball the
# static one, which runs on any Linux, with LICENSE beside its READMEs and
# the notices of the libraries linked into it. Both carry the READMEs,
# changelog and gzipped man pages (docs) and the metainfo, not the plain man
# pages that `cmake --install` gives.
set(project "${CPACK_DOWNUNDER_BINARY_DIR};downunder")
if(CPACK_GENERATOR STREQUAL "DEB")
  set(components program docs debian metainfo)
elseif(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_DOWNUNDER_STATIC)
  set(components static docs license static_notices metainfo)
else()
  set(components)
endif()
if(components)
  set(CPACK_INSTALL_CMAKE_PROJECTS)
  foreach(component IN LISTS components)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${project} ${component} /)
  endforeach()
endif()

# A cross-built .deb's Depends: dpkg-shlibdeps, pointed at the cross
# toolchain's libraries, names their packages as the toolchain does
# (libc6:arm64, libgcc-s1-armhf-cross); on the target they are libc6 and
# libgcc-s1, at the same versions.
#
# The toolchain's C library comes with a shlibs file only, which asks for its
# own version (2.36 on Debian 12) whatever the program uses. Debian's own
# libc6 has a symbols file instead, giving each symbol the glibc version its
# version node names (fwrite@GLIBC_2.17: 2.17). The same file, made from the
# toolchain's libraries and put where dpkg-shlibdeps takes it first (a
# package's build tree), asks for what the program's symbols need.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DOWNUNDER_CROSS_LIBRARIES)
  set(work "${CPACK_DOWNUNDER_BINARY_DIR}/shlibdeps")
  set(libc6 "${work}/debian/libc6")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${libc6}/DEBIAN" "${libc6}/lib")
  file(TOUCH "${work}/debian/control")
  execute_process(COMMAND ${CPACK_DOWNUNDER_READELF} -d -W ${CPACK_DOWNUNDER_PROGRAM}
                  OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Shared library: \\[[^]\n]+\\]" needed "${dynamic}")
  set(symbols)
  foreach(library IN LISTS needed)
    string(REGEX REPLACE "^Shared library: \\[(.*)\\]$" "\\1" library "${library}")
    # Only glibc's own libraries, as the toolchain's libc6 package has them.
    set(path "${CPACK_DOWNUNDER_CROSS_LIBRARIES}/${library}")
    execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner ERROR_QUIET)
    if(NOT owner MATCHES "^libc6-[a-z0-9]+-cross: ")
      continue()
    endif()
    execute_process(COMMAND ${CPACK_DOWNUNDER_READELF} --dyn-syms -W "${path}"
                    OUTPUT_FILE "${work}/${library}.symbols" COMMAND_ERROR_IS_FATAL ANY)
    # Defined symbols only (a section number, not UND), of a numbered version.
    file(STRINGS "${work}/${library}.symbols" defined
         REGEX " ([0-9]+|ABS) [^ ]+@@?GLIBC_[0-9.]+$")
    string(APPEND symbols "${library} libc6 #MINVER#\n")
    foreach(line IN LISTS defined)
      string(REGEX REPLACE "^.* ([^ @]+)@@?GLIBC_([0-9.]+)$" " \\1@GLIBC_\\2 \\2\n" entry "${line}")
      string(APPEND symbols "${entry}")
    endforeach()
    file(COPY "${path}" DESTINATION "${libc6}/lib")
  endforeach()
  file(WRITE "${libc6}/DEBIAN/symbols" "${symbols}")
  execute_process(COMMAND dpkg-shlibdeps -O -S${libc6} -l${CPACK_DOWNUNDER_CROSS_LIBRARIES}
                          ${CPACK_DOWNUNDER_PROGRAM}
                  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE depends ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  string(REGEX REPLACE "([a-z0-9.+-]+):${arch}" "\\1" depends "${depends}")
  string(REGEX REPLACE "([a-z0-9.+-]+)-${arch}-cross" "\\1" depends "${depends}")
  string(STRIP "${depends}" CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
