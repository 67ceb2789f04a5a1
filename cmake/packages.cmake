# What users install: the program, its man pages and READMEs in English and
# in Japanese, the license and the changelog, packed by the standard `package`
# target: a .deb and a tarball on Linux, a zip on Windows, and a zip of the
# web page. Two builds of one source give the same bytes
# (cmake/cpack_project.cmake and the two normalize_*.cmake).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/metainfo.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

# Directory modes that do not follow the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The pages the READMEs link to go with them, in doc/ beside them, so that
# the links work wherever a package is unpacked.
file(GLOB downunder_doc_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/*.md)

if(EMSCRIPTEN)
  # downunder.html, opened from wherever it is unpacked.
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/downunder.html README.md README.ja.md DESTINATION .)
  install(FILES ${downunder_doc_pages} DESTINATION doc)
  # xterm.js's and its fit add-on's MIT notices (web/make_page.cmake).
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/web/THIRD-PARTY-NOTICES.txt DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web) # downunder-<version>-web.zip
elseif(WIN32)
  # Unpacked anywhere and run from there.
  install(TARGETS downunder RUNTIME DESTINATION .)
  downunder_install_windows_notices() # what of the runtime it holds
  install(FILES README.md README.ja.md DESTINATION .)
  install(FILES ${downunder_doc_pages} DESTINATION doc)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
else()
  # `cmake --install` gives what every distribution wants and nothing more:
  # the program, the man pages as they are (each distribution's packaging
  # compresses them) and the AppStream metainfo. What only a package of ours
  # carries is in components that install only when asked (cpack asks:
  # cmake/cpack_project.cmake): the READMEs, changelog and gzipped man pages
  # of both (docs), the .deb's copyright file (debian), the tarball's static
  # program (static), its LICENSE (license) and the notices of what is
  # linked into it (static_notices).
  install(TARGETS downunder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  if(TARGET downunder_static)
    install(TARGETS downunder_static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT static
            EXCLUDE_FROM_ALL)
    set(CPACK_DOWNUNDER_STATIC ON)
  endif()
  install(FILES README.md README.ja.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs
          EXCLUDE_FROM_ALL)
  install(FILES ${downunder_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT docs
          EXCLUDE_FROM_ALL)
  # The .deb has the license as its copyright file (below); the tarball as LICENSE.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license EXCLUDE_FROM_ALL)

  # Gzipped as Debian does: best compression, no file name, no time stamp.
  find_program(DOWNUNDER_GZIP gzip REQUIRED)
  function(downunder_install_gzipped source destination)
    execute_process(COMMAND ${DOWNUNDER_GZIP} -9nc ${source} OUTPUT_FILE ${source}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${source}.gz DESTINATION ${destination} COMPONENT docs EXCLUDE_FROM_ALL)
  endfunction()

  # The man page, and its Japanese twin where man looks under a Japanese locale.
  foreach(page IN ITEMS "downunder.1;man1" "downunder.ja.1;ja/man1")
    list(GET page 0 source)
    list(GET page 1 folder)
    configure_file(doc/${source} ${CMAKE_CURRENT_BINARY_DIR}/man/${folder}/downunder.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${folder}/downunder.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder} COMPONENT man)
    downunder_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/man/${folder}/downunder.1
                              ${CMAKE_INSTALL_MANDIR}/${folder})
  endforeach()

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
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
  # The static tarball's own, which names the libraries linked into its program.
  if(TARGET downunder_static)
    downunder_install_static_notices("${permission}")
  endif()

  # AppStream: what software centres list (doc/downunder.metainfo.xml).
  downunder_install_metainfo()

  # The tarball only with its static program (DOWNUNDER_STATIC).
  set(CPACK_GENERATOR DEB)
  if(TARGET downunder_static)
    list(APPEND CPACK_GENERATOR TGZ)
  endif()
endif()

set(CPACK_PACKAGE_NAME downunder)
set(CPACK_PACKAGE_VENDOR "The downunder developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Who answers for the packages and where the project lives: DOWNUNDER_CONTACT
# and DOWNUNDER_HOMEPAGE (CMakeLists.txt). Debian wants a Maintainer with an
# address; unset, it is one in .invalid, which no one can mistake for a real one.
if(DOWNUNDER_CONTACT)
  set(CPACK_PACKAGE_CONTACT "${DOWNUNDER_CONTACT}")
else()
  set(CPACK_PACKAGE_CONTACT "The downunder developers <unset@unset.invalid>")
endif()
if(DOWNUNDER_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DOWNUNDER_HOMEPAGE}")
endif()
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

# Reproducible packages: their times from SOURCE_DATE_EPOCH (or the CHANGELOG's
# newest date), then normalized where CPack leaks the umask or the time zone.
set(CPACK_DOWNUNDER_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_DOWNUNDER_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/normalize_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/normalize_packages.cmake)
# Asked for when packages are made (cmake/cpack_project.cmake), not before.
find_program(DOWNUNDER_STRIP_NONDETERMINISM strip-nondeterminism)
set(CPACK_DOWNUNDER_STRIP_NONDETERMINISM ${DOWNUNDER_STRIP_NONDETERMINISM})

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
