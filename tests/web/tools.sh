# What building the page and driving it in the three browser engines needs,
# checked alike by the browser test and the cost harness (sourced after
# tests/lib.sh).
require em++ emscripten
require npm npm
require chromium chromium
require firefox-esr
require WebKitWebDriver
require xvfb-run
require xauth
