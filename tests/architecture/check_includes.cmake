# Checks every #include "..." under a source folder against the layer table
# (layers.txt beside this script) and fails on each include the table does
# not allow.
#
#   cmake -DSOURCE_DIR=/path/to/src [-DLAYERS=/path/to/layers.txt] -P check_includes.cmake
#
# Each violation is one line, FILE:LINE: FOLDER may not include HEADER
# (allowed: ...). Two layers that include each other fail too, unless the
# table marks one of the two edges `up`: the few that run back up a layer,
# each said why. A quoted include is one of ours: one that resolves to no
# file under the source folder (a test's helper, say, found through a test
# target's include path) is refused too, as what ships is under the source
# folder; others' headers are written with angle brackets.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR [-DLAYERS=FILE] -P check_includes.cmake")
endif()
if(NOT DEFINED LAYERS)
  set(LAYERS "${CMAKE_CURRENT_LIST_DIR}/layers.txt")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
get_filename_component(layers_name "${LAYERS}" NAME)

# The lines of a file, numbered by position (element 0 is line 1). Semicolons,
# brackets and backslashes would split or join CMake list elements, so they
# become blanks: neither an include path nor a table entry needs them.
function(read_lines path out)
  file(READ "${path}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# --- the table

set(layers "")
set(generated "")
set(section allowed)
read_lines("${LAYERS}" table)
set(number 0)
foreach(line IN LISTS table)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line STREQUAL "known today:")
    set(section known)
  elseif(line MATCHES "^layer +([^ ]+)")
    list(APPEND layers "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^generated +([^ ]+) +[^ ]")
    # Made by the build from a file of src/; it belongs to the layer its
    # path names, as if it stood there.
    list(APPEND generated "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(up +)?([^ ]+) +-> +([^ ]+)(.*)$")
    set(up "${CMAKE_MATCH_1}")
    set(from "${CMAKE_MATCH_2}")
    set(to "${CMAKE_MATCH_3}")
    string(STRIP "${CMAKE_MATCH_4}" why)
    if(NOT up STREQUAL "")
      list(APPEND up_${from} "${to}")
    endif()
    if(NOT from IN_LIST layers)
      message(FATAL_ERROR "${LAYERS}:${number}: ${from} is not a layer")
    endif()
    if(section STREQUAL "allowed" AND why STREQUAL "")
      message(FATAL_ERROR "${LAYERS}:${number}: the edge ${from} -> ${to} needs a why")
    endif()
    list(APPEND ${section}_${from} "${to}")
    if(section STREQUAL "known")
      list(APPEND known_edges "${from} -> ${to}")
    endif()
  else()
    message(FATAL_ERROR "${LAYERS}:${number}: cannot read this line: ${line}")
  endif()
endforeach()

# The longest layer that is the path itself or a folder above it; empty when
# none is.
function(layer_of path out)
  set(best "")
  string(LENGTH "${best}" best_length)
  foreach(layer IN LISTS layers)
    string(FIND "${path}/" "${layer}/" at)
    string(LENGTH "${layer}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${layer}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# --- the includes

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(violations 0)
set(used_known "")
foreach(source IN LISTS sources)
  read_lines("${SOURCE_DIR}/${source}" lines)
  get_filename_component(source_folder "${SOURCE_DIR}/${source}" DIRECTORY)
  layer_of("${source}" from)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(written "${CMAKE_MATCH_1}")
    # Where the compiler finds it: beside the including file, then from the
    # source folder (the one include path our targets share).
    set(header "")
    if(EXISTS "${source_folder}/${written}")
      get_filename_component(header "${source_folder}/${written}" ABSOLUTE)
    elseif(EXISTS "${SOURCE_DIR}/${written}")
      get_filename_component(header "${SOURCE_DIR}/${written}" ABSOLUTE)
    endif()
    if(NOT header STREQUAL "")
      file(RELATIVE_PATH header "${SOURCE_DIR}" "${header}")
    elseif(written IN_LIST generated)
      set(header "${written}")
    endif()
    set(where "${SOURCE_DIR}/${source}:${number}:")
    if(from STREQUAL "")
      message(NOTICE "${where} ${source} is in no layer of ${layers_name}")
      math(EXPR violations "${violations} + 1")
      continue()
    endif()
    # Beside the file up and out of the source folder, or nowhere in it.
    if(header STREQUAL "" OR header MATCHES "^\\.\\./")
      message(NOTICE "${where} ${from} may not include ${written} (it is no file under ${SOURCE_DIR})")
      math(EXPR violations "${violations} + 1")
      continue()
    endif()
    layer_of("${header}" to)
    if(to STREQUAL from)
      continue()
    endif()
    if(to IN_LIST allowed_${from} OR header IN_LIST allowed_${from})
      # Which layers include which: two that include each other need an
      # edge marked up between them.
      list(APPEND used_edges "${from}>${to}")
      if(NOT DEFINED first_${from}__${to})
        set(first_${from}__${to} "${where}")
      endif()
      if(to IN_LIST up_${from} OR header IN_LIST up_${from})
        list(APPEND up_edges "${from}>${to}")
      endif()
      continue()
    endif()
    if(to IN_LIST known_${from})
      list(APPEND used_known "${from} -> ${to}")
      continue()
    elseif(header IN_LIST known_${from})
      list(APPEND used_known "${from} -> ${header}")
      continue()
    endif()
    if(to STREQUAL "")
      message(NOTICE "${where} ${from} may not include ${written} (it is in no layer of ${layers_name})")
    else()
      set(allowed ${from} ${allowed_${from}})
      list(JOIN allowed ", " allowed)
      message(NOTICE "${where} ${from} may not include ${written} (allowed: ${allowed})")
    endif()
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

# An edge back up a layer is one the table owns to, never one that grew.
list(REMOVE_DUPLICATES used_edges)
foreach(edge IN LISTS used_edges)
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  # Each pair once, from the side that sorts first.
  if(NOT "${to}>${from}" IN_LIST used_edges OR from STRGREATER to)
    continue()
  endif()
  if("${from}>${to}" IN_LIST up_edges OR "${to}>${from}" IN_LIST up_edges)
    continue()
  endif()
  message(NOTICE "${first_${to}__${from}} ${from} and ${to} include each other (first at ${first_${from}__${to}}); "
    "mark the edge that runs back up a layer `up` in ${layers_name} and say why, or remove it")
  math(EXPR violations "${violations} + 1")
endforeach()

# A mended include leaves its entry behind; say so, but do not fail the
# change that mended it.
foreach(edge IN LISTS known_edges)
  if(NOT edge IN_LIST used_known)
    message(NOTICE "note: the known edge ${edge} is no longer needed: remove it from ${layers_name}")
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) cross the layers of ${layers_name}")
endif()
message(STATUS "includes follow ${layers_name}")
