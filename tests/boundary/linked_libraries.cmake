# A test program links only the libraries of what it tests: the shared
# libraries that BINARY needs (readelf -d) must include every name in NEEDS
# and none in REFUSED (both lists of regular expressions, separated by ";").
# cmake -DREADELF=... -DBINARY=... "-DNEEDS=..." "-DREFUSED=..." -P linked_libraries.cmake
execute_process(COMMAND ${READELF} -d ${BINARY} RESULT_VARIABLE result OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf -d ${BINARY} failed:\n${dynamic}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${BINARY} names no shared library:\n${dynamic}")
endif()
foreach(name ${NEEDS})
  if(NOT needed MATCHES "${name}")
    message(FATAL_ERROR "${BINARY} does not link ${name}:\n${needed}")
  endif()
endforeach()
foreach(name ${REFUSED})
  if(needed MATCHES "${name}")
    message(FATAL_ERROR "${BINARY} links ${name}, a library of a backend it does not test:\n${needed}")
  endif()
endforeach()
