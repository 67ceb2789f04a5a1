# The release's files gathered in one folder with SHA256SUMS listing them in
# sha256sum's format, so that `sha256sum -c SHA256SUMS` checks a download.
#
#   cmake "-DFILES=<file;...>" -DOUTPUT_DIR=<dir> -P checksums.cmake
cmake_minimum_required(VERSION 3.21)
set(missing)
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${file}")
    string(APPEND missing "\n  ${file}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not made yet:${missing}\nMake them first: in each preset's build "
                      "`cmake --build --preset <preset> --target package`, and in the release "
                      "build `--target package_source` as well.")
endif()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(names)
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two release files named ${name}")
  endif()
  list(APPEND names "${name}")
  file(COPY "${file}" DESTINATION "${OUTPUT_DIR}")
endforeach()
list(SORT names)
set(sums)
foreach(name IN LISTS names)
  file(SHA256 "${OUTPUT_DIR}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/SHA256SUMS" "${sums}")
message(STATUS "${OUTPUT_DIR}/SHA256SUMS:\n${sums}")
