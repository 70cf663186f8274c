# Runs the include checker on small source trees, one include each, against
# the real layer table, so that a checker that stops seeing includes (and
# then passes everything) fails here.
#
#   cmake -DWORK=DIR -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED WORK)
  message(FATAL_ERROR "usage: cmake -DWORK=DIR -P check_includes_test.cmake")
endif()
set(checker "${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake")
set(failures 0)

# One case: FILE (under src/) includes INCLUDE on its third line, after a
# line holding the characters that CMake lists treat specially. EXPECT is
# `pass` or a piece of the one violation line the checker must print. The
# included header is made under src/, or relative to the including file when
# the case ends with BESIDE, or nowhere when it ends with ABSENT.
function(check_case name file include expect)
  set(root "${WORK}/${name}/src")
  file(REMOVE_RECURSE "${WORK}/${name}")
  get_filename_component(file_folder "${root}/${file}" DIRECTORY)
  file(WRITE "${root}/${file}" "// a[0]; \"x\\y\" [ unbalanced\n\n#include \"${include}\"\n")
  if("${ARGN}" STREQUAL "BESIDE")
    get_filename_component(header "${include}" ABSOLUTE BASE_DIR "${file_folder}")
    file(WRITE "${header}" "#pragma once\n")
  elseif(NOT "${ARGN}" STREQUAL "ABSENT")
    file(WRITE "${root}/${include}" "#pragma once\n")
  endif()

  set(table "")
  if(DEFINED case_layers)
    set(table "-DLAYERS=${case_layers}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} ${table} -P "${checker}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(ok TRUE)
  if(expect STREQUAL "pass")
    if(NOT result EQUAL 0 OR output MATCHES "may not include|in no layer")
      set(ok FALSE)
    endif()
  else()
    string(FIND "${output}" "${expect}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      set(ok FALSE)
    endif()
  endif()
  if(NOT ok)
    message(NOTICE "case ${name}: expected ${expect}, the checker exited ${result} with:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# The real table with a known entry of its own, so that the tolerance of
# known entries is checked whatever the real known list holds. Cases run
# against it while case_layers names it.
file(READ "${CMAKE_CURRENT_LIST_DIR}/layers.txt" real_table)
set(known_table "${WORK}/layers_with_known.txt")
file(WRITE "${known_table}" "${real_table}\nknown today:\nhost/services -> host/runtime/scene.h\n")

#          name                 file                  include                      expect
check_case(own_folder           catalog/a.cpp         "catalog/b.h"                pass)
check_case(listed_edge          catalog/a.cpp         "skins/save_skin.h"          pass)
check_case(logic_into_host      catalog/a.cpp         "host/host.h"                "/catalog/a.cpp:3: catalog may not include host/host.h (allowed:")
check_case(logic_into_front     social/a.cpp          "front/window.h"             "/social/a.cpp:3: social may not include front/window.h")
check_case(platform_uses_none   platform/a.h          "app/controller.h"           "/platform/a.h:3: platform may not include app/controller.h (allowed: platform)")
check_case(edge_to_one_header   skins/a.cpp           "app/controller.h"           pass)
check_case(beside_that_header   skins/a.cpp           "app/splash.h"               "skins may not include app/splash.h")
check_case(rooms_apart          host/runtime/a.cpp    "host/services/opener.h"     "host/runtime may not include host/services/opener.h")
check_case(services_apart       host/services/a.h     "host/runtime/scene.h"       "host/services may not include host/runtime/scene.h")
set(case_layers "${known_table}")
check_case(known_header         host/services/a.h     "host/runtime/scene.h"       pass)
check_case(beside_known_header  host/services/a.h     "host/runtime/scheduler.h"   "host/services may not include host/runtime/scheduler.h")
unset(case_layers)
check_case(host_whole           host/host.h           "host/services/settings.h"   pass)
check_case(common_below_rooms   host/runtime/a.cpp    "host/common/colour.h"       pass)
check_case(common_below_both    host/services/a.h     "host/common/clock.h"        pass)
check_case(common_above_nothing host/common/a.h       "host/runtime/scene.h"       "host/common may not include host/runtime/scene.h")
check_case(front_subfolder      front/desktop/a.cpp   "host/host.h"                pass)
check_case(cli_registration     cli/a.cpp             "catalog/types.h"            pass)
check_case(cli_past_entry       cli/a.cpp             "social/share.h"             "cli may not include social/share.h")
check_case(main_picks_verb      main.cpp              "host/host.h"                "/main.cpp:3: main.cpp may not include host/host.h")
check_case(relative_path        catalog/a.cpp         "../host/host.h"             "catalog may not include ../host/host.h" BESIDE)
check_case(beside_the_file      catalog/a.cpp         "b.h"                        pass BESIDE)
check_case(not_ours             catalog/a.cpp         "stb_image.h"                pass ABSENT)
check_case(header_in_no_layer   catalog/a.cpp         "stb_image.h"                "catalog may not include stb_image.h (it is in no layer")
check_case(file_in_no_layer     tools/a.cpp           "platform/log.h"             "/tools/a.cpp:3: tools/a.cpp is in no layer")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the include checker failed")
endif()
