# What users install: the program, its man page and the README, packed by the
# standard `package` target: a .deb and a tarball on Linux, a zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # Unpacked anywhere and run from there.
  install(TARGETS deal RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS deal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(doc/deal.1 ${CMAKE_CURRENT_BINARY_DIR}/deal.1 @ONLY)
  file(ARCHIVE_CREATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/deal.1.gz
       PATHS ${CMAKE_CURRENT_BINARY_DIR}/deal.1 FORMAT raw COMPRESSION GZip)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/deal.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_PACKAGE_NAME deal)
set(CPACK_PACKAGE_VENDOR "The deal developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "The deal developers <deal@example.org>")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # deal_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends from the libraries the binary needs
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "deal asks for a number of cards m and a number of trials n, deals the deck
1..m by the down-under rule (deal the top card, move the next one to the
bottom, until none is left) n times, and prints the deck before the trials
and after each one. Its texts are Japanese: Shift_JIS in files and pipes,
UTF-8 on a UTF-8 terminal. Full-width digits are understood.")

include(CPack)
