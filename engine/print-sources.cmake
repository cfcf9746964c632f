# Prints the engine's sources for one platform, a line each:
#   cmake -DPLATFORM=android -P engine/print-sources.cmake
include("${CMAKE_CURRENT_LIST_DIR}/sources.cmake")
skyvolt_engine_sources(sources "${PLATFORM}")
foreach(source ${sources})
  message("${source}")
endforeach()
