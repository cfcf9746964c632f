# The web build: the same engine and game sources, compiled by Emscripten against the libraries
# that scripts/setup-web built from Debian's sources (SKYVOLT_WEB_PREFIX). scripts/build-web
# configures it; the page and its files land in <build>/site.
set(SKYVOLT_WEB_PREFIX "" CACHE PATH "Libraries built by scripts/setup-web")
if(NOT EXISTS "${SKYVOLT_WEB_PREFIX}/lib/libSDL2.a" OR
   NOT EXISTS "${SKYVOLT_WEB_PREFIX}/lib/libturbojpeg.a")
  message(FATAL_ERROR "No web libraries in '${SKYVOLT_WEB_PREFIX}': run scripts/setup-web")
endif()
set(P "${SKYVOLT_WEB_PREFIX}")
set(SITE "${CMAKE_BINARY_DIR}/site")

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Wno-unused-private-field)
# Built for size: the page downloads all of it. The link takes the same flags (wasm-opt -Oz,
# no assertions, names stripped).
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
# No threads in the page: one main loop, as the game expects.
set(WEB_INCLUDES "${P}/include" "${P}/include/SDL2" "${P}/include/freetype2")

# The engine with its web parts in place of what only a desktop or a phone has (libcurl,
# fontconfig, the desktop and headless loops, threads, JNI).
include(engine/sources.cmake)
skyvolt_engine_sources(ENGINE_SOURCES web)
add_library(eng STATIC ${ENGINE_SOURCES})
target_include_directories(eng PUBLIC engine/include ${WEB_INCLUDES} PRIVATE engine/src)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS Classes/*.cpp)
add_library(skyvolt_game STATIC ${GAME_SOURCES})
target_include_directories(skyvolt_game PUBLIC Classes)
target_link_libraries(skyvolt_game PUBLIC eng)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp platform/common/*.cpp)
add_executable(skyvolt ${WEB_SOURCES})
target_include_directories(skyvolt PRIVATE platform/common)
set_target_properties(skyvolt PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SITE}")
target_link_libraries(skyvolt PRIVATE skyvolt_game
  "${P}/lib/libSDL2_ttf.a" "${P}/lib/libfreetype.a" "${P}/lib/libSDL2_image.a"
  "${P}/lib/libSDL2_mixer.a" "${P}/lib/libSDL2.a" "${P}/lib/libbox2d.a" "${P}/lib/libsqlite3.a"
  "${P}/lib/libspng.a" "${P}/lib/libturbojpeg.a" "${P}/lib/libjpeg.a" "${P}/lib/libz.a")

set(WEB_DIR "${CMAKE_SOURCE_DIR}/platform/web")
set(ENGINE_WEB_DIR "${CMAKE_SOURCE_DIR}/engine/src/web")
# The program's data file is the first download: the files first-files.txt names (what the
# first screen shows). The rest of assets/ and the two cut-down fonts are packed into
# skyvolt-rest.data, which the page fetches after its first frame (rest.js). Only the
# high-resolution pictures: the page's canvas is always at least 640 pixels high, so the game
# never reads normal/.
file(STRINGS "${WEB_DIR}/first-files.txt" FIRST_FILES REGEX "^[^#]")
set(FIRST_PRELOADS)
foreach(f ${FIRST_FILES})
  list(APPEND FIRST_PRELOADS "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/${f}@/assets/${f}")
  set_property(TARGET skyvolt APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets/${f}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${WEB_DIR}/first-files.txt")
file(GLOB_RECURSE SHIPPED_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*"
     "${WEB_DIR}/fonts/*")
add_custom_command(OUTPUT "${SITE}/skyvolt-rest.data"
  COMMAND /usr/bin/python3 "${WEB_DIR}/pack_rest.py" "${CMAKE_SOURCE_DIR}/assets"
          "${WEB_DIR}/first-files.txt" "${SITE}/skyvolt-rest.data" "${WEB_DIR}/fonts=/fonts"
  DEPENDS "${WEB_DIR}/pack_rest.py" "${WEB_DIR}/first-files.txt" ${SHIPPED_FILES}
  VERBATIM)
add_custom_target(web_rest ALL DEPENDS "${SITE}/skyvolt-rest.data")
target_link_options(skyvolt PRIVATE
  -sFETCH=1 -lidbfs.js -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_skyvolt_resume,_skyvolt_web_saved,_skyvolt_rest_arrived"
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS,callMain"
  # SDL's audio resume on the first touch and its callbacks need these two; a '$' does not
  # survive CMake's link options, so they come from a file.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library-funcs.json"
  "SHELL:--pre-js ${WEB_DIR}/pre.js"
  "SHELL:--pre-js ${WEB_DIR}/rest.js"
  "SHELL:--pre-js ${ENGINE_WEB_DIR}/pictures.js"
  ${FIRST_PRELOADS})
set_property(TARGET skyvolt APPEND PROPERTY LINK_DEPENDS "${WEB_DIR}/pre.js" "${WEB_DIR}/rest.js"
             "${ENGINE_WEB_DIR}/pictures.js")

# The page, its scripts, manifest and icons sit beside the program; then the service worker with
# the build's list of files and their hashes, and a gzip copy of each file that compresses.
# finish_site.py names the page's files.
file(GLOB PAGE_SOURCES CONFIGURE_DEPENDS "${WEB_DIR}/*.html" "${WEB_DIR}/*.js" "${WEB_DIR}/*.css"
     "${WEB_DIR}/*.webmanifest" "${WEB_DIR}/*.py" "${WEB_DIR}/icons/*")
add_custom_command(OUTPUT "${SITE}/sw.js"
  COMMAND /usr/bin/python3 "${WEB_DIR}/finish_site.py" "${SITE}" "${WEB_DIR}"
  DEPENDS skyvolt web_rest "${SITE}/skyvolt-rest.data" ${PAGE_SOURCES}
  VERBATIM)
add_custom_target(web_site ALL DEPENDS "${SITE}/sw.js")
# Pictures from outside are decoded in workers of this script (finish_site.py lists it).
configure_file("${ENGINE_WEB_DIR}/picture-worker.js" "${SITE}/picture-worker.js" COPYONLY)

# The bare page the web benchmarks (bench/web_*.py) measure the page against, beside the site
# and not in it: the same SDL and SDL_image, the first screen's picture as its only data.
add_executable(web_bare_frame bench/baseline/web_bare_frame.cpp)
target_include_directories(web_bare_frame PRIVATE ${WEB_INCLUDES})
set_target_properties(web_bare_frame PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench-bare")
target_link_libraries(web_bare_frame PRIVATE "${P}/lib/libSDL2_image.a" "${P}/lib/libSDL2.a")
target_link_options(web_bare_frame PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/Retina/help_back.png@/pictures/help_back.png")
