# The fuzz build's libspng, libjpeg (libjpeg-turbo's) and SQLite: built from Debian's sources with
# the fuzzer's instrumentation by scripts/setup-fuzz into SKYVOLT_FUZZ_LIBS, in place of the
# system's.
foreach(lib spng jpeg sqlite3)
  if(NOT EXISTS "${SKYVOLT_FUZZ_LIBS}/lib/lib${lib}.a")
    message(FATAL_ERROR "${SKYVOLT_FUZZ_LIBS}/lib/lib${lib}.a is missing: run scripts/setup-fuzz")
  endif()
endforeach()
find_package(ZLIB REQUIRED)
add_library(PkgConfig::SPNG STATIC IMPORTED)
set_target_properties(PkgConfig::SPNG PROPERTIES
  IMPORTED_LOCATION "${SKYVOLT_FUZZ_LIBS}/lib/libspng.a"
  INTERFACE_INCLUDE_DIRECTORIES "${SKYVOLT_FUZZ_LIBS}/include"
  INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC
  INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;m")
add_library(PkgConfig::LIBJPEG STATIC IMPORTED)
set_target_properties(PkgConfig::LIBJPEG PROPERTIES
  IMPORTED_LOCATION "${SKYVOLT_FUZZ_LIBS}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${SKYVOLT_FUZZ_LIBS}/include")
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${SKYVOLT_FUZZ_LIBS}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${SKYVOLT_FUZZ_LIBS}/include"
  INTERFACE_LINK_LIBRARIES "Threads::Threads;m")
