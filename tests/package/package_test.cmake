# Installs the build into a fresh prefix and runs the installed program from
# another folder; runs a copy of the binary from outside the source tree; then
# builds the Debian package and checks its files and computed dependencies,
# what lintian says of it, its manual page against --help, and an install
# and a removal by dpkg in a root of its own.
#   cmake -DBUILD_DIR=build -DAPP=addon-app -DSOURCE_DIR=src -DWORK=dir
#         -DCPACK=cpack -DWINDOW=ON|OFF -P package_test.cmake
# WINDOW says whether the program was built with its desktop window, and so
# ships the module that draws it (lib/addon-app/addon-front.so, which links
# SDL and draws with the DejaVu font).
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR APP SOURCE_DIR WORK CPACK WINDOW)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "package_test.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")

# Runs the program at EXE from / with a home of its own, so that nothing is
# found through the working folder and nothing is written outside WORK.
# Fails unless it exits 0; leaves its standard output in OUT.
function(run_from_root what exe)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK}/home" "XDG_DATA_HOME=${WORK}/home/data"
            "XDG_PICTURES_DIR=${WORK}/home/pictures" "${exe}" ${ARGN}
    WORKING_DIRECTORY /
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${exe} ${ARGN} exited with ${rc}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
endfunction()

# `check` names the asset folder it verified: it must be the expected one,
# not whatever else the program could have found.
function(expect_assets_from what dir)
  if(NOT OUT MATCHES "ok +asset folder ([^\n]*)\n")
    message(FATAL_ERROR "${what}: check named no asset folder:\n${OUT}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL "${dir}")
    message(FATAL_ERROR "${what}: check used ${CMAKE_MATCH_1}, expected ${dir}")
  endif()
endfunction()

# With the window built, the program at EXE draws a screenshot through the
# module at MODULE, the one beside it (the dynamic loader's own report says
# which it loaded: a program that fell back to the build tree's would pass
# otherwise).
function(expect_screenshot what exe module)
  if(NOT WINDOW)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${what}" name)
  set(dir "${WORK}/shot-${name}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/shot.play" "frames 1\nscreenshot ${dir}/shot.png\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK}/home" LD_DEBUG=files "${exe}"
            --data "${dir}/data" --gallery "${dir}/gallery" play "${dir}/shot.play"
    WORKING_DIRECTORY / RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: a play with a screenshot exited with ${rc}\n${out}")
  endif()
  file(SIZE "${dir}/shot.png" size)
  if(NOT size GREATER 1000)
    message(FATAL_ERROR "${what}: the screenshot is ${size} bytes:\n${out}")
  endif()
  file(REAL_PATH "${module}" module)
  string(FIND "${err}" "file=${module} " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} did not load its front from ${module}")
  endif()
endfunction()

function(expect_files what listing)
  foreach(file ${ARGN})
    string(FIND "${listing}" "${file}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks ${file}:\n${listing}")
    endif()
  endforeach()
endfunction()

# --- Installed into a prefix --------------------------------------------------
set(prefix "${WORK}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install exited with ${rc}\n${out}\n${err}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
string(JOIN "\n" installed_text ${installed})
expect_files("the installed prefix" "${installed_text}"
  bin/addon-app
  share/addon-app/scenes/scenes.json
  share/addon-app/scenes/main.json
  "share/addon-app/assets/1_Realistic_Torch.mcaddon"
  "share/addon-app/assets/ddd (1).png"
  share/addon-app/assets/ui/app_icon.png
  share/applications/addon-app.desktop
  share/icons/hicolor/256x256/apps/addon-app.png)
if(WINDOW)
  expect_files("the installed prefix" "${installed_text}" lib/addon-app/addon-front.so)
endif()
if(installed_text MATCHES "README|addon_tests")
  message(FATAL_ERROR "the installed prefix holds files that are not the program's:\n${installed_text}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/addon-app.desktop"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate does not pass the desktop entry:\n${out}${err}")
  endif()
else()
  message("desktop-file-validate is not installed (desktop-file-utils): the desktop entry is not validated")
endif()

run_from_root("the installed program" "${prefix}/bin/addon-app" check)
expect_assets_from("the installed program" "${prefix}/share/addon-app/assets")
file(MAKE_DIRECTORY "${WORK}/play")
run_from_root("the installed program" "${prefix}/bin/addon-app"
  --data "${WORK}/play/data" --gallery "${WORK}/play/gallery" --language en
  play "${CMAKE_CURRENT_LIST_DIR}/installed.play")
expect_screenshot("the installed program" "${prefix}/bin/addon-app" "${prefix}/lib/addon-app/addon-front.so")

# --- A copy of the binary outside the source tree -----------------------------
# It finds the tree it was configured from. The folder is outside WORK, which
# lies inside the build tree and so inside the source tree for a build there.
string(RANDOM LENGTH 12 tag)
set(outside "/tmp/addon-app-copy-${tag}")
file(MAKE_DIRECTORY "${outside}")
file(COPY "${APP}" DESTINATION "${outside}")
get_filename_component(app_name "${APP}" NAME)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK}/home" "${outside}/${app_name}" check
  WORKING_DIRECTORY / RESULT_VARIABLE rc OUTPUT_VARIABLE copy_out ERROR_VARIABLE copy_err)
file(REMOVE_RECURSE "${outside}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a copy outside the source tree: check exited with ${rc}\n${copy_out}\n${copy_err}")
endif()
set(OUT "${copy_out}")
file(REAL_PATH "${SOURCE_DIR}/assets" source_assets)
expect_assets_from("a copy outside the source tree" "${source_assets}")

# --- The Debian package -------------------------------------------------------
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-deb and dpkg-shlibdeps are needed to build the package: install dpkg-dev")
endif()

execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}/package"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB exited with ${rc}\n${out}\n${err}")
endif()
file(GLOB debs "${WORK}/package/*.deb")
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "cpack made ${deb_count} packages, expected one:\n${out}")
endif()

