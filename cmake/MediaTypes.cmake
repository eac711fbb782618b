# The MIME types Vorlane claims, read from the one list of them,
# packaging/media-types.txt (its head says how it reads), when the build is
# configured; a change to the list configures again.
#   VORLANE_CLAIMED_MIME_TYPES  the claimed types, in the list's order
set(VORLANE_MEDIA_TYPES_FILE ${CMAKE_SOURCE_DIR}/packaging/media-types.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORLANE_MEDIA_TYPES_FILE})

file(STRINGS ${VORLANE_MEDIA_TYPES_FILE} media_type_lines)
set(VORLANE_CLAIMED_MIME_TYPES)
foreach(line IN LISTS media_type_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z]+/[A-Za-z0-9.+-]+)[ \t]+(claim|decline)[ \t]+[a-z0-9]")
    message(FATAL_ERROR "${VORLANE_MEDIA_TYPES_FILE}: not a type, claim or decline and extensions: '${line}'")
  endif()
  if(CMAKE_MATCH_2 STREQUAL "claim")
    list(APPEND VORLANE_CLAIMED_MIME_TYPES ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT VORLANE_CLAIMED_MIME_TYPES)
  message(FATAL_ERROR "${VORLANE_MEDIA_TYPES_FILE} claims no type")
endif()
