# The application's folders are layers. Each is a library that links only the
# layers below it and sees, when it compiles, only the headers of what it links:
# a layer publishes its headers as links in a folder of the build tree, never
# through the source root, so an include that climbs is not found. Before a
# layer compiles, cmake/CheckLayerIncludes.cmake reads its includes and names
# one that climbs, with its line, and one spelt so that it would reach past the
# links ("../x.h", or a header without its folder). Once it has compiled, the
# layer's objects and those of the layers below it are linked into a program
# of their own, which fails to link, naming the symbol, when the layer calls
# anything that only a layer above it defines.

set(PLINTHWAY_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PLINTHWAY_LAYERS_DIR ${PROJECT_BINARY_DIR}/layers)
# The folders an include may name first; anything else is left to the compiler.
if(NOT DEFINED PLINTHWAY_PROJECT_FOLDERS)
  set(PLINTHWAY_PROJECT_FOLDERS framework common app mainwindow jobs transfer launch resume dialogs standin tests bench harness)
endif()

# Makes `farm` a folder of links to `headers` (paths below the source root), afresh.
function(_plinthway_link_headers farm)
  file(REMOVE_RECURSE ${farm})
  file(MAKE_DIRECTORY ${farm})
  foreach(header IN LISTS ARGN)
    get_filename_component(dir ${farm}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${farm}/${header} SYMBOLIC)
  endforeach()
endfunction()

