# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS).
# CPack writes a postinst and a postrm that call ldconfig for any shared
# object under /usr/lib, here the window's private module, which no one
# links and ldconfig has no business with; a postrm also keeps a removed
# package in the "rc" state until it is purged. This takes the two scripts
# out again, and only when they are CPack's ldconfig call and nothing else.
cmake_minimum_required(VERSION 3.25)

find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${DPKG_DEB}" -R "${deb}" "${tree}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${deb} exited with ${rc}\n${err}")
  endif()
  set(changed FALSE)
  foreach(script postinst postrm)
    set(file "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(READ "${file}" text)
    if(NOT text MATCHES "^#!/bin/sh\n\nset -e\n\nif \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n\tldconfig\nfi\n$")
      message(FATAL_ERROR "${deb}: the ${script} is not only CPack's ldconfig call, so it stays:\n${text}")
    endif()
    file(REMOVE "${file}")
    set(changed TRUE)
  endforeach()
  if(changed)
    execute_process(COMMAND "${DPKG_DEB}" --root-owner-group -b "${tree}" "${deb}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-deb -b ${tree} exited with ${rc}\n${out}\n${err}")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