foreach(field Package Version Maintainer Description Depends)
  execute_process(COMMAND "${DPKG_DEB}" -f "${debs}" ${field}
    RESULT_VARIABLE rc OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR value STREQUAL "")
    message(FATAL_ERROR "the package has no ${field} field")
  endif()
  set(field_${field} "${value}")
endforeach()
if(NOT field_Package STREQUAL "addon-app")
  message(FATAL_ERROR "the package is named ${field_Package}, expected addon-app")
endif()
# A summary line, then the extended description a package manager shows.
string(REPLACE "\n" ";" description_lines "${field_Description}")
list(POP_FRONT description_lines summary)
list(LENGTH description_lines extended_count)
if(summary STREQUAL "" OR extended_count LESS 3)
  message(FATAL_ERROR "the description has no extended part:\n${field_Description}")
endif()
# Each library the program links, as dpkg-shlibdeps computes it from the
# binary, and the font the window draws with.
set(dependencies "libc6" "libstdc\\+\\+6" "libcurl[0-9a-z-]*" "libzip[0-9]+")
if(WINDOW)
  list(APPEND dependencies "libsdl2-2\\.0-0" "libsdl2-ttf-2\\.0-0" "libsdl2-image-2\\.0-0" "libpng16-16"
                           "fonts-dejavu-core")
endif()
foreach(dependency ${dependencies})
  if(NOT ", ${field_Depends}," MATCHES ", ${dependency}( \\([^)]*\\))?,")
    message(FATAL_ERROR "the package does not depend on ${dependency}: Depends: ${field_Depends}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -c "${debs}" RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c cannot list the package")
endif()
expect_files("the package" "${listing}"
  " ./usr/bin/addon-app\n"
  " ./usr/share/addon-app/scenes/scenes.json\n"
  " ./usr/share/addon-app/assets/2_Dynamic Lighting RTX.mcaddon\n"
  " ./usr/share/addon-app/assets/.png\n"
  " ./usr/share/applications/addon-app.desktop\n"
  " ./usr/share/icons/hicolor/256x256/apps/addon-app.png\n"
  " ./usr/share/man/man1/addon-app.1.gz\n"
  " ./usr/share/doc/addon-app/copyright\n"
  " ./usr/share/doc/addon-app/changelog.gz\n")
if(WINDOW)
  expect_files("the package" "${listing}" " ./usr/lib/addon-app/addon-front.so\n")
endif()

