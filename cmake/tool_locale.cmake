# Included by the scripts that run the packaging tools (cpack_project.cmake,
# source_tarball.cmake). What those tools say is read back, and how they sort
# ends up in the archives: both must be their untranslated words, whatever the
# builder's language, so that the packages do not depend on it. Only the
# character set stays UTF-8: the archivers name each file through it, and in
# the C locale they cannot name a folder such as ~/ダウンロード.
foreach(category LC_ALL LANGUAGE LC_COLLATE LC_MONETARY LC_NUMERIC LC_TIME LC_MESSAGES
                 LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION)
  unset(ENV{${category}})
endforeach()
set(ENV{LANG} C)
set(ENV{LC_CTYPE} C.UTF-8)
