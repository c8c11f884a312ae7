# Shared settings of every target of the project.

add_library(velto_options INTERFACE)
target_compile_options(velto_options INTERFACE
    -Wall -Wextra -Werror -Wno-unused-parameter -Wformat=2
    # Log lines name their source as "folder/File": strip the checkout's path from __FILE__. Of the maps that
    # match, the compiler takes the last: the one for src/ comes after the general one.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/=)
target_compile_definitions(velto_options INTERFACE _FILE_OFFSET_BITS=64 _GNU_SOURCE)

if(VELTO_SANITIZE STREQUAL "address")
    # GCC leaves float-cast-overflow out of "undefined": converting a page's or a file's number beyond the
    # integer's range is the fault it finds.
    target_compile_options(velto_options INTERFACE -fsanitize=address,undefined,float-cast-overflow
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
    target_link_options(velto_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
elseif(VELTO_SANITIZE STREQUAL "fuzzer")
    # Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main. Clang's
    # "undefined" takes float-cast-overflow in.
    target_compile_options(velto_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(velto_options INTERFACE -fsanitize=address,undefined)
elseif(VELTO_SANITIZE STREQUAL "thread")
    target_compile_options(velto_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(velto_options INTERFACE -fsanitize=thread)
endif()

# velto_add_folder(NAME SOURCES... DEPENDS targets...): one static library for one folder of src/.
function(velto_add_folder name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE" ${ARGN})
    add_library(velto_${name} STATIC ${ARG_SOURCES})
    target_include_directories(velto_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(velto_${name} PUBLIC velto_options ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
endfunction()

# The one setting by which tests' deadlines grow, where the machine runs them slowly (an emulator): ctest's
# time-outs and the deadlines inside the tests (VELTO_TEST_TIME_SCALE in their environment) alike.
set(VELTO_TEST_TIME_SCALE 1 CACHE STRING "Whole factor of every test's deadlines")
# ctest's own limit for a test that sets none.
set(VELTO_DEFAULT_TEST_TIMEOUT 1500)
# The most that ctest gives any test once its limit has grown, in seconds (0: no such bound): grown ten times,
# a hung test would hold a whole run for hours.
set(VELTO_MOST_TEST_TIMEOUT 0 CACHE STRING "Bound of every test's grown time-out, in seconds (0: none)")

# velto_add_test(NAME SOURCES... DEPENDS targets...): one GoogleTest binary, its cases run by ctest.
function(velto_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE velto_options ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(properties ${ARG_PROPERTIES})
    set(timeout ${VELTO_DEFAULT_TEST_TIMEOUT})
    list(FIND properties TIMEOUT at)
    if(at GREATER -1)
        math(EXPR value_at "${at} + 1")
        list(GET properties ${value_at} timeout)
        list(REMOVE_AT properties ${at} ${value_at})
    endif()
    math(EXPR timeout "${timeout} * ${VELTO_TEST_TIME_SCALE}")
    if(VELTO_MOST_TEST_TIMEOUT GREATER 0 AND timeout GREATER VELTO_MOST_TEST_TIMEOUT)
        set(timeout ${VELTO_MOST_TEST_TIMEOUT})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties} TIMEOUT ${timeout} ENVIRONMENT VELTO_TEST_TIME_SCALE=${VELTO_TEST_TIME_SCALE})
endfunction()

# A test that runs WebKit starts several processes of its own: ctest counts it as this many jobs, so that a
# busy machine runs fewer of them side by side (fewer still under a sanitizer, which slows them down).
if(VELTO_SANITIZE)
    set(VELTO_WEBKIT_JOBS 4)
else()
    set(VELTO_WEBKIT_JOBS 2)
endif()
