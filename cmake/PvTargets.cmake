# Shared settings for the project's own targets.

# Warnings for our code (JUCE's own sources get none of these).
function(pv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
        $<$<COMPILE_LANGUAGE:CXX>:-Wno-dangling-pointer>)
endfunction()

# pv_precompile_headers(TARGET PRIVATE headers... | TARGET REUSE_FROM other)
# Precompiled with PV_PCH; otherwise the same headers are force-included, so
# that a ccache entry made in one clone of the tree serves every other clone
# (a precompiled header differs per tree and makes every compile miss).
function(pv_precompile_headers target mode)
    if(mode STREQUAL "REUSE_FROM")
        get_target_property(headers ${ARGV2} PV_FORCED_HEADERS)
    else()
        set(headers ${ARGN})
    endif()
    set_target_properties(${target} PROPERTIES PV_FORCED_HEADERS "${headers}")
    if(PV_PCH)
        if(mode STREQUAL "REUSE_FROM")
            target_precompile_headers(${target} REUSE_FROM ${ARGV2})
        else()
            target_precompile_headers(${target} PRIVATE ${headers})
        endif()
        return()
    endif()
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "^<(.*)>$" "\\1" header "${header}")
        target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-include${header}>")
    endforeach()
endfunction()

# pv_app_library(NAME [LINK libs...])
# A static library of every .cpp of the calling folder, its folder public,
# made only once the folder has sources. A neighbour library that does not
# exist yet is simply not linked.
function(pv_app_library name)
    cmake_parse_arguments(A "" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(lib IN LISTS A_LINK)
        target_link_libraries(${name} PUBLIC $<TARGET_NAME_IF_EXISTS:${lib}>)
    endforeach()
    pv_precompile_headers(${name} PRIVATE <juce_gui_basics/juce_gui_basics.h>)
    pv_warnings(${name})
endfunction()

# Shared libraries resolve every symbol at link time, except in a fuzz build,
# where the sanitizer and coverage symbols come from the program.
function(pv_no_undefined target)
    if(NOT PV_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# pv_library(NAME SOURCES... [LINK libs...] [PRIVATE_LINK libs...])
# A shared library with its include/ folder public.
function(pv_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LINK;PRIVATE_LINK" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${A_LINK} PRIVATE ${A_PRIVATE_LINK})
    pv_no_undefined(${name})
    pv_warnings(${name})
endfunction()

# pv_test(NAME SOURCES... LINK libs... [GUI] [JUCE_MAIN] [HEADLESS] [SERIAL])
# A GoogleTest program registered with CTest. JUCE_MAIN gives it a main that
# starts JUCE's message manager; GUI labels it so GUI tests can run apart;
# HEADLESS runs it without a display even under xvfb-run (the window layer
# then reports its fixed default screen). SERIAL runs each test alone (tests
# of real-time servers that lose samples when the machine is busy).
function(pv_test name)
    if(NOT PV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "GUI;JUCE_MAIN;HEADLESS;SERIAL" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    if(A_JUCE_MAIN)
        target_link_libraries(${name} PRIVATE pvtestmain_juce)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${A_LINK} pvtestsupport GTest::gtest GTest::gmock)
    pv_warnings(${name})
    set(labels unit)
    set(test_properties)
    if(A_GUI)
        set(labels gui)
        # Windows of tests running side by side on one display would take
        # each other's focus and activation: GUI tests take turns.
        set(test_properties RESOURCE_LOCK test_display)
    endif()
    if(A_HEADLESS)
        list(APPEND test_properties ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
    endif()
    if(A_SERIAL)
        list(APPEND test_properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}." PROPERTIES LABELS "${labels}"
        ENVIRONMENT "PV_TESTDATA=${PROJECT_SOURCE_DIR}/testdata" ${test_properties})
endfunction()
