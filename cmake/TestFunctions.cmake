# Functions that add the tests every deliverable has in common. Included when the tests are built.

set(GUIDOCONV_SKIP_STATUS 77)

# Every test's time limit in seconds, far above what the slowest test takes in the sanitizer build: a
# test that hangs fails with its own name instead of stopping the run. gtest_discover_tests gets it
# as PROPERTIES TIMEOUT, add_skipped_test gives it itself, limit_test_times gives it to the tests added
# with add_test.
set(GUIDOCONV_TEST_TIMEOUT 180)

# Test NAME only says why it cannot run, and is reported as skipped.
function(add_skipped_test name reason)
    add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${reason}'; exit ${GUIDOCONV_SKIP_STATUS}")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${GUIDOCONV_SKIP_STATUS} TIMEOUT ${GUIDOCONV_TEST_TIMEOUT})
endfunction()

# Test NAME has the reference GUIDO engine parse GUIDO files: the FILES (relative to
# WORKING_DIRECTORY), or those named one a line in the file LIST, or every .gmn file below FOLDER.
# With AFTER it runs once the tests that set up that fixture have written the files. Without node or
# the engine (scripts/setup.sh installs both) it is reported as skipped.
function(add_guido_engine_check name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIST;FOLDER;AFTER;WORKING_DIRECTORY" "FILES")
    if(NOT NODE_EXECUTABLE OR NOT EXISTS ${GUIDO_ENGINE_DIR})
        add_skipped_test(${name} "node or the GUIDO engine is not installed (scripts/setup.sh)")
        return()
    endif()
    if(arg_LIST)
        set(files --list ${arg_LIST})
    elseif(arg_FOLDER)
        set(files --folder ${arg_FOLDER})
    else()
        set(files ${arg_FILES})
    endif()
    add_test(NAME ${name} COMMAND ${NODE_EXECUTABLE} ${GUIDO_CHECK} ${files})
    if(arg_WORKING_DIRECTORY)
        set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    endif()
    if(arg_AFTER)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${arg_AFTER})
    endif()
endfunction()

# Test NAME fails unless the shared library or module of TARGET exports exactly the symbols EXPORTS
# (the dynamic symbols it defines, as nm lists them).
function(add_export_check name target)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXPORTS")
    list(SORT arg_EXPORTS)
    list(JOIN arg_EXPORTS "," expected)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}> -DEXPORTS=${expected}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
endfunction()

# The programs, libraries and modules of FOLDER and the folders below it that a plain build makes.
function(collect_built_targets folder result)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    set(built)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           AND NOT excluded)
            list(APPEND built ${target})
        endif()
    endforeach()
    foreach(below IN LISTS folders)
        collect_built_targets(${below} built_below)
        list(APPEND built ${built_below})
    endforeach()
    set(${result} ${built} PARENT_SCOPE)
endfunction()

# Gives every test added with add_test in the current folder the project's time limit, unless it has
# one of its own. A folder that adds tests defers a call of it to its end:
# cmake_language(DEFER CALL limit_test_times).
function(limit_test_times)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT limit)
        if(NOT limit)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${GUIDOCONV_TEST_TIMEOUT})
        endif()
    endforeach()
endfunction()
