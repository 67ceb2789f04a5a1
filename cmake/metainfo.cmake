# AppStream's metainfo (doc/downunder.metainfo.xml), with the releases that
# CHANGELOG records, newest first, each dated as its entry, and what
# DOWNUNDER_HOMEPAGE says: the homepage, and the id in reverse-DNS form made
# from it (https://alice.example.net/downunder: net.example.alice.downunder).
# Unset, the homepage is https://unset.invalid/ (AppStream 1.0 wants one) and
# the id invalid.unset.downunder: in .invalid, which names no place.
#
# Included by cmake/packages.cmake: downunder_install_metainfo() installs it
# in <datadir>/metainfo/<id>.metainfo.xml, component metainfo.
function(downunder_install_metainfo)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG lines REGEX "^([a-z0-9.+-]+ \\(| -- )")
  set(releases)
  set(version)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
      set(version ${CMAKE_MATCH_1})
    elseif(version AND line MATCHES ">  [A-Za-z]+, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(day ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_3})
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
      string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\"/>\n")
      set(version)
    endif()
  endforeach()
  string(STRIP "${releases}" releases)
  set(DOWNUNDER_RELEASES "${releases}")

  set(DOWNUNDER_METAINFO_ID invalid.unset.downunder)
  set(DOWNUNDER_DEVELOPER_ID)
  set(DOWNUNDER_HOMEPAGE_URL "  <url type=\"homepage\">https://unset.invalid/</url>\n")
  if(DOWNUNDER_HOMEPAGE)
    if(NOT DOWNUNDER_HOMEPAGE MATCHES "^https?://([^/:?#]+)(:[0-9]+)?([^?#]*)")
      message(FATAL_ERROR "DOWNUNDER_HOMEPAGE is no web address: ${DOWNUNDER_HOMEPAGE}")
    endif()
    string(TOLOWER "${CMAKE_MATCH_1}" host)
    string(REGEX MATCHALL "[^/]+" path "${CMAKE_MATCH_3}")
    string(REPLACE "." ";" labels "${host}")
    list(REVERSE labels)
    list(REMOVE_ITEM labels www)
    list(APPEND labels ${path})
    # The developer: the site, and the path to the program's own page
    # (https://github.com/alice/downunder: com.github.alice).
    set(developer ${labels})
    if(path)
      list(POP_BACK developer)
    endif()
    list(TRANSFORM developer TOLOWER)
    list(TRANSFORM labels TOLOWER)
    list(TRANSFORM labels REPLACE "[^a-z0-9_]" "_") # AppStream wants no hyphen
    list(TRANSFORM developer REPLACE "[^a-z0-9_]" "_")
    list(GET labels -1 last)
    if(NOT last STREQUAL "downunder")
      list(APPEND labels downunder)
    endif()
    list(JOIN labels . DOWNUNDER_METAINFO_ID)
    list(JOIN developer . developer)
    set(DOWNUNDER_DEVELOPER_ID " id=\"${developer}\"")
    set(DOWNUNDER_HOMEPAGE_URL "  <url type=\"homepage\">${DOWNUNDER_HOMEPAGE}</url>\n")
  endif()
  set(metainfo ${PROJECT_BINARY_DIR}/${DOWNUNDER_METAINFO_ID}.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/doc/downunder.metainfo.xml ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT metainfo)
endfunction()
