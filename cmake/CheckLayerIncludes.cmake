# Checks the includes of one layer (cmake/PlinthwayLayers.cmake):
#   cmake -DRULES=<layer>/rules.cmake -P CheckLayerIncludes.cmake
# The rules name the layer's files and every header it sees. An include that
# names a project folder must be one of those headers; a quoted include must
# name its folder and must not step out of it with "..", since either would be
# found beside the including file, past the layer's links; a header the layer
# offers those above includes none that only its own files see; outside the
# framework, no Qt header is included, the framework being the road to Qt.
# On success the stamp is written; otherwise every offending line is listed.

cmake_minimum_required(VERSION 3.25)
include(${RULES})
set(links "it links: ${LAYER_USES}")
if(NOT LAYER_USES)
  set(links "it links no layer")
endif()

set(offences)
foreach(file IN LISTS LAYER_FILES)
  file(READ ${SOURCE_DIR}/${file} text)
  # One element per line, with the characters that CMake lists treat specially
  # made harmless first (only the line numbers and the include lines matter).
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
    endif()
    set(header "${CMAKE_MATCH_2}")
    set(where "${file}:${number}: error: includes \"${header}\"")
    if(header MATCHES "(^|/)\\.\\.?(/|$)")
      list(APPEND offences "${where}: name the header from the source root, without \".\" or \"..\"")
    elseif(header MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST PROJECT_FOLDERS)
      if(NOT header IN_LIST LAYER_SEES)
        list(APPEND offences "${where}, which ${LAYER} does not see (${links})")
      elseif(header IN_LIST LAYER_SEES_PRIVATELY AND file IN_LIST LAYER_OFFERS)
        list(APPEND offences "${where}, which only the files of ${LAYER} see, not the layers above")
      endif()
    elseif(quoted AND NOT header MATCHES "/")
      list(APPEND offences "${where}: name its folder, as \"folder/${header}\"")
    elseif(NOT quoted AND NOT LAYER_QT_ALLOWED AND header MATCHES "^Q")
      list(APPEND offences "${where}: only the framework includes Qt")
    endif()
  endforeach()
endforeach()

if(offences)
  # One line each, as a compiler reports, so that editors can jump to them.
  foreach(offence IN LISTS offences)
    message(NOTICE "${SOURCE_DIR}/${offence}")
  endforeach()
  list(LENGTH offences count)
  message(FATAL_ERROR "${LAYER}: ${count} include(s) cross the layers' bounds (cmake/PlinthwayLayers.cmake)")
endif()
file(WRITE ${STAMP} "")
