# What users install: the program, its man pages and READMEs in English and
# in Japanese, the license and the changelog, packed by the standard `package`
# target: a .deb and a tarball on Linux, a zip on Windows, and a zip of the
# web page. Two builds of one source give the same bytes
# (cmake/cpack_project.cmake and the two normalize_*.cmake).
include(GNUInstallDirs)

# Directory modes that do not follow the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(EMSCRIPTEN)
  # downunder.html, opened from wherever it is unpacked.
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/downunder.html README.md README.ja.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web) # downunder-<version>-web.zip
elseif(WIN32)
  # Unpacked anywhere and run from there.
  install(TARGETS downunder RUNTIME DESTINATION .)
  install(FILES README.md README.ja.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
else()
  # The .deb's program is the dynamic one; the tarball's the static one, which
  # only cpack asks for (cmake/cpack_project.cmake).
  install(TARGETS downunder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  if(TARGET downunder_static)
    install(TARGETS downunder_static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT static
            EXCLUDE_FROM_ALL)
    set(CPACK_DOWNUNDER_STATIC ON)
  endif()
  install(FILES README.md README.ja.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The .deb has the license as its copyright file (below); the tarball as LICENSE.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

  # Gzipped as Debian does: best compression, no file name, no time stamp.
  find_program(DOWNUNDER_GZIP gzip REQUIRED)
  function(downunder_install_gzipped source destination)
    execute_process(COMMAND ${DOWNUNDER_GZIP} -9nc ${source} OUTPUT_FILE ${source}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${source}.gz DESTINATION ${destination})
  endfunction()

  # The man page, and its Japanese twin where man looks under a Japanese locale.
  configure_file(doc/downunder.1 ${CMAKE_CURRENT_BINARY_DIR}/man/downunder.1 @ONLY)
  downunder_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/man/downunder.1 ${CMAKE_INSTALL_MANDIR}/man1)
  configure_file(doc/downunder.ja.1 ${CMAKE_CURRENT_BINARY_DIR}/man/ja/downunder.1 @ONLY)
  downunder_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/man/ja/downunder.1 ${CMAKE_INSTALL_MANDIR}/ja/man1)

  # Debian's changelog of a native package; CHANGELOG is kept in its format.
  configure_file(CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog COPYONLY)
  downunder_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})

  # Debian's machine-readable copyright file, made from LICENSE: its
  # permission text, every line indented by one space, blank lines as " .".
  file(READ LICENSE license)
  string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" permission "${license}")
  string(STRIP "${permission}" permission)
  string(REPLACE "\n\n" "\n.\n" permission "${permission}")
  string(REPLACE "\n" "\n " permission " ${permission}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: downunder

Files: *
Copyright: 2026 The downunder developers
License: Expat
@permission@
")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The tarball only with its static program (DOWNUNDER_STATIC).
  set(CPACK_GENERATOR DEB)
  if(TARGET downunder_static)
    list(APPEND CPACK_GENERATOR TGZ)
  endif()
endif()

set(CPACK_PACKAGE_NAME downunder)
set(CPACK_PACKAGE_VENDOR "The downunder developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "The downunder developers <downunder@example.org>")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Each Linux package names the machine it runs on: the .deb in Debian's
# words, the tarball as uname -m says it for a PC (x86_64) and as Debian does
# for ARM, where uname -m varies from board to board.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT EMSCRIPTEN)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(debian_architecture amd64)
    set(tarball_architecture x86_64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(debian_architecture arm64)
    set(tarball_architecture arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(debian_architecture armhf)
    set(tarball_architecture armhf)
  else()
    message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
  endif()
  set(CPACK_SYSTEM_NAME Linux-${tarball_architecture}) # downunder-<version>-Linux-<machine>.tar.gz
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # downunder_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION math)
if(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends from the libraries the binary needs
else()
  set(CPACK_DOWNUNDER_CROSS_LIBRARIES ${CMAKE_FIND_ROOT_PATH}/lib) # see cmake/cpack_project.cmake
  set(CPACK_DOWNUNDER_PROGRAM ${CMAKE_CURRENT_BINARY_DIR}/downunder)
  set(CPACK_DOWNUNDER_READELF ${CMAKE_READELF})
endif()
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "downunder asks for a number of cards m and a number of trials n, deals the deck
1..m by the down-under rule (deal the top card, move the next one to the
bottom, until none is left) n times, and prints the deck before the trials
and after each one. Its texts are Japanese: Shift_JIS in files and pipes,
UTF-8 on a UTF-8 terminal. Full-width digits are understood.")

# Reproducible packages: their times from SOURCE_DATE_EPOCH (or the last
# commit), then normalized where CPack leaks the umask or the time zone.
set(CPACK_DOWNUNDER_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_DOWNUNDER_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/normalize_staging.cmake)
find_program(DOWNUNDER_STRIP_NONDETERMINISM strip-nondeterminism)
if(DOWNUNDER_STRIP_NONDETERMINISM)
  set(CPACK_DOWNUNDER_STRIP_NONDETERMINISM ${DOWNUNDER_STRIP_NONDETERMINISM})
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/normalize_packages.cmake)
else()
  message(NOTICE "strip-nondeterminism is not installed: packages will carry the builder's "
                 "umask and time zone (Debian: strip-nondeterminism)")
endif()

# The source tarball (package_source), what a packager builds from: the
# commit, made by cmake/source_tarball.cmake, which CPack's External
# generator runs in place of packing the folder as it is.
set(CPACK_SOURCE_GENERATOR External)
set(CPACK_SOURCE_PACKAGE_FILE_NAME downunder-${PROJECT_VERSION}) # unpacks into downunder-<version>/
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/source_tarball.cmake)

include(CPack)

# The release: every package of every preset and the source tarball, side by
# side in dist/ with SHA256SUMS listing them, for upload as they are. Made
# in the release build after the packages:
#   cmake --build --preset release --target package package_source
#   (package in arm64, armhf, mingw and web too)
#   cmake --build --preset release --target checksums
# The other presets' packages are taken from their folders (build/<preset>).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  set(v ${PROJECT_VERSION})
  set(release_files ${PROJECT_BINARY_DIR}/downunder_${v}_${debian_architecture}.deb)
  if(TARGET downunder_static)
    list(APPEND release_files ${PROJECT_BINARY_DIR}/downunder-${v}-Linux-${tarball_architecture}.tar.gz)
  endif()
  list(APPEND release_files ${PROJECT_BINARY_DIR}/downunder-${v}.tar.gz)
  foreach(architecture IN ITEMS arm64 armhf)
    if(NOT architecture STREQUAL debian_architecture)
      list(APPEND release_files ${PROJECT_SOURCE_DIR}/build/${architecture}/downunder_${v}_${architecture}.deb
                                ${PROJECT_SOURCE_DIR}/build/${architecture}/downunder-${v}-Linux-${architecture}.tar.gz)
    endif()
  endforeach()
  list(APPEND release_files ${PROJECT_SOURCE_DIR}/build/mingw/downunder-${v}-win64.zip
                            ${PROJECT_SOURCE_DIR}/build/web/downunder-${v}-web.zip)
  string(REPLACE ";" "$<SEMICOLON>" files "${release_files}") # one argument
  add_custom_target(checksums
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/dist
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/checksums.cmake
    COMMENT "Gathering the release in dist/ with its SHA256SUMS"
    VERBATIM)
endif()
