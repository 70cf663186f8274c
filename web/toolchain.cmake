# What the browser build needs before any target is made. Included from the
# top CMakeLists.txt when the compiler is Emscripten's.

# Errors are C++ exceptions in our code (the runtime contains them), so the
# wasm must carry them: at compile and at link time.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# <coroutine> comes from web/compat, which takes the names from the library's
# experimental header; the compiler then warns on every coroutine that those
# names are deprecated, which is what the shim is for.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The JSON library is header-only and the same on both builds: Debian's copy,
# reached through a folder that holds only it (a link named nlohmann), so
# that none of the desktop's other headers in /usr/include can slip into the
# wasm build.
set(ADDON_JSON_HEADERS /usr/include/nlohmann)
if(NOT EXISTS ${ADDON_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann-json3-dev is needed: ${ADDON_JSON_HEADERS}/json.hpp is missing")
endif()
set(ADDON_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${ADDON_JSON_INCLUDE})
file(CREATE_LINK ${ADDON_JSON_HEADERS} ${ADDON_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${ADDON_JSON_INCLUDE})

# page.js (mendDataStore) and src/host/services/web/browser_fetch.cpp
# (addon_abort_fetch) mend faults inside this Emscripten's own JavaScript,
# which they reach by its internal names; another version may have other
# names or other faults, so it has to be looked at before the build goes on.
set(ADDON_EMSCRIPTEN_VERSION 3.1.6)
if(NOT EMSCRIPTEN_VERSION VERSION_EQUAL ADDON_EMSCRIPTEN_VERSION)
  message(FATAL_ERROR "Emscripten ${EMSCRIPTEN_VERSION} is not ${ADDON_EMSCRIPTEN_VERSION}, the version whose "
    "internals page.js and browser_fetch.cpp mend: check those mends against this version, then change "
    "ADDON_EMSCRIPTEN_VERSION in web/toolchain.cmake")
endif()
