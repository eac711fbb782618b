# The platform halves alone (VORLANE_PLATFORM_HALVES_ONLY, the windows
# preset): every platform source that needs neither Qt nor SQLite, TagLib or
# FFmpeg, which are not at hand for Windows here, and the tests of the plain
# rules and of those sources. Cross-compiled, the tests run under Wine.
include(CTest)
if(WIN32)
  enable_language(RC)
endif()
if(CMAKE_CROSSCOMPILING AND WIN32)
  include(cmake/Wine.cmake)
endif()

add_subdirectory(index)
if(WIN32)
  add_subdirectory(runner/win32)
  # The handoff's peer-owner check: the application's one Windows source
  # without Qt (listed for the application in app/CMakeLists.txt).
  add_library(app_peerowner STATIC app/shell/peerowner_win32.cpp app/shell/peerowner.h)
  target_include_directories(app_peerowner PUBLIC ${CMAKE_SOURCE_DIR}/app/shell)
  target_link_libraries(app_peerowner PUBLIC iphlpapi advapi32 ws2_32)
  vorlane_warnings(app_peerowner)
endif()
if(BUILD_TESTING)
  add_subdirectory(tests/pure)
endif()
