# The codes the program and page.js pass each other come from one table,
# src/host/services/web/page_codes.json: this makes of it a C++ header (an enum class
# a group, in host::web::page_codes) and a JavaScript table (pageCodes, a
# frozen object a group) that goes before page.js, so both sides read the
# same numbers by name.
#
#   ADDON_PAGE_CODES_JSON  the table;
#   ADDON_PAGE_CODES_H     the header to write;
#   ADDON_PAGE_CODES_JS    the script to write.
file(READ ${ADDON_PAGE_CODES_JSON} table)
string(JSON groups LENGTH "${table}")
math(EXPR last_group "${groups} - 1")
set(header "// Made by web/page_codes.cmake from src/host/services/web/page_codes.json: edit that.\n#pragma once\n\nnamespace host::web::page_codes {\n")
set(script "// Made by web/page_codes.cmake from src/host/services/web/page_codes.json: edit that.\n/* exported pageCodes */\nconst pageCodes = Object.freeze({\n")
foreach(g RANGE ${last_group})
  string(JSON group MEMBER "${table}" ${g})
  string(JSON type TYPE "${table}" ${group})
  if(NOT type STREQUAL "OBJECT")
    continue()  # a comment
  endif()
  string(JSON names LENGTH "${table}" ${group})
  math(EXPR last_name "${names} - 1")
  # The enum's name: the group's, with its first letter in capitals.
  string(SUBSTRING ${group} 0 1 first)
  string(SUBSTRING ${group} 1 -1 rest)
  string(TOUPPER ${first} first)
  string(APPEND header "enum class ${first}${rest} : int {")
  string(APPEND script "  ${group}: Object.freeze({")
  set(separator "")
  foreach(n RANGE ${last_name})
    string(JSON name MEMBER "${table}" ${group} ${n})
    string(JSON value GET "${table}" ${group} ${name})
    if(NOT value MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${ADDON_PAGE_CODES_JSON}: ${group}.${name} is ${value}, not a whole number")
    endif()
    string(APPEND header "${separator} ${name} = ${value}")
    string(APPEND script "${separator} ${name}: ${value}")
    set(separator ",")
  endforeach()
  string(APPEND header " };\n")
  string(APPEND script " }),\n")
endforeach()
string(APPEND header "} // namespace host::web::page_codes\n")
string(APPEND script "});\n")
# Written only when they change, so that nothing is built again for nothing.
file(CONFIGURE OUTPUT ${ADDON_PAGE_CODES_H} CONTENT "${header}" @ONLY)
file(CONFIGURE OUTPUT ${ADDON_PAGE_CODES_JS} CONTENT "${script}" @ONLY)
