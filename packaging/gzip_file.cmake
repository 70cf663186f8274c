# Packs one file as Debian wants its documentation packed: gzip at its
# best, with no name or time stamp in the header, so the same text packs to
# the same bytes.
#   cmake -DIN=file -DOUT=file.gz -P gzip_file.cmake
cmake_minimum_required(VERSION 3.25)
find_program(GZIP gzip REQUIRED)
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(COMMAND "${GZIP}" -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip exited with ${rc} on ${IN}")
endif()
