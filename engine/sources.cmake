# The engine's sources, by room: the core (no SDL), the SDL layer, what the native builds share
# (threads, libcurl), and one folder per platform. Every build takes its list from here:
#   skyvolt_engine_sources(OUT desktop|web|android|android-host)
# "desktop" is the desktop program with its headless runtime; "android-host" is the phone's tree
# built on this machine, without what needs the phone's own API (SDL's Android calls, its jni.h,
# its log), with the desktop's ways standing in for the phone's.
set(SKYVOLT_ENGINE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(skyvolt_engine_sources out platform)
  set(rooms core sdl)
  if(platform STREQUAL "desktop")
    list(APPEND rooms native desktop headless)
  elseif(platform STREQUAL "web")
    list(APPEND rooms web)
  elseif(platform STREQUAL "android" OR platform STREQUAL "android-host")
    # The phone runs the same window loop as the desktop (sdl/), with ways of its own.
    list(APPEND rooms native headless android)
  else()
    message(FATAL_ERROR "skyvolt_engine_sources: no platform '${platform}'")
  endif()
  set(sources)
  # Scripts (engine/print-sources.cmake) list the sources once, with nothing to re-run.
  set(configure_depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(configure_depends)
  endif()
  foreach(room ${rooms})
    file(GLOB room_sources ${configure_depends} "${SKYVOLT_ENGINE_DIR}/src/${room}/*.cpp")
    list(APPEND sources ${room_sources})
  endforeach()
  if(platform STREQUAL "android-host")
    # Built on this machine, the phone's tree finds fonts through fontconfig, logs and keeps its
    # data as the desktop does.
    list(REMOVE_ITEM sources "${SKYVOLT_ENGINE_DIR}/src/android/JniHelper.cpp"
                             "${SKYVOLT_ENGINE_DIR}/src/android/JniHost.cpp"
                             "${SKYVOLT_ENGINE_DIR}/src/android/AndroidFontLookup.cpp"
                             "${SKYVOLT_ENGINE_DIR}/src/android/AndroidPlatform.cpp")
    list(APPEND sources "${SKYVOLT_ENGINE_DIR}/src/desktop/FontconfigFonts.cpp"
                        "${SKYVOLT_ENGINE_DIR}/src/desktop/DesktopPlatform.cpp")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
