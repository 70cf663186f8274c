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
# the case ends with BESIDE, or nowhere when it ends with ABSENT or ANGLED
# (written in angle brackets, as others' headers are).
function(check_case name file include expect)
  set(root "${WORK}/${name}/src")
  file(REMOVE_RECURSE "${WORK}/${name}")
  get_filename_component(file_folder "${root}/${file}" DIRECTORY)
  set(written "\"${include}\"")
  if("${ARGN}" STREQUAL "ANGLED")
    set(written "<${include}>")
  endif()
  file(WRITE "${root}/${file}" "// a[0]; \"x\\y\" [ unbalanced\n\n#include ${written}\n")
  if("${ARGN}" STREQUAL "BESIDE")
    get_filename_component(header "${include}" ABSOLUTE BASE_DIR "${file_folder}")
    file(WRITE "${header}" "#pragma once\n")
  elseif(NOT "${ARGN}" MATCHES "^(ABSENT|ANGLED)$")
    file(WRITE "${root}/${include}" "#pragma once\n")
  endif()

  set(table "")
  if(DEFINED case_layers)
    set(table "-DLAYERS=${case_layers}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} ${table} -P "${checker}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect_outcome(${name} "${expect}" "${result}" "${output}")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# EXPECT is `pass` (exit 0 and no finding printed) or a piece of the one
# finding the run must print, failing.
function(expect_outcome name expect result output)
  set(ok TRUE)
  if(expect STREQUAL "pass")
    if(NOT result EQUAL 0 OR output MATCHES "may not include|in no layer|the shipped target")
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
check_case(registration         app_types/a.cpp       "catalog/types.h"            pass)
check_case(cli_past_registry    cli/a.cpp             "catalog/types.h"            "cli may not include catalog/types.h")
check_case(registry_past_entry  app_types/a.cpp       "social/share.h"             "app_types may not include social/share.h")
check_case(main_picks_verb      main.cpp              "host/host.h"                "/main.cpp:3: main.cpp may not include host/host.h")
check_case(relative_path        catalog/a.cpp         "../host/host.h"             "catalog may not include ../host/host.h" BESIDE)
check_case(beside_the_file      catalog/a.cpp         "b.h"                        pass BESIDE)
check_case(not_ours             catalog/a.cpp         "stb_image.h"                pass ANGLED)
# A header the build makes (listed as generated in the table) is placed by
# its path, though no such file is under src/.
check_case(generated_header     page/a.cpp            "host/services/web/page_codes.h" pass ABSENT)
check_case(generated_kept_out   catalog/a.cpp         "host/services/web/page_codes.h" "catalog may not include host/services/web/page_codes.h (allowed:" ABSENT)
check_case(quoted_not_ours      catalog/a.cpp         "stb_image.h"                "catalog may not include stb_image.h (it is no file under" ABSENT)
check_case(up_and_out           catalog/a.cpp         "../../tests/support/test_host.h" "catalog may not include ../../tests/support/test_host.h (it is no file under" BESIDE)
check_case(header_in_no_layer   catalog/a.cpp         "stb_image.h"                "catalog may not include stb_image.h (it is in no layer")
check_case(file_in_no_layer     tools/a.cpp           "platform/log.h"             "/tools/a.cpp:3: tools/a.cpp is in no layer")

# The real tree, copied with the tests' helpers beside it: it passes as it
# is, and fails once a logic file includes a test's helper, which a test
# target's include path would find.
set(copy "${WORK}/real_tree")
file(REMOVE_RECURSE "${copy}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/../../src" DESTINATION "${copy}")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/../support" DESTINATION "${copy}/tests")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy}/src -P "${checker}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect_outcome(real_tree pass "${result}" "${output}")
# Two layers that include each other: the real tree passes because the
# table marks catalog -> skins as running back up; unmarked, it fails. And an
# edge that grows a new way back up (the host reaching the view above it)
# fails although the table lists it, since nothing marks it up.
string(REPLACE "\nup catalog -> skins" "\ncatalog -> skins" unmarked_table "${real_table}")
if(unmarked_table STREQUAL real_table)
  message(NOTICE "case mutual_unmarked: layers.txt no longer marks catalog -> skins up")
  math(EXPR failures "${failures} + 1")
endif()
file(WRITE "${WORK}/layers_unmarked.txt" "${unmarked_table}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy}/src -DLAYERS=${WORK}/layers_unmarked.txt -P "${checker}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect_outcome(mutual_unmarked "catalog and skins include each other" "${result}" "${output}")
string(REPLACE "\nknown today:" "\nhost -> view  a case of the checker's test\nknown today:" host_to_view "${real_table}")
file(WRITE "${WORK}/layers_host_to_view.txt" "${host_to_view}")
file(READ "${copy}/src/host/host.cpp" host_text)
file(WRITE "${copy}/src/host/host.cpp" "#include \"view/layout.h\"\n${host_text}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy}/src -DLAYERS=${WORK}/layers_host_to_view.txt -P "${checker}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect_outcome(new_edge_back_up "host and view include each other" "${result}" "${output}")
file(WRITE "${copy}/src/host/host.cpp" "${host_text}")
set(select_mod "${copy}/src/catalog/select_mod.cpp")
file(READ "${select_mod}" text)
string(REPLACE "#include \"catalog/select_mod.h\"\n" "#include \"catalog/select_mod.h\"\n#include \"support/test_host.h\"\n" changed "${text}")
if(changed STREQUAL text)
  message(NOTICE "case real_tree_with_test_header: catalog/select_mod.cpp no longer includes catalog/select_mod.h")
  math(EXPR failures "${failures} + 1")
endif()
file(WRITE "${select_mod}" "${changed}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy}/src -P "${checker}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
expect_outcome(real_tree_with_test_header "/catalog/select_mod.cpp:2: catalog may not include support/test_host.h (it is no file under"
  "${result}" "${output}")

# Shipped targets (check_shipped.cmake): a small project whose program
# `prog` ships, configured with the targets of TARGETS (CMake text, paths
# from the project's folder, which holds src/a.cpp and tests/helper.cpp).
function(check_shipped_case name targets expect)
  set(project "${WORK}/${name}")
  file(REMOVE_RECURSE "${project}")
  file(WRITE "${project}/src/a.cpp" "int main() { return 0; }\n")
  file(WRITE "${project}/tests/helper.cpp" "int helper() { return 0; }\n")
  file(WRITE "${project}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.25)\nproject(${name} LANGUAGES CXX)\n"
    "include(${CMAKE_CURRENT_LIST_DIR}/check_shipped.cmake)\n${targets}\n"
    "addon_check_shipped(TESTS_DIR \${CMAKE_SOURCE_DIR}/tests TARGETS prog)\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${project}/build"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect_outcome(${name} "${expect}" "${result}" "${output}")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check_shipped_case(shipped_from_src [[
add_library(logic STATIC src/a.cpp)
add_executable(prog src/a.cpp)
target_link_libraries(prog PRIVATE logic)
add_library(helpers STATIC tests/helper.cpp)
target_include_directories(helpers PUBLIC tests)
add_executable(prog_tests src/a.cpp)
target_link_libraries(prog_tests PRIVATE logic helpers)]] pass)
check_shipped_case(shipped_test_source [[
add_library(helpers STATIC tests/helper.cpp)
add_library(logic STATIC src/a.cpp)
target_link_libraries(logic PUBLIC helpers)
add_executable(prog src/a.cpp)
target_link_libraries(prog PRIVATE logic)]] "the shipped target prog builds tests/helper.cpp through helpers")
check_shipped_case(shipped_test_objects [[
add_library(objects OBJECT src/a.cpp tests/helper.cpp)
add_executable(prog $<TARGET_OBJECTS:objects>)]] "the shipped target prog builds tests/helper.cpp through objects")
check_shipped_case(shipped_test_headers [[
add_library(logic STATIC src/a.cpp)
target_include_directories(logic PUBLIC tests)
add_executable(prog src/a.cpp)
target_link_libraries(prog PRIVATE logic)]] "the shipped target prog reads headers from tests through logic")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the include checker failed")
endif()
