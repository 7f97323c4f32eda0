# nimbrel_add_gtest(name SOURCES ... LIBRARIES ... [JUCE] [XVFB] [LABELS ...])
# One GoogleTest executable registered with CTest. JUCE tests get a main that initialises JUCE;
# XVFB runs the test on a virtual display of its own (tests/common/run_on_own_display.sh), never
# on the user's.

find_package(GTest REQUIRED)
include(GoogleTest)
find_program(NIMBREL_XVFB Xvfb REQUIRED)
set(NIMBREL_RUN_ON_OWN_DISPLAY ${CMAKE_SOURCE_DIR}/tests/common/run_on_own_display.sh)

add_library(nimbrel_test_support STATIC
    ${CMAKE_SOURCE_DIR}/tests/common/AllocationCounter.cpp)
target_include_directories(nimbrel_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(nimbrel_test_support PUBLIC GTest::gtest)

# Every test executable labelled "threads", so the ThreadSanitizer run builds only what it runs.
add_custom_target(nimbrel_threads_tests)

add_library(nimbrel_juce_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/common/JuceTestMain.cpp)
target_link_libraries(nimbrel_juce_test_main PUBLIC nimbrel_juce nimbrel_private_home GTest::gtest)
target_include_directories(nimbrel_juce_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/common)

function(nimbrel_add_gtest name)
    cmake_parse_arguments(ARG "JUCE;XVFB" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE nimbrel_test_support nimbrel_warnings ${ARG_LIBRARIES})
    if(ARG_JUCE)
        target_link_libraries(${name} PRIVATE nimbrel_juce_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${name} PRIVATE NIMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               NIMBREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if("threads" IN_LIST ARG_LABELS)
        add_dependencies(nimbrel_threads_tests ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 1800)
    endif()
    if(ARG_XVFB)
        # One CTest entry per executable: a virtual display per test case would be slow.
        add_test(NAME ${name} COMMAND ${NIMBREL_RUN_ON_OWN_DISPLAY} $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
    endif()
endfunction()
