# The revisions that the build names in its version lines: the tree's, and the engine's (the last that changed
# platform/engine or its headers). Git is asked when the build is configured, and a commit or a checkout, which
# moves HEAD and appends to its log, has the build configured again.

set(VELTO_GIT_HASH "0000000000000000000000000000000000000000")
set(VELTO_ENGINE_GIT_HASH "${VELTO_GIT_HASH}")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND hash MATCHES "^[0-9a-f]+$")
        set(VELTO_GIT_HASH "${hash}")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%H -- platform/engine platform/include
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND hash MATCHES "^[0-9a-f]+$")
        set(VELTO_ENGINE_GIT_HASH "${hash}")
    endif()
    # Only files that exist: a missing one would have every build configure again.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path HEAD
        --git-path logs/HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE paths OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
        string(REPLACE "\n" ";" paths "${paths}")
        foreach(path IN LISTS paths)
            if(EXISTS "${path}")
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
            endif()
        endforeach()
    endif()
endif()
