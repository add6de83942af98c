# The platform in the browser: the machine services at platform/'s top, the
# page's backends in web/ instead of the window, the keyboard's standard
# input and the console's terminal mirror, and the kit as natively, over
# libxmp built from Debian's source (cmake/libxmp_from_debian.cmake), with
# an AudioWorklet in place of SDL's audio device.
file(GLOB sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
list(REMOVE_ITEM sources
  ${CMAKE_CURRENT_SOURCE_DIR}/web/file_mode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console_mirror.cpp)
file(GLOB kit_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kit/*.cpp)
list(REMOVE_ITEM kit_sources ${CMAKE_CURRENT_SOURCE_DIR}/kit/kit_device.cpp)
add_library(platform STATIC ${sources} ${kit_sources})
target_include_directories(platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform PRIVATE demo_xmp)
# Nothing calls it, it runs before main: compiled into the program itself,
# where no archive leaves it out.
target_sources(platform INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/web/file_mode.cpp)

# The one synchronous frame loop runs on the page's main thread under
# ASYNCIFY, unwinding to the browser at the imports below: the keys, the
# canvas and Web Audio are the main thread's, where a Worker would need
# SharedArrayBuffer, and so cross-origin isolation headers that a plain
# static server does not send, to read keys while it runs.
set(web_async_imports web_yield web_wait_for_key web_audio_open)
list(JOIN web_async_imports "," web_async_list)
target_link_options(platform INTERFACE
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page.js
  -sASYNCIFY -sASYNCIFY_IMPORTS=[${web_async_list}] -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=[_main,_WebKeyPressed,_WebPauseKey,_WebKitFeed,_WebHeardRow,_WebMixSong,_malloc,_free])
set_property(TARGET platform APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page.js)
