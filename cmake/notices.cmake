# The notices of other people's code that a package carries with it: what of
# the toolchain's libraries is linked into the program, under which license,
# with the licenses' texts and where their source is.
#
# Included by cmake/packages.cmake.

# The Debian package that holds LIBRARY (a file name the compiler links, such
# as libc.a), and the source package that built what it holds: "<package>
# <version>" and "<source> <version>", or empty where dpkg does not know the
# file. A package that repacks another's build (a cross toolchain's
# libc6-dev-arm64-cross, MinGW-w64's libgcc) names that in Built-Using: there
# the source is the entry whose name matches SOURCE_PATTERN (glibc, gcc-12),
# not the package's own wrapper source. dpkg writes these fields untranslated.
function(downunder_library_origin library source_pattern package_out source_out)
  set(${package_out} "" PARENT_SCOPE)
  set(${source_out} "" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  find_program(DOWNUNDER_DPKG_QUERY dpkg-query)
  if(failed OR NOT IS_ABSOLUTE "${path}" OR NOT DOWNUNDER_DPKG_QUERY)
    return()
  endif()
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DOWNUNDER_DPKG_QUERY} -S "${path}"
                  OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT owner MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DOWNUNDER_DPKG_QUERY} -W
                          "-f=\${Package} \${Version}\n\${source:Package} \${source:Version}\n\${Built-Using}"
                          ${CMAKE_MATCH_1}
                  OUTPUT_VARIABLE fields RESULT_VARIABLE failed)
  if(failed OR NOT fields MATCHES "^([^\n]+)\n([^\n]+)\n([^\n]*)$")
    return()
  endif()
  set(package "${CMAKE_MATCH_1}")
  set(source "${CMAKE_MATCH_2}")
  string(REPLACE "," ";" built_using "${CMAKE_MATCH_3}")
  foreach(entry IN LISTS built_using)
    if(entry MATCHES "^ *(${source_pattern}) \\(= ([^)]+)\\) *$")
      set(source "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${package_out} "${package}" PARENT_SCOPE)
  set(${source_out} "${source}" PARENT_SCOPE)
endfunction()

# A license text of /usr/share/common-licenses (Debian's base-files), installed
# beside the copyright file; where it is missing, packing fails and says so.
function(downunder_install_common_license name component)
  set(text /usr/share/common-licenses/${name})
  if(EXISTS ${text})
    install(FILES ${text} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${component} EXCLUDE_FROM_ALL)
  else()
    install(CODE "message(FATAL_ERROR \"No ${text}: the package must carry the ${name} text (Debian: base-files)\")"
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endfunction()

# The static tarball's program holds parts of the GNU C library (LGPL-2.1+)
# and of GCC's libgcc, and of libstdc++ if it uses any (both GPL-3+ with the
# GCC Runtime Library Exception): which, its link map says (static/downunder.map).
# Its copyright file, in Debian's machine-readable form as the .deb's, names
# each part linked in, which Debian package it came from, the source package
# that built it and where that source is; the licenses' texts lie beside it.
# PERMISSION is LICENSE's permission text as the .deb's copyright file has it.
# Component static_notices.
function(downunder_install_static_notices permission)
  set(map ${PROJECT_BINARY_DIR}/static/downunder.map)
  target_link_options(downunder_static PRIVATE -Wl,-Map=${map})
  set(origins)
  foreach(part IN ITEMS "libc;libc.a;glibc" "libstdc++;libstdc++.a;gcc-[0-9.]+" "libgcc;libgcc.a;gcc-[0-9.]+")
    list(GET part 0 name)
    list(GET part 1 archive)
    list(GET part 2 pattern)
    downunder_library_origin(${archive} "${pattern}" package source)
    if(NOT source)
      message(WARNING "dpkg does not know where the toolchain's ${archive} comes from: "
                      "the tarball's copyright file cannot say where its source is")
    endif()
    list(APPEND origins "${name}=${package}=${source}")
  endforeach()
  set(component static_notices)
  # Written when the package is made, from the link map of the program it holds.
  install(CODE "
    include([[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]])
    downunder_write_static_copyright([[${PROJECT_BINARY_DIR}/static_notices/copyright]] [[${map}]]
                                     [[${permission}]] [[${origins}]])"
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/static_notices/copyright ${PROJECT_SOURCE_DIR}/cmake/licenses/GCC-exception-3.1
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${component} EXCLUDE_FROM_ALL)
  downunder_install_common_license(LGPL-2.1 ${component})
  downunder_install_common_license(GPL-3 ${component})
endfunction()

# The static program's copyright file: the parts that MAP shows linked in
# (an archive member loaded from libc.a, libstdc++.a, libgcc.a or
# libgcc_eh.a), each with its ORIGINS entry "<name>=<package> <version>=<source>
# <version>".
function(downunder_write_static_copyright output map permission origins)
  file(READ "${map}" linked)
  set(doc share/doc/downunder)
  set(names)
  set(licenses Expat)
  set(origin_text)
  foreach(entry IN LISTS origins)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 package)
    list(GET entry 2 source)
    if(name STREQUAL "libc")
      set(archives "libc\\.a")
      set(title "the GNU C library")
      set(short "the GNU C library")
      set(license LGPL-2.1+)
    elseif(name STREQUAL "libstdc++")
      set(archives "libstdc\\+\\+\\.a")
      set(title "libstdc++, the GNU C++ library, from GCC")
      set(short libstdc++)
      set(license "GPL-3+ with GCC-exception-3.1 exception")
    else()
      set(archives "libgcc(_eh)?\\.a")
      set(title "libgcc, GCC's runtime library")
      set(short libgcc)
      set(license "GPL-3+ with GCC-exception-3.1 exception")
    endif()
    if(NOT linked MATCHES "/${archives}\\(")
      continue()
    endif()
    list(APPEND names "${short}")
    list(FIND licenses "${license}" known) # IN_LIST needs a policy the install script lacks
    if(known EQUAL -1)
      list(APPEND licenses "${license}")
    endif()
    string(APPEND origin_text " .\n Of ${title} (${license}):\n")
    if(source MATCHES "^([^ ]+) ([^ ]+)$")
      string(APPEND origin_text " as Debian's package ${package} has it, built from\n"
             " Debian's source package ${source}. Its source:\n"
             " `apt-get source ${CMAKE_MATCH_1}=${CMAKE_MATCH_2}`, or\n"
             " https://snapshot.debian.org/package/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/\n")
    else()
      string(APPEND origin_text " as the toolchain that built the program has it.\n")
    endif()
  endforeach()
  list(JOIN names " and " linked_names)
  list(JOIN licenses " and " expression)
  set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: downunder
Comment: bin/downunder is linked statically: besides downunder's own code it
 holds parts of ${linked_names}, as its link map shows, each under its
 license below. The full texts of the licenses are beside this file:
 LICENSE, LGPL-2.1, GPL-3 and GCC-exception-3.1.

Files: *
Copyright: 2026 The downunder developers
License: Expat

Files: bin/downunder
Copyright: 2026 The downunder developers
 Free Software Foundation, Inc. and the other authors of the GNU C library
 Free Software Foundation, Inc. (GCC's libraries)
License: ${expression}
Comment: downunder's own code (Expat), linked with parts of other libraries.
${origin_text}
License: Expat
${permission}
")
  list(FIND licenses LGPL-2.1+ lgpl)
  list(FIND licenses "GPL-3+ with GCC-exception-3.1 exception" gpl)
  if(NOT lgpl EQUAL -1)
    string(APPEND text "
License: LGPL-2.1+
 The GNU C Library is free software; you can redistribute it and/or
 modify it under the terms of the GNU Lesser General Public License as
 published by the Free Software Foundation; either version 2.1 of the
 License, or (at your option) any later version.
 .
 The text of the GNU Lesser General Public License version 2.1 is in
 ${doc}/LGPL-2.1.
")
  endif()
  if(NOT gpl EQUAL -1)
    string(APPEND text "
License: GPL-3+ with GCC-exception-3.1 exception
 GCC's runtime libraries are free software; you can redistribute them
 and/or modify them under the terms of the GNU General Public License as
 published by the Free Software Foundation; either version 3, or (at your
 option) any later version.
 .
 Under Section 7 of GPL version 3, you are granted additional permissions
 described in the GCC Runtime Library Exception, version 3.1, as published
 by the Free Software Foundation.
 .
 The text of the GNU General Public License version 3 is in
 ${doc}/GPL-3, the exception's in ${doc}/GCC-exception-3.1.
")
  endif()
  file(WRITE "${output}" "${text}")
endfunction()

# downunder.exe is linked statically with parts of the MinGW-w64 runtime and
# of GCC's libgcc (which ones: the link map, downunder.map; the Windows test
# holds this list to it). THIRD-PARTY-NOTICES.txt in the zip names each part
# under its license, with the texts: the GPL version 3 and the GCC Runtime
# Library Exception, and the MinGW-w64 runtime's licenses as Debian records
# them for the package it came from.
function(downunder_install_windows_notices)
  downunder_library_origin(libmingwex.a "mingw-w64" mingw_package mingw_source)
  downunder_library_origin(libgcc.a "gcc-[0-9.]+" gcc_package gcc_source)
  set(mingw_record)
  if(mingw_package MATCHES "^([^ ]+) ")
    set(mingw_record /usr/share/doc/${CMAKE_MATCH_1}/copyright)
  endif()
  set(texts /usr/share/common-licenses/GPL-3 ${PROJECT_SOURCE_DIR}/cmake/licenses/GCC-exception-3.1
            ${mingw_record})
  foreach(text IN LISTS texts)
    if(NOT EXISTS "${text}")
      message(FATAL_ERROR "No ${text}: the zip must carry the license texts of the MinGW-w64 "
                          "runtime and of libgcc (Debian: base-files, mingw-w64-x86-64-dev)")
    endif()
  endforeach()
  foreach(part IN ITEMS mingw gcc)
    if(${part}_source MATCHES "^([^ ]+) ([^ ]+)$")
      set(${part}_origin "As Debian's package ${${part}_package} has it, built from Debian's
  source package ${${part}_source}. Its source: `apt-get source ${CMAKE_MATCH_1}=${CMAKE_MATCH_2}`,
  or https://snapshot.debian.org/package/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/")
    else()
      set(${part}_origin "As the toolchain that built downunder.exe has it.")
    endif()
  endforeach()
  set(notices ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  file(CONFIGURE OUTPUT ${notices} CONTENT
"downunder.exe: what is in it besides downunder's own code

downunder's own code, with cmake/mingw_stack_protector.cpp (the stack
protector's guard), is under the MIT License: LICENSE.txt.

downunder.exe is linked statically. It also holds:

- Of the MinGW-w64 runtime: its start-up code (crt2.o) and the parts the
  program uses of libmingw32.a, libmingwex.a (among them gdtoa, the number
  formatting of the printf family), libmsvcrt.a and libkernel32.a (the
  calls into msvcrt.dll and KERNEL32.dll). Mostly under the Zope Public
  License 2.1 or in the public domain; gdtoa under the licenses of Lucent
  Technologies and David M. Gay. Every license of the runtime is below, as
  Debian records them.
  @mingw_origin@

- Of GCC: crtbegin.o and crtend.o, and the parts the program uses of
  libgcc.a (the stack probe and the constructors' start). Under the GNU
  General Public License, version 3 or later, with the GCC Runtime Library
  Exception, version 3.1: both texts are below.
  @gcc_origin@

Nothing of libstdc++, libssp or winpthreads is linked in.

")
  foreach(text IN LISTS texts)
    get_filename_component(name ${text} NAME)
    if(text STREQUAL mingw_record)
      set(name "The MinGW-w64 runtime's licenses (Debian's copyright file of ${mingw_package})")
    endif()
    file(READ ${text} content)
    file(APPEND ${notices} "\n======== ${name} ========\n\n${content}")
  endforeach()
  install(FILES ${notices} DESTINATION .)
endfunction()

# downunder.html holds, besides xterm.js, parts of emscripten: its runtime
# (the JavaScript that starts the program and carries its reads and writes)
# and its C library, which is based on musl, compiled into the WebAssembly.
# OUTPUT names them with their licenses' texts (emscripten's as Debian records
# them, musl's COPYRIGHT as emscripten carries it) and their source, for the
# page and the web zip (web/make_page.cmake adds it to xterm.js's notices).
function(downunder_write_emscripten_notices output)
  set(origin "As the emscripten that built downunder.html has it.")
  set(record)
  get_filename_component(compiler "${CMAKE_CXX_COMPILER}" REALPATH)
  find_program(DOWNUNDER_DPKG_QUERY dpkg-query)
  if(DOWNUNDER_DPKG_QUERY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DOWNUNDER_DPKG_QUERY} -S "${compiler}"
                    OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND owner MATCHES "^([^:, ]+): ")
      set(package ${CMAKE_MATCH_1})
      execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DOWNUNDER_DPKG_QUERY} -W
                              "-f=\${Version} \${source:Package} \${source:Version}" ${package}
                      OUTPUT_VARIABLE fields)
      if(fields MATCHES "^([^ ]+) ([^ ]+) ([^ ]+)$")
        set(origin "As Debian's package ${package} ${CMAKE_MATCH_1} has it, built from Debian's
source package ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}. Its source:
`apt-get source ${CMAKE_MATCH_2}=${CMAKE_MATCH_3}`, or
https://snapshot.debian.org/package/${CMAKE_MATCH_2}/${CMAKE_MATCH_3}/")
        set(record /usr/share/doc/${package}/copyright)
      endif()
    endif()
  endif()
  set(musl "${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl/COPYRIGHT")
  if(NOT EXISTS "${musl}")
    message(FATAL_ERROR "No ${musl}: the page must carry the license of emscripten's C library, musl")
  endif()
  file(READ "${musl}" musl_text)
  # emscripten's own licenses, as Debian's copyright file records them.
  set(emscripten_text "Copyright 2010 The Emscripten Authors. Under the MIT License or the University
of Illinois/NCSA Open Source License; the texts are in emscripten's LICENSE.\n")
  if(record AND EXISTS "${record}")
    file(READ "${record}" copyright)
    set(emscripten_text)
    foreach(license IN ITEMS Expat NCSA~Mozilla)
      if(copyright MATCHES "\n\nLicense: ${license}\n(( [^\n]*\n)+)")
        string(REGEX REPLACE "(^|\n) \\.?" "\\1" text "${CMAKE_MATCH_1}")
        string(APPEND emscripten_text "${license}:\n\n${text}\n")
      endif()
    endforeach()
    if(copyright MATCHES "\nFiles:\n \\*\nCopyright:\n((  [^\n]*\n)+)")
      string(STRIP "${CMAKE_MATCH_1}" holders)
      string(PREPEND emscripten_text "Copyright ${holders}. Under the MIT License (Expat) or the University of
Illinois/NCSA Open Source License:\n\n")
    endif()
  endif()
  file(WRITE "${output}" "downunder.html also holds parts of emscripten ${EMSCRIPTEN_VERSION}, which built it: its
runtime (the JavaScript that starts the program and carries its reads and
writes) and its C library, based on musl, compiled into the WebAssembly.
${origin}

The emscripten runtime:

${emscripten_text}
emscripten's C library, based on musl (its COPYRIGHT):

${musl_text}")
endfunction()
