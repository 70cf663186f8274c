# Writes the manual page addon-app(1) from the program's own --help and
# --version, so that the page lists the flags of the very table the parser
# reads and cannot drift from it; the package's description file gives its
# DESCRIPTION and the changelog's latest entry its date.
#   cmake -DAPP=addon-app -DSUMMARY=text -DDESCRIPTION_FILE=file
#         -DCHANGELOG=file -DOUT=addon-app.1.gz -P man_page.cmake
# The help is read as it is printed: a line "Name:" opens a section, a line
# indented by two blanks is an entry (its term, two or more blanks, its
# text), a line indented further goes on with the entry's text, and any
# other line is a paragraph.
cmake_minimum_required(VERSION 3.25)

foreach(var APP SUMMARY DESCRIPTION_FILE CHANGELOG OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_page.cmake needs -D${var}=...")
  endif()
endforeach()

foreach(what help version)
  execute_process(COMMAND "${APP}" --${what} RESULT_VARIABLE rc OUTPUT_VARIABLE ${what} ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${APP} --${what} exited with ${rc}\n${err}")
  endif()
endforeach()
string(STRIP "${version}" version)

# Text as roff reads it: a backslash printed as such, and no line that
# starts with a control character. CMake's list separator and brackets are
# kept out of the way while lines are handled as list items.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An entry's term: flags and verbs in bold, the values they take (DIR,
# SCRIPT) in italics, a flag's hyphens as the minus signs one types.
function(roff_term out term)
  string(REPLACE " " ";" words "${term}")
  set(parts "")
  foreach(word IN LISTS words)
    roff_text(word "${word}")
    if(word MATCHES "^[A-Z][A-Z0-9_]*$")
      list(APPEND parts "\\fI${word}\\fR")
    else()
      string(REPLACE "-" "\\-" word "${word}")
      list(APPEND parts "\\fB${word}\\fR")
    endif()
  endforeach()
  list(JOIN parts " " term)
  set(${out} "${term}" PARENT_SCOPE)
endfunction()

# The date of the changelog's latest entry, as the page's date.
file(STRINGS "${CHANGELOG}" trailers REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ ")
list(GET trailers 0 trailer)
string(REGEX REPLACE "^.*  [A-Z][a-z][a-z], ([0-9]+ [A-Z][a-z][a-z] [0-9]+) .*$" "\\1" date "${trailer}")

# The summary starts a sentence in the package's description, a clause here.
string(SUBSTRING "${SUMMARY}" 0 1 first)
string(TOLOWER "${first}" first)
string(SUBSTRING "${SUMMARY}" 1 -1 rest)
set(page ".TH ADDON-APP 1 \"${date}\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\naddon-app \\- ${first}${rest}\n")

file(READ "${DESCRIPTION_FILE}" description)
string(STRIP "${description}" description)
roff_text(description "${description}")
string(REPLACE "\n\n" "\n.PP\n" description "${description}")
string(REPLACE "\n." "\n\\&." description "${description}")
string(REPLACE "\n\\&.PP\n" "\n.PP\n" description "${description}")
set(description_section ".SH DESCRIPTION\n${description}\n")

string(REPLACE ";" "@semicolon@" help "${help}")
string(REPLACE "[" "@open@" help "${help}")
string(REPLACE "]" "@close@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(body "")
set(entry_open FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage: addon-app (.*)$")
    string(REPLACE "@open@" "[" synopsis "${CMAKE_MATCH_1}")
    string(REPLACE "@close@" "]" synopsis "${synopsis}")
    string(REGEX REPLACE "([A-Z]+)" "\\\\fI\\1\\\\fR" synopsis "${synopsis}")
    string(APPEND page ".SH SYNOPSIS\n\\fBaddon-app\\fR ${synopsis}\n${description_section}")
  elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" heading)
    string(APPEND body ".SH ${heading}\n")
    set(entry_open FALSE)
  elseif(line MATCHES "^  ([^ ]([^ ]| [^ ])*)  +([^ ].*)$")
    roff_term(term "${CMAKE_MATCH_1}")
    roff_text(text "${CMAKE_MATCH_3}")
    string(APPEND body ".TP\n${term}\n${text}\n")
    set(entry_open TRUE)
  elseif(entry_open AND line MATCHES "^   +([^ ].*)$")
    roff_text(text "${CMAKE_MATCH_1}")
    string(APPEND body "${text}\n")
  elseif(line MATCHES "^  ([^ ].*)$")
    roff_term(term "${CMAKE_MATCH_1}")
    string(APPEND body ".TP\n${term}\n")
    set(entry_open TRUE)
  elseif(NOT line STREQUAL "")
    roff_text(text "${line}")
    string(APPEND body ".PP\n${text}\n")
    set(entry_open FALSE)
  endif()
endforeach()
string(APPEND page "${body}")
string(APPEND page ".SH SEE ALSO\nThe full reference of the command, its settings, the \\fBplay\\fR script language and the trace is \\fIdocs/commands.md\\fR in the source tree.\n")
string(REPLACE "@semicolon@" ";" page "${page}")
string(REPLACE "@open@" "[" page "${page}")
string(REPLACE "@close@" "]" page "${page}")

get_filename_component(out_dir "${OUT}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(MAKE_DIRECTORY "${out_dir}")
file(WRITE "${plain}" "${page}")
set(IN "${plain}")
include("${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake")