# The headers an ALLOW entry stands for: a folder's, or one header.
function(_plinthway_allowed_headers out)
  set(result)
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "\\.h$")
      list(APPEND result ${entry})
    else()
      file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${entry}/*.h)
      list(APPEND result ${found})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# plinthway_layer_rules(<rules file> LAYER <name> SOURCE_DIR <dir> STAMP <file> QT_ALLOWED <bool>
#                       FOLDERS <project folder>... FILES <file>... SEES <header>...
#                       [SEES_PRIVATELY <header>...] [OFFERS <header>...] [USES <layer>...])
# Writes what cmake/CheckLayerIncludes.cmake checks one layer against: its
# FILES, the headers it SEES, those of them only its own files see
# (SEES_PRIVATELY: not the headers it OFFERS the layers above, which they
# could not compile), all relative to SOURCE_DIR, and the FOLDERS an include
# may name first.
function(plinthway_layer_rules rules)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LAYER;SOURCE_DIR;STAMP;QT_ALLOWED"
    "FOLDERS;FILES;SEES;SEES_PRIVATELY;OFFERS;USES")
  string(CONCAT content
    "set(LAYER \"${arg_LAYER}\")\n"
    "set(LAYER_USES \"${arg_USES}\")\n"
    "set(LAYER_FILES \"${arg_FILES}\")\n"
    "set(LAYER_SEES \"${arg_SEES};${arg_SEES_PRIVATELY}\")\n"
    "set(LAYER_SEES_PRIVATELY \"${arg_SEES_PRIVATELY}\")\n"
    "set(LAYER_OFFERS \"${arg_OFFERS}\")\n"
    "set(LAYER_QT_ALLOWED ${arg_QT_ALLOWED})\n"
    "set(PROJECT_FOLDERS \"${arg_FOLDERS}\")\n"
    "set(SOURCE_DIR \"${arg_SOURCE_DIR}\")\n"
    "set(STAMP \"${arg_STAMP}\")\n")
  # Written only when it changes, so that a new configure alone checks nothing again.
  file(CONFIGURE OUTPUT ${rules} CONTENT "${content}" @ONLY)
endfunction()

# plinthway_layer_bounds(<target> FILES <file>... HEADERS <header>...
#                        [PRIVATE_HEADERS <header>...] [USES <layer>...] [ALLOW <folder or header>...])
# Gives an existing target the bounds of a layer. FILES are every source and
# header of the layer, HEADERS what it offers the layers above, PRIVATE_HEADERS
# what only its own files see, all relative to the source root. The layer sees
# HEADERS, PRIVATE_HEADERS, what each of USES sees, and ALLOW: an edge that
# still climbs, named here so that it stays in sight until it is gone.
function(plinthway_layer_bounds target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;HEADERS;PRIVATE_HEADERS;USES;ALLOW")

  set(public_farm ${PLINTHWAY_LAYERS_DIR}/${target}/public)
  set(private_farm ${PLINTHWAY_LAYERS_DIR}/${target}/private)
  _plinthway_allowed_headers(allowed ${arg_ALLOW})
  _plinthway_link_headers(${public_farm} ${arg_HEADERS})
  _plinthway_link_headers(${private_farm} ${arg_PRIVATE_HEADERS} ${allowed})
  target_include_directories(${target} PUBLIC ${public_farm} PRIVATE ${private_farm})

  set(sees ${arg_HEADERS})
  foreach(use IN LISTS arg_USES)
    get_property(defined GLOBAL PROPERTY PLINTHWAY_LAYER_SEES_${use} DEFINED)
    if(NOT defined)
      message(FATAL_ERROR "${target} uses ${use}, which is not a layer defined before it")
    endif()
    get_property(below GLOBAL PROPERTY PLINTHWAY_LAYER_SEES_${use})
    list(APPEND sees ${below})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  define_property(GLOBAL PROPERTY PLINTHWAY_LAYER_SEES_${target}
    BRIEF_DOCS "Headers the layer and the layers above it may include" FULL_DOCS "See cmake/PlinthwayLayers.cmake.")
  set_property(GLOBAL PROPERTY PLINTHWAY_LAYER_SEES_${target} ${sees})

  set(qt_allowed FALSE)
  if(target STREQUAL "framework")
    set(qt_allowed TRUE)
  endif()
  set(rules ${PLINTHWAY_LAYERS_DIR}/${target}/rules.cmake)
  set(stamp ${PLINTHWAY_LAYERS_DIR}/${target}/checked)
  plinthway_layer_rules(${rules} LAYER ${target} SOURCE_DIR ${PROJECT_SOURCE_DIR}
    FOLDERS ${PLINTHWAY_PROJECT_FOLDERS} FILES ${arg_FILES} SEES ${sees}
    SEES_PRIVATELY ${arg_PRIVATE_HEADERS} ${allowed} OFFERS ${arg_HEADERS}
    USES ${arg_USES} QT_ALLOWED ${qt_allowed} STAMP ${stamp})

  list(TRANSFORM arg_FILES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE depends)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -P ${PLINTHWAY_CMAKE_DIR}/CheckLayerIncludes.cmake
    DEPENDS ${depends} ${rules} ${PLINTHWAY_CMAKE_DIR}/CheckLayerIncludes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# plinthway_layer(<target> [FOLDERS <folder>...] [FILES <folder/Stem>...] [EXCEPT <folder/Stem>...]
#                 [USES <layer>...] [ALLOW <folder or header>...])
# An object library of the .cpp files of FOLDERS and of the stems FILES, less
# the stems EXCEPT, bounded as a layer that offers all its headers and links USES.
function(plinthway_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;FILES;EXCEPT;USES;ALLOW")
  set(files)
  foreach(dir IN LISTS arg_FOLDERS)
    file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  foreach(stem IN LISTS arg_FILES)
    file(GLOB found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${stem}.cpp ${PROJECT_SOURCE_DIR}/${stem}.h)
    if(NOT found)
      message(FATAL_ERROR "${target}: no ${stem}.cpp or ${stem}.h")
    endif()
    list(APPEND files ${found})
  endforeach()
  foreach(stem IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM files ${stem}.cpp ${stem}.h)
  endforeach()
  list(SORT files)

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/)
  set(headers ${files})
  list(FILTER headers INCLUDE REGEX "\\.h$")

  add_library(${target} OBJECT ${sources})
  target_link_libraries(${target} PUBLIC ${arg_USES})
  target_compile_options(${target} PRIVATE ${PLINTHWAY_WARNINGS})
  plinthway_layer_bounds(${target} FILES ${files} HEADERS ${headers} USES ${arg_USES} ALLOW ${arg_ALLOW})
  plinthway_layer_link_check(${target} USES ${arg_USES})
endfunction()

# plinthway_layer_link_check(<layer> [USES <layer>...])
# A program of the layer's objects and those of every object-library layer
# below it, built with the rest and never run: it links only when nothing
# that they call is left to a layer above. Of a static library (the
# framework) every member goes in, not only those something calls. What is no
# layer of ours (Qt and the other libraries) is linked as the layers' usage
# requirements have it.
function(plinthway_layer_link_check target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  get_target_property(type ${target} TYPE)
  set(objects)
  if(type STREQUAL "OBJECT_LIBRARY")
    set(objects ${target})
  endif()
  foreach(use IN LISTS arg_USES)
    get_property(below GLOBAL PROPERTY PLINTHWAY_LAYER_OBJECTS_${use})
    list(APPEND objects ${below})
  endforeach()
  list(REMOVE_DUPLICATES objects)
  define_property(GLOBAL PROPERTY PLINTHWAY_LAYER_OBJECTS_${target}
    BRIEF_DOCS "The object libraries of the layer and of those below it" FULL_DOCS "See cmake/PlinthwayLayers.cmake.")
  set_property(GLOBAL PROPERTY PLINTHWAY_LAYER_OBJECTS_${target} ${objects})

  add_executable(${target}_links ${PLINTHWAY_CMAKE_DIR}/LinkCheckMain.cpp)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  else()
    # Each object library linked directly, since only those bring their objects.
    target_link_libraries(${target}_links PRIVATE ${objects})
  endif()
  set_target_properties(${target}_links PROPERTIES
    AUTOMOC OFF AUTORCC OFF RUNTIME_OUTPUT_DIRECTORY ${PLINTHWAY_LAYERS_DIR}/${target})
endfunction()
