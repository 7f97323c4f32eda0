# Build constants shown to the user, project-wide options and compiler settings.
# Included first by the top-level CMakeLists so every target sees the same settings.

set(NIMBREL_PRODUCT_NAME "NIMBREL")
set(NIMBREL_COMPANY_NAME "Quorvath")
set(NIMBREL_VERSION "${PROJECT_VERSION}")
set(NIMBREL_BUILD_NUMBER "336")
set(NIMBREL_LV2_URI "http://quorvath.com/plugins/nimbrel" CACHE STRING "LV2 URI of the plug-in")
set(NIMBREL_WEBSITE_URL "https://www.quorvath.com" CACHE STRING "The maker's web page (footer banner)")
set(NIMBREL_CONTACT_EMAIL "packages@quorvath.com" CACHE STRING "The maker's address (LV2 author, Debian maintainer)")
set(NIMBREL_ACCOUNT_URL "https://www.quorvath.com/account" CACHE STRING "Customer-account web page")
set(NIMBREL_MANUALS_URL "https://www.quorvath.com/files/" CACHE STRING "Folder of the online manuals")

option(NIMBREL_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(NIMBREL_BUILD_BENCHMARKS "Build the Google Benchmark programs in bench/" ON)
option(NIMBREL_BUILD_MANUAL "Build the manual (NIMBREL.pdf, NIMBREL.html) in docs/manual" ON)
set(NIMBREL_SANITIZE "" CACHE STRING "Sanitizers to build with: address;undefined or thread")

find_program(NIMBREL_CCACHE ccache)
if(NIMBREL_CCACHE)
    # Paths relative to the source tree, so several build folders share one cache.
    set(_nimbrel_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
        ${NIMBREL_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_nimbrel_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_nimbrel_launcher})
endif()

# Warnings for the project's own code (not JUCE's).
add_library(nimbrel_warnings INTERFACE)
target_compile_options(nimbrel_warnings INTERFACE -Wall -Wextra -Wshadow=local -Wno-unused-parameter
    $<$<BOOL:${NIMBREL_WARNINGS_AS_ERRORS}>:-Werror>)

if(NIMBREL_SANITIZE)
    string(REPLACE ";" "," _nimbrel_sanitizers "${NIMBREL_SANITIZE}")
    # AddressSanitizer and UBSan check the code they instrument, and ASan's interceptors still check
    # every memcpy, memmove and free the framework makes; so their build leaves JUCE's own modules
    # (nimbrel_juce) uninstrumented and compiled exactly as in the normal build, which lets the
    # compiler cache serve them instead of a second, slow build of the framework. Our code, the
    # plug-in wrappers and the tests stay instrumented. ThreadSanitizer must see every
    # synchronisation, the framework's included, and a fuzzer must be guided through the
    # framework's parsers (XML, value trees), so their builds instrument everything.
    if("thread" IN_LIST NIMBREL_SANITIZE OR "fuzzer-no-link" IN_LIST NIMBREL_SANITIZE)
        set(_nimbrel_instrumented 1)
    else()
        set(_nimbrel_instrumented "$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,nimbrel_juce>>")
    endif()
    add_compile_options("$<${_nimbrel_instrumented}:-fsanitize=${_nimbrel_sanitizers};-fno-omit-frame-pointer;-g>")
    add_link_options(-fsanitize=${_nimbrel_sanitizers})
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/NimbrelBuildInfo.h.in
               ${CMAKE_BINARY_DIR}/generated/NimbrelBuildInfo.h @ONLY)
add_library(nimbrel_build_info INTERFACE)
target_include_directories(nimbrel_build_info INTERFACE ${CMAKE_BINARY_DIR}/generated)
