# Makes the page emcc builds downunder.html on: web/page.html with xterm.js, its fit
# add-on and its CSS put inside, so that the page fetches nothing.
#   cmake -DPAGE=... -DXTERM=node_modules/@xterm/xterm -DFIT=node_modules/@xterm/addon-fit
#         -DOUTPUT=... -DNOTICES=... -P make_page.cmake
file(READ ${PAGE} page)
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
file(WRITE ${OUTPUT} "${page}")
