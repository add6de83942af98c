# The platform in the browser: the core, the page's backends in web/ (the
# canvas, the keys, the console, the kit's sound output to an AudioWorklet,
# the files) in place of the native ones, and the kit as natively, over
# libxmp built from Debian's source (cmake/libxmp_from_debian.cmake), without
# its SDL audio device.
file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
file(GLOB kit_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kit/*.cpp)
list(REMOVE_ITEM kit_sources ${CMAKE_CURRENT_SOURCE_DIR}/kit/kit_device.cpp ${kit_files})
demo_platform_target(platform_kit SOURCES ${kit_sources} MACRO DEMO_PLATFORM_KIT LIBRARIES platform_kit_files demo_xmp)
# Nothing calls it, it runs before main: compiled into the program itself,
# where no archive leaves it out.
set(file_mode ${CMAKE_CURRENT_SOURCE_DIR}/web/file_mode.cpp)
list(REMOVE_ITEM web_sources ${file_mode})
demo_platform_target(platform_web SOURCES ${web_sources} MACRO DEMO_PLATFORM_WEB)
target_sources(platform_web INTERFACE ${file_mode})
# The page's sound output is the kit's device: it reads the kits' shared header.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/web/kit_page_output.cpp PROPERTIES COMPILE_DEFINITIONS
  DEMO_PLATFORM_KIT)
demo_platform_set(platform_program platform_start platform_web platform_kit platform_kit_files)

# The one synchronous frame loop runs on the page's main thread under
# ASYNCIFY, unwinding to the browser at the imports below: the keys, the
# canvas and Web Audio are the main thread's, where a Worker would need
# SharedArrayBuffer, and so cross-origin isolation headers that a plain
# static server does not send, to read keys while it runs.
set(web_async_imports web_yield web_wait_for_key web_audio_open)
list(JOIN web_async_imports "," web_async_list)
# What the page calls: the keys, the click, the pause, the viewer's keys,
# the timeline, the kit's sound output and its tests' mix.
set(web_exports _main _WebKeyPressed _WebClicked _WebPauseKey _WebViewerKey _WebTimelineEffects _WebTimelineFirstOrder
  _WebTimelineEffect _WebTimelineGoTo _WebKitFeed _WebHeardRow _WebSongOrders _WebSongPlace _WebMixSong _malloc _free)
list(JOIN web_exports "," web_export_list)
target_link_options(platform_web INTERFACE
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page.js
  -sASYNCIFY -sASYNCIFY_IMPORTS=[${web_async_list}] -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=[${web_export_list}])
set_property(TARGET platform_web APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/web_page.js)
