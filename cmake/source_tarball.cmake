# The source tarball, <name>.tar.gz unpacking into <name>/: in a git
# checkout (a clone's .git folder, a worktree's .git file) exactly the files of
# its commit, whatever else lies in the folder; without git (an unpacked
# source tarball) the folder's files but the build folders. Every entry
# carries one time (cmake/source_date_epoch.cmake), owner 0 and the modes git
# knows (644, 755), in byte order of its name, and gzip stores no name and no
# time: two clones of one commit, and the tarball unpacked, give these bytes.
#
#   cmake -DSOURCE_DIR=<dir> -DNAME=<name> -DOUTPUT=<file.tar.gz> -P source_tarball.cmake
#
# or run by cpack (package_source, CPack's External generator), which then
# copies it into the build folder. Needs GNU tar and gzip (and git in a checkout).
if(CPACK_GENERATOR STREQUAL "External")
  set(SOURCE_DIR "${CPACK_DOWNUNDER_SOURCE_DIR}")
  set(NAME "${CPACK_PACKAGE_FILE_NAME}")
  set(OUTPUT "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.tar.gz")
  set(CPACK_EXTERNAL_BUILT_PACKAGES "${OUTPUT}")
endif()
foreach(variable SOURCE_DIR NAME OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "source_tarball.cmake: ${variable} is not set")
  endif()
endforeach()
# Sorting and the tools' words must not follow the builder's language.
include("${CMAKE_CURRENT_LIST_DIR}/tool_locale.cmake")

include("${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake")
downunder_source_date_epoch(epoch "${SOURCE_DIR}")
find_program(tar_program NAMES gtar tar REQUIRED)
find_program(gzip_program gzip REQUIRED)
find_program(git_program git)

get_filename_component(output "${OUTPUT}" ABSOLUTE)
set(work "${output}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/${NAME}")

if(EXISTS "${SOURCE_DIR}/.git" AND git_program)
  # The commit as git stores it: nothing untracked, nothing changed but not
  # committed.
  execute_process(COMMAND "${git_program}" -C "${SOURCE_DIR}" archive --format=tar HEAD
                  COMMAND "${tar_program}" -x -f - --warning=no-timestamp -C "${work}/${NAME}"
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  if(EXISTS "${SOURCE_DIR}/.git")
    message(WARNING "git is not installed: the source tarball packs the folder, "
                    "not its commit (Debian: git)")
  endif()
  # What the source tarball held: everything but what builds and editors add.
  execute_process(COMMAND "${tar_program}" -c -f - --exclude=./.git --exclude=./build
                          --exclude=./build-* --exclude=node_modules --exclude=*~
                          --exclude=*.swp -C "${SOURCE_DIR}" .
                  COMMAND "${tar_program}" -x -f - --warning=no-timestamp -C "${work}/${NAME}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

# Files go in as git has them: read by all, written by the owner, executable
# by all where the owner may run them.
execute_process(COMMAND "${tar_program}" -c -f - --format=gnu --sort=name --mtime=@${epoch}
                        --owner=0 --group=0 --numeric-owner --mode=u+rw,go=u-w
                        -C "${work}" "${NAME}"
                COMMAND "${gzip_program}" -9 -n
                OUTPUT_FILE "${output}.part"
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${output}.part" "${output}")
file(REMOVE_RECURSE "${work}")
