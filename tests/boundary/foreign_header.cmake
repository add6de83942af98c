# A backend that includes another backend's header fails to build: the
# source is compiled as the window's target compiles its files, and must
# stop on the terminal video's #error; compiled as the terminal video's own
# file, the same source builds, so the failure is the rule's and no other.
# cmake -DCOMPILER=... -DSOURCE_DIR=... -DPROBE=... -P foreign_header.cmake
foreach(macro DEMO_PLATFORM_SDL DEMO_PLATFORM_TERM)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -D${macro} -I${SOURCE_DIR} ${PROBE}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(result_${macro} ${result})
  set(output_${macro} "${output}")
endforeach()
if(result_DEMO_PLATFORM_SDL EQUAL 0)
  message(FATAL_ERROR "the window's source read the terminal video's header and built")
endif()
if(NOT output_DEMO_PLATFORM_SDL MATCHES "platform/term/ is the terminal video's own")
  message(FATAL_ERROR "the window's source failed, but not on the boundary:\n${output_DEMO_PLATFORM_SDL}")
endif()
if(NOT result_DEMO_PLATFORM_TERM EQUAL 0)
  message(FATAL_ERROR "the terminal video's own source did not build:\n${output_DEMO_PLATFORM_TERM}")
endif()
