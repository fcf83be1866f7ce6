# Fails unless the shared library LIBRARY exports exactly the symbols EXPORTS (comma-separated, sorted).
# Run with cmake -DNM=... -DLIBRARY=... -DEXPORTS=... -P CheckExports.cmake.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(symbols)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* ([^@]+).*$" "\\1" symbol "${line}")
    list(APPEND symbols ${symbol})
endforeach()
list(SORT symbols)
string(REPLACE "," ";" expected "${EXPORTS}")
if(NOT symbols STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY}: expected exactly the exports ${expected}, found: ${symbols}")
endif()
message(STATUS "exports: ${symbols}")
