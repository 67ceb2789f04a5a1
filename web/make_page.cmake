# Makes the page emcc builds downunder.html on: web/page.html with xterm.js, its fit
# add-on and its CSS put inside, so that the page fetches nothing, and the page's
# own script: its modules (web/src/NAME.mjs) joined into one, after the card width, read
# from the program's own constant.
#   cmake -DPAGE=web/page.html -DMODULES=a,b -DROWS=console/rows.h
#         -DXTERM=node_modules/@xterm/xterm -DFIT=node_modules/@xterm/addon-fit
#         -DOUTPUT=... -DNOTICES=... -P make_page.cmake
file(READ ${PAGE} page)

# A card's cells, as the program writes them.
file(READ ${ROWS} rows)
if(NOT rows MATCHES "\n[^\n/]*constexpr std::size_t kCardWidth = ([0-9]+);")
  message(FATAL_ERROR "make_page.cmake: no \"kCardWidth = N;\" in ${ROWS}")
endif()
set(script "const kCardWidth = ${CMAKE_MATCH_1}; // console/rows.h\n")
# The modules share the one script: their imports go (each name is the
# script's own), and so does the word export.
string(REPLACE "," ";" modules "${MODULES}")
get_filename_component(sources ${PAGE} DIRECTORY)
foreach(name IN LISTS modules)
  set(module ${sources}/src/${name}.mjs)
  file(READ ${module} text)
  string(REGEX REPLACE "\nimport [^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\nexport " "\n" text "${text}")
  # Lines that are only a comment stay in the sources: a phone loads the page
  # without them (some 23 KB).
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
  if(text MATCHES "</script|\nimport |\nexport ")
    message(FATAL_ERROR "make_page.cmake: ${module} holds what one script cannot: </script, or an import or export left")
  endif()
  string(APPEND script "${text}")
endforeach()
file(READ ${XTERM}/css/xterm.css css)
file(READ ${XTERM}/lib/xterm.js js)
file(READ ${FIT}/lib/addon-fit.js fit)
string(APPEND js "\n${fit}")
# Each bundle ends in a comment naming its source map, which is not shipped.
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" js "${js}")
# xterm.js's and its fit add-on's MIT notices travel with them: in the page,
# at the head of its stylesheet, and in the zip as THIRD-PARTY-NOTICES.txt.
file(READ ${XTERM}/LICENSE xterm_license)
file(READ ${FIT}/LICENSE fit_license)
set(notices "downunder.html holds xterm.js and its fit add-on (@xterm/xterm and @xterm/addon-fit,
from npm), each under the MIT License:

xterm.js:

${xterm_license}
xterm.js's fit add-on:

${fit_license}")
if(RUNTIME_NOTICES) # emscripten's runtime and C library (cmake/notices.cmake)
  file(READ ${RUNTIME_NOTICES} runtime)
  string(REPLACE "*/" "* /" runtime "${runtime}") # it goes into a CSS comment
  string(APPEND notices "\n${runtime}")
endif()
file(WRITE ${NOTICES} "${notices}")
string(PREPEND css "/*\n${notices}*/\n")
string(REPLACE "/*XTERM_CSS*/" "${css}" page "${page}")
string(REPLACE "/*XTERM_JS*/" "${js}" page "${page}")
string(REPLACE "/*PAGE_JS*/" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
