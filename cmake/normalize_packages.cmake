# Run by cpack on the packages it made, which follow the disk they were made
# on: CPack packs files in the order the directory gives them (tmpfs and ext4
# give two orders) and sums a .deb's Installed-Size from the staging tree,
# directories at their size on that disk (127 on tmpfs, 170 on ext4). So the
# .deb is made again by dpkg-deb, which packs in name order, with
# Installed-Size counted as dpkg-gencontrol counts it, from the files; the
# tarball is packed again in name order. Then strip-nondeterminism takes out
# what CPack takes from the umask (a .deb's ar members) and the time zone (a
# zip's times) and puts a zip's entries in name order. Every time is
# SOURCE_DATE_EPOCH (cmake/cpack_project.cmake set it).
if(CPACK_GENERATOR STREQUAL "External")
  return() # the source tarball, made so already (cmake/source_tarball.cmake)
endif()
set(epoch $ENV{SOURCE_DATE_EPOCH})

# dpkg-gencontrol's Installed-Size of the files under ROOT: each regular file
# and symbolic link in KiB, rounded up, and 1 for each directory, ROOT's own too.
function(downunder_installed_size out root)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  set(kib 1)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      file(READ_SYMLINK "${entry}" target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
      continue()
    else()
      file(SIZE "${entry}" bytes)
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()
  set(${out} ${kib} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(work "${package}.work")
  file(REMOVE_RECURSE "${work}")
  if(package MATCHES "\\.deb$")
    find_program(dpkg_deb dpkg-deb REQUIRED)
    execute_process(COMMAND ${dpkg_deb} --raw-extract "${package}" "${work}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME "${work}/DEBIAN" "${work}.control") # counted apart from the files
    downunder_installed_size(size "${work}")
    file(RENAME "${work}.control" "${work}/DEBIAN")
    file(READ "${work}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
    file(WRITE "${work}/DEBIAN/control" "${control}")
    execute_process(COMMAND touch -d @${epoch} "${work}" "${work}/DEBIAN" "${work}/DEBIAN/control"
                    COMMAND_ERROR_IS_FATAL ANY) # what the steps above touched
    file(REMOVE "${package}")
    # gzip as CPack has it; times no later than SOURCE_DATE_EPOCH, which dpkg-deb reads.
    execute_process(COMMAND ${dpkg_deb} --root-owner-group -Zgzip -z9 --build "${work}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  elseif(package MATCHES "\\.tar\\.gz$")
    find_program(tar_program NAMES gtar tar REQUIRED)
    find_program(gzip_program gzip REQUIRED)
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND ${tar_program} -x -p -f "${package}" -C "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE "${work}" "${work}/*")
    # The top folder, which CPack's tarball does not list, is made here under
    # the umask: modes as the staging tree's, read by all, written by the owner.
    execute_process(COMMAND ${tar_program} -c -f - --format=gnu --sort=name --mtime=@${epoch}
                            --owner=0 --group=0 --numeric-owner --mode=u+rw,go=u-w
                            -C "${work}" ${top}
                    COMMAND ${gzip_program} -9 -n
                    OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${work}")
  if(CPACK_DOWNUNDER_STRIP_NONDETERMINISM)
    set(type)
    if(package MATCHES "\\.deb$")
      set(type --normalizers=+ar --type ar) # a .deb is an ar archive
    endif()
    execute_process(COMMAND ${CPACK_DOWNUNDER_STRIP_NONDETERMINISM} ${type} --timestamp ${epoch}
                            ${package}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
