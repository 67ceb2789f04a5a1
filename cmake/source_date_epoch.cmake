# The time every package and the source tarball carry, as dpkg chooses it:
# SOURCE_DATE_EPOCH if set, else the date of the CHANGELOG's newest entry
# (as debian/changelog's). Never the last commit's: a git checkout and the
# source tarball made from it, which has no .git, must give the same packages.
#
# Included: downunder_source_date_epoch(<variable> <source dir>).
# Run: cmake -DSOURCE_DIR=<dir> -P source_date_epoch.cmake prints the time.

# Seconds since 1970 of a changelog date, "Tue, 15 Dec 2026 12:00:00 +0000".
function(downunder_changelog_epoch out date)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT date MATCHES "^[A-Za-z]+, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "Not a changelog date: ${date}")
  endif()
  set(month_name ${CMAKE_MATCH_2})
  set(year ${CMAKE_MATCH_3})
  set(zone_sign ${CMAKE_MATCH_7})
  # Two-digit fields without a leading zero, which math() would read as octal;
  # every regular expression below overwrites the matches, so they are kept.
  set(fields ${CMAKE_MATCH_1} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} ${CMAKE_MATCH_8}
             ${CMAKE_MATCH_9})
  list(TRANSFORM fields REPLACE "^0([0-9])$" "\\1")
  list(GET fields 0 day)
  list(GET fields 1 hour)
  list(GET fields 2 minute)
  list(GET fields 3 second)
  list(GET fields 4 zone_hours)
  list(GET fields 5 zone_minutes)
  list(FIND months ${month_name} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "No such month in ${date}")
  endif()
  math(EXPR month "${month} + 1")
  # Days since 1970-01-01 in the proleptic Gregorian calendar, counting the
  # year from March so that a leap day falls at its end (years from 1 on).
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # The date is local time at the zone's offset east of Greenwich.
  math(EXPR offset "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(zone_sign STREQUAL "-")
    math(EXPR offset "-${offset}")
  endif()
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - (${offset})")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

function(downunder_source_date_epoch out source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  # The trailer line of the newest entry: " -- Name <address>  Date".
  file(STRINGS "${source_dir}/CHANGELOG" trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  downunder_changelog_epoch(epoch "${date}")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  downunder_source_date_epoch(epoch "${SOURCE_DIR}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${epoch}") # on standard output
endif()
