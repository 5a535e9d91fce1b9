# Builds the layers' link-check fixture (tests/layers/links) afresh in BINARY_DIR:
#   cmake -DSOURCE_DIR=<source root> -DBINARY_DIR=<dir> -DGENERATOR=<generator>
#         -DCXX=<compiler> -P CheckLinkFixture.cmake
# The upper layer, which calls only down, must link; the lower one, which calls
# up, must not, and its failure must name the call.

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/layers/links -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DPLINTHWAY_SOURCE_DIR=${SOURCE_DIR}
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The fixture did not configure:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target fixture_high_links
  RESULT_VARIABLE high OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT high EQUAL 0)
  message(FATAL_ERROR "fixture_high calls only down, yet its link check did not pass:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target fixture_low_links
  RESULT_VARIABLE low OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(NOTICE "${output}")
if(low EQUAL 0)
  message(FATAL_ERROR "fixture_low calls fixture_high, yet its link check passed")
endif()
if(NOT output MATCHES "undefined reference to `climb\\(\\)'")
  message(FATAL_ERROR "fixture_low's link check failed without naming the call to climb()")
endif()
message(NOTICE "fixture_high links on its own; fixture_low does not, for its call to climb()")
