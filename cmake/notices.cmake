# The notices of other people's code that a package carries with it: what of
# the toolchain's libraries is linked into the program, under which license,
# with the licenses' texts and where their source is.
#
# Included by cmake/packages.cmake.

# The Debian package that holds LIBRARY (a file name the compiler links, such
# as libc.a), and the source package it is built from: "<package> <version>"
# and "<source> <version>", or empty where dpkg does not know the file. dpkg
# writes these fields untranslated, whatever the builder's language.
function(downunder_library_origin library package_out source_out)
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
                          "-f=\${Package} \${Version}\n\${source:Package} \${source:Version}"
                          ${CMAKE_MATCH_1}
                  OUTPUT_VARIABLE fields RESULT_VARIABLE failed)
  if(failed OR NOT fields MATCHES "^([^\n]+)\n([^\n]+)$")
    return()
  endif()
  set(${package_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${source_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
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

# The static tarball's program holds the GNU C library (LGPL-2.1+), and
# libstdc++ and libgcc (GPL-3+ with the GCC Runtime Library Exception): its
# copyright file, in Debian's machine-readable form as the .deb's, names each
# part, which Debian package it came from and where its source is; the
# licenses' texts lie beside it. PERMISSION is LICENSE's permission text as
# the .deb's copyright file has it. Component static_notices.
function(downunder_install_static_notices permission)
  downunder_library_origin(libc.a libc_package libc_source)
  downunder_library_origin(libstdc++.a gcc_package gcc_source)
  foreach(part IN ITEMS libc gcc)
    if(${part}_source MATCHES "^([^ ]+) ([^ ]+)$")
      set(name ${CMAKE_MATCH_1})
      set(version ${CMAKE_MATCH_2})
      set(${part}_origin " As Debian's package ${${part}_package} has it, built from
 Debian's source package ${${part}_source}. Its source:
 `apt-get source ${name}=${version}`, or
 https://snapshot.debian.org/package/${name}/${version}/")
    else()
      message(WARNING "dpkg does not know where the toolchain's ${part} comes from: "
                      "the tarball's copyright file cannot say where its source is")
      set(${part}_origin " As the toolchain that built the program has it.")
    endif()
  endforeach()
  set(doc share/doc/downunder)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/static_notices/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: downunder
Comment: bin/downunder is linked statically: besides downunder's own code it
 holds parts of the GNU C library, libstdc++ and libgcc, each under its
 license below. The full texts of the licenses are beside this file:
 LICENSE, LGPL-2.1, GPL-3 and GCC-exception-3.1.

Files: *
Copyright: 2026 The downunder developers
License: Expat
@permission@

Files: bin/downunder
Copyright: 2026 The downunder developers
 Free Software Foundation, Inc. and the other authors of the GNU C library
 Free Software Foundation, Inc. (libstdc++ and libgcc)
License: Expat and LGPL-2.1+ and GPL-3+ with GCC-exception-3.1 exception
Comment: downunder's own code (Expat), linked with the parts it uses of
 the GNU C library (LGPL-2.1+), of the GNU C++ library libstdc++ and of
 GCC's runtime library libgcc (both GPL-3+ with the GCC Runtime Library
 Exception).
 .
 The GNU C library:
@libc_origin@
 .
 libstdc++ and libgcc, from GCC:
@gcc_origin@

License: LGPL-2.1+
 The GNU C Library is free software; you can redistribute it and/or
 modify it under the terms of the GNU Lesser General Public License as
 published by the Free Software Foundation; either version 2.1 of the
 License, or (at your option) any later version.
 .
 The text of the GNU Lesser General Public License version 2.1 is in
 ${doc}/LGPL-2.1.

License: GPL-3+ with GCC-exception-3.1 exception
 libstdc++ and libgcc are free software; you can redistribute them and/or
 modify them under the terms of the GNU General Public License as published
 by the Free Software Foundation; either version 3, or (at your option) any
 later version.
 .
 Under Section 7 of GPL version 3, you are granted additional permissions
 described in the GCC Runtime Library Exception, version 3.1, as published
 by the Free Software Foundation.
 .
 The text of the GNU General Public License version 3 is in
 ${doc}/GPL-3, the exception's in ${doc}/GCC-exception-3.1.
" @ONLY)
  set(component static_notices)
  install(FILES ${PROJECT_BINARY_DIR}/static_notices/copyright ${PROJECT_SOURCE_DIR}/cmake/licenses/GCC-exception-3.1
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${component} EXCLUDE_FROM_ALL)
  downunder_install_common_license(LGPL-2.1 ${component})
  downunder_install_common_license(GPL-3 ${component})
endfunction()

# downunder.exe is linked statically with parts of the MinGW-w64 runtime and
# of GCC's libgcc (which ones: the link map, downunder.map; the Windows test
# holds this list to it). THIRD-PARTY-NOTICES.txt in the zip names each part
# under its license, with the texts: the GPL version 3 and the GCC Runtime
# Library Exception, and the MinGW-w64 runtime's licenses as Debian records
# them for the package it came from.
function(downunder_install_windows_notices)
  downunder_library_origin(libmingwex.a mingw_package mingw_source)
  downunder_library_origin(libgcc.a gcc_package gcc_source)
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
