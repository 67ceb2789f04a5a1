# Run by cpack on the packages it made: CPack takes the umask into a .deb's ar
# members and stores a zip's times as local time; strip-nondeterminism makes
# both the same on every machine, every time SOURCE_DATE_EPOCH.
if(CPACK_GENERATOR STREQUAL "External")
  return() # the source tarball, made so already (cmake/source_tarball.cmake)
endif()
set(timestamp)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(timestamp --timestamp $ENV{SOURCE_DATE_EPOCH})
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(type)
  if(package MATCHES "\\.deb$")
    set(type --normalizers=+ar --type ar) # a .deb is an ar archive
  endif()
  execute_process(COMMAND ${CPACK_DOWNUNDER_STRIP_NONDETERMINISM} ${type} ${timestamp} ${package}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
