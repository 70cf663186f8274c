# Puts the static site together beside the program that the build wrote into
# SITE (addon-app.js, addon-app.wasm):
#   cmake -DSOURCE_DIR=repo -DSITE=dir -DFONT=font.woff2 -DVERSION=x.y.z
#         [-DBROTLI=brotli -DGZIP=gzip] -P make_site.cmake
# The asset and scene folders are laid anew, so nothing removed from the tree
# stays on the site. site-files.json lists every file the service worker
# keeps, and the worker's cache is named after a hash of all their bytes: a
# changed site is a new cache, taken on the next visit. With BROTLI and GZIP
# given, every text and program file gets its .br and .gz beside it, which
# the list leaves out: a server picks one by the request's Accept-Encoding.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR SITE FONT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_site.cmake needs -D${var}=...")
  endif()
endforeach()

set(WEB ${SOURCE_DIR}/web)
foreach(program addon-app.js addon-app.wasm)
  if(NOT EXISTS ${SITE}/${program})
    message(FATAL_ERROR "${SITE}/${program} is missing: build the addon_web target first")
  endif()
endforeach()

file(REMOVE_RECURSE ${SITE}/assets ${SITE}/scenes ${SITE}/fonts ${SITE}/icons)
file(COPY ${SOURCE_DIR}/assets/ DESTINATION ${SITE}/assets PATTERN README.md EXCLUDE)
file(COPY ${SOURCE_DIR}/scenes/ DESTINATION ${SITE}/scenes)
file(COPY ${FONT} DESTINATION ${SITE}/fonts)
file(MAKE_DIRECTORY ${SITE}/icons)
file(COPY_FILE ${SOURCE_DIR}/assets/ui/app_icon.png ${SITE}/icons/app-192.png)
file(COPY_FILE ${SOURCE_DIR}/packaging/addon-app.png ${SITE}/icons/app-256.png)
file(COPY_FILE ${WEB}/index.html ${SITE}/index.html)
file(COPY_FILE ${WEB}/manifest.webmanifest ${SITE}/manifest.webmanifest)

# Every file but the worker itself, in a fixed order.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js site-files.json)
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")
list(SORT files)
set(hashes "")
set(json_items "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  # JSON string: the names are ours (tools/make_assets.py), but quotes and
  # backslashes are escaped all the same.
  string(REPLACE "\\" "\\\\" quoted "${file}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  list(APPEND json_items "\"${quoted}\"")
endforeach()
list(JOIN json_items ",\n  " json_body)
file(WRITE ${SITE}/site-files.json "[\n  ${json_body}\n]\n")
string(SHA256 site_hash "${VERSION}\n${hashes}")
string(SUBSTRING ${site_hash} 0 16 CACHE_VERSION)
configure_file(${WEB}/sw.js ${SITE}/sw.js @ONLY)

if(DEFINED BROTLI AND DEFINED GZIP)
  list(APPEND files sw.js site-files.json)
  foreach(file IN LISTS files)
    # The font is WOFF2, brotli inside already; pictures and packs are zips
    # and PNGs: nothing to gain.
    if(NOT file MATCHES "\\.(html|js|mjs|wasm|json|webmanifest|css|svg|txt)$")
      continue()
    endif()
    execute_process(COMMAND ${BROTLI} --best --force --keep --output=${SITE}/${file}.br ${SITE}/${file}
      RESULT_VARIABLE failed)
    if(NOT failed)
      # -n: no name or time inside, so that the same file gives the same bytes.
      execute_process(COMMAND ${GZIP} -9 --force --keep --no-name ${SITE}/${file} RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "could not compress ${SITE}/${file}")
    endif()
  endforeach()
endif()
