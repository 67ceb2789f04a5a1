# Makes the page emcc builds downunder.html on: web/page.html with xterm.js, its fit
# add-on and its CSS put inside, so that the page fetches nothing.
#   cmake -DPAGE=... -DXTERM=node_modules/@xterm/xterm -DFIT=node_modules/@xterm/addon-fit
#         -DOUTPUT=... -P make_page.cmake
file(READ ${PAGE} page)
file(READ ${XTERM}/css/xterm.css css)
file(READ ${XTERM}/lib/xterm.js js)
file(READ ${FIT}/lib/addon-fit.js fit)
string(APPEND js "\n${fit}")
# Each bundle ends in a comment naming its source map, which is not shipped.
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" js "${js}")
string(REPLACE "/*XTERM_CSS*/" "${css}" page "${page}")
string(REPLACE "/*XTERM_JS*/" "${js}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
