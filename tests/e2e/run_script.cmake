# Runs one end-to-end script with the real command on the shipped scenes and
# assets, in a fresh work folder:
#   cmake -DAPP=addon-app -DSCRIPT=x.play -DWORK=dir -P run_script.cmake
# A first-line comment "# args: --ads nofill --language ru" adds flags.
# A comment "# bytes of gallery/ALBUM/NAME are those of assets/NAME" (or
# data/NAME) checks, after a run that passed, that the file the user got is
# that file of the repository byte for byte.
# In the script, @DATA@ and @GALLERY@ stand for the run's data and gallery
# folders (the script is copied into WORK with them filled in; line numbers
# stay the same).
cmake_minimum_required(VERSION 3.25)

foreach(var APP SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_script.cmake needs -D${var}=...")
  endif()
endforeach()

get_filename_component(REPO "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
get_filename_component(NAME "${SCRIPT}" NAME)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data" "${WORK}/gallery")

set(DATA "${WORK}/data")
set(GALLERY "${WORK}/gallery")
configure_file("${SCRIPT}" "${WORK}/${NAME}" @ONLY)

set(EXTRA_ARGS "")
file(STRINGS "${SCRIPT}" FIRST_LINE LIMIT_COUNT 1)
if(FIRST_LINE MATCHES "^#[ \t]*args:(.*)$")
  separate_arguments(EXTRA_ARGS UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

# English and the Android platform unless the script says otherwise (later flags win).
execute_process(
  COMMAND "${APP}" --language en --platform android
          --assets "${REPO}/assets" --scenes "${REPO}/scenes"
          --data "${DATA}" --gallery "${GALLERY}" --trace "${WORK}/trace.jsonl"
          ${EXTRA_ARGS} play "${WORK}/${NAME}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE RC
  OUTPUT_VARIABLE OUT
  ERROR_VARIABLE ERR)

message("${OUT}")
if(NOT RC EQUAL 0)
  message(FATAL_ERROR "${NAME} failed (exit status ${RC}):\n${ERR}")
endif()

file(STRINGS "${SCRIPT}" SAME_LINES REGEX "^#[ \t]*bytes of .+ are those of .+$")
foreach(line IN LISTS SAME_LINES)
  string(REGEX REPLACE "^#[ \t]*bytes of (.+) are those of (.+)$" "\\1" GOT "${line}")
  string(REGEX REPLACE "^#[ \t]*bytes of (.+) are those of (.+)$" "\\2" WANTED "${line}")
  if(NOT EXISTS "${WORK}/${GOT}")
    message(FATAL_ERROR "${NAME}: ${GOT} was not written")
  endif()
  file(SHA256 "${WORK}/${GOT}" GOT_SUM)
  file(SHA256 "${REPO}/${WANTED}" WANTED_SUM)
  if(NOT GOT_SUM STREQUAL WANTED_SUM)
    message(FATAL_ERROR "${NAME}: ${GOT} is not ${WANTED} byte for byte")
  endif()
endforeach()