# The packaged files, unpacked, run as they would from /usr.
execute_process(COMMAND "${DPKG_DEB}" -x "${debs}" "${WORK}/unpacked" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x cannot unpack the package")
endif()
run_from_root("the packaged program" "${WORK}/unpacked/usr/bin/addon-app" check)
expect_assets_from("the packaged program" "${WORK}/unpacked/usr/share/addon-app/assets")
expect_screenshot("the packaged program" "${WORK}/unpacked/usr/bin/addon-app"
  "${WORK}/unpacked/usr/lib/addon-app/addon-front.so")

# --- What Debian's checker says of the package ---------------------------------
# No error and no warning: lintian's own list of what a package must have
# (a copyright file, a changelog, a manual page, a maintainer one can write
# to, a section that fits, no ldconfig for a private module, ...).
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is needed to check the package: install lintian")
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --no-tag-display-limit "${debs}"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds errors or warnings in the package (status ${rc}):\n${out}${err}")
endif()

# The changelog's latest entry is the version packaged.
execute_process(COMMAND zcat "${WORK}/unpacked/usr/share/doc/addon-app/changelog.gz"
  RESULT_VARIABLE rc OUTPUT_VARIABLE changelog)
if(NOT rc EQUAL 0 OR NOT changelog MATCHES "^addon-app \\(([^)]*)\\) ")
  message(FATAL_ERROR "the packaged changelog does not start with an entry for addon-app:\n${changelog}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL field_Version)
  message(FATAL_ERROR "the changelog's latest entry is ${CMAKE_MATCH_1}, the package is ${field_Version}")
endif()

# The manual page, as man shows it, has every flag and verb of the packaged
# program's --help.
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is needed to read the manual page: install man-db")
endif()
set(OUT "")
run_from_root("the packaged program" "${WORK}/unpacked/usr/bin/addon-app" --help)
set(help "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C MANWIDTH=200 "${MAN}" --nh --nj -l
  "${WORK}/unpacked/usr/share/man/man1/addon-app.1.gz"
  RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "man cannot show the packaged manual page (status ${rc}):\n${err}")
endif()
string(REGEX MATCHALL "\n  (-[a-zA-Z], --[a-z-]+|--[a-z-]+( [A-Z]+)?|[a-z]+ [A-Z]+|[a-z]+)  " entries "\n${help}")
list(LENGTH entries entry_count)
if(entry_count LESS 10)
  message(FATAL_ERROR "too few entries read from --help:\n${help}")
endif()
foreach(entry ${entries})
  string(STRIP "${entry}" entry)
  string(FIND "${page}" "${entry}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page lacks ${entry} of --help:\n${page}")
  endif()
endforeach()

# Installed and removed by dpkg, in a database and a root of the test's own:
# a removed package leaves nothing behind, not even the "rc" state of a
# package whose maintainer scripts must still run at purge.
find_program(DPKG dpkg)
find_program(DPKG_QUERY dpkg-query)
set(admin "${WORK}/dpkg/admin")
set(root "${WORK}/dpkg/root")
file(MAKE_DIRECTORY "${admin}/updates" "${admin}/info" "${root}")
file(TOUCH "${admin}/status" "${admin}/available")
set(dpkg_args "--admindir=${admin}" "--instdir=${root}" --force-depends --force-not-root)
execute_process(COMMAND "${DPKG}" ${dpkg_args} -i "${debs}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg -i exited with ${rc}\n${out}\n${err}")
endif()
if(NOT EXISTS "${root}/usr/bin/addon-app" OR NOT EXISTS "${root}/usr/share/man/man1/addon-app.1.gz")
  message(FATAL_ERROR "dpkg -i did not install the program and its manual page under ${root}")
endif()
execute_process(COMMAND "${DPKG}" ${dpkg_args} -r addon-app RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg -r exited with ${rc}\n${out}\n${err}")
endif()
execute_process(COMMAND "${DPKG_QUERY}" "--admindir=${admin}" -W -f=\${db:Status-Abbrev} addon-app
  RESULT_VARIABLE rc OUTPUT_VARIABLE state ERROR_VARIABLE err)
if(rc EQUAL 0 AND NOT state STREQUAL "")
  message(FATAL_ERROR "after dpkg -r the package is still known to dpkg, in state '${state}'")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES false "${root}/*")
if(left)
  message(FATAL_ERROR "dpkg -r left files behind:\n${left}")
endif()
