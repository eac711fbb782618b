# Tests of a Windows build run under Wine (Debian's wine64), as CTest's
# cross-compiling emulator. Wine keeps its state in a prefix of this build
# folder, made (and its server started) by the first test, fixture "wine",
# and stopped by the last (cmake/wine.sh). No display is used, and Wine's
# own messages are off.
find_program(VORLANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VORLANE_WINE NAMES wine64 wine REQUIRED)
find_program(VORLANE_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VORLANE_WINESERVER NAMES wineserver REQUIRED)

set(VORLANE_WINE_ENV
  ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  WINE=${VORLANE_WINE} WINESERVER=${VORLANE_WINESERVER})
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLANE_WINE_ENV} ${VORLANE_WINE})

add_test(NAME wine_start COMMAND ${VORLANE_WINE_ENV} ${CMAKE_SOURCE_DIR}/cmake/wine.sh start)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME wine_stop COMMAND ${VORLANE_WINE_ENV} ${CMAKE_SOURCE_DIR}/cmake/wine.sh stop)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
