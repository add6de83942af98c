# The browser build runs no tools of its own: scripts/build-web builds and
# runs them natively in DEMO_HOST_BUILD, and this build compiles the sources
# they made there.
if(NOT DEMO_HOST_BUILD)
  message(FATAL_ERROR "DEMO_HOST_BUILD: the native build whose tools made the built-in data")
endif()
foreach(made builtin_data:embed build_time_values:build_time_values program_icon:icon)
  string(REPLACE ":" ";" pair ${made})
  list(GET pair 0 library)
  list(GET pair 1 folder)
  add_library(${library} STATIC ${DEMO_HOST_BUILD}/tools/${folder}/${library}.cpp)
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
endforeach()
