# Compiler launcher, warnings, sanitizers and the project-wide Qt strictness switches.

# Unity builds compile sources in batches: the headers, and the template and inline code they
# bring, are compiled once a batch instead of once a file. File-local helpers therefore need
# names that are unique within their target. Small batches suit a developer's incremental
# build, where a change recompiles a few neighbours, not a quarter of the library; a clean build
# (CI) is quickest with large ones: two batches merged compile in about two thirds of the time.
option(VELLORA_UNITY_BUILD "Compile sources in batches" ON)
set(VELLORA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one batch of the libraries")
set(VELLORA_TEST_UNITY_BATCH_SIZE 4 CACHE STRING "Sources in one batch of a test executable")
if(VELLORA_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELLORA_UNITY_BATCH_SIZE})
endif()

find_program(VELLORA_CCACHE ccache)
if(VELLORA_CCACHE)
    # Without these two sloppiness settings ccache refuses every source compiled with a
    # precompiled header, which is all of them. The base directory and an unhashed working
    # directory let two checkouts of the project share cached objects.
    set(vellora_ccache_launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        "${VELLORA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${vellora_ccache_launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${vellora_ccache_launcher})
endif()

# lld links the shared libraries and the test programs four to six times faster than the system
# linker (a test program 0.6-1.5 s instead of 4-6 s); the build uses it where it is installed.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELLORA_HAS_LLD)
if(VELLORA_HAS_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Each library and the tests name one header of stable Qt, standard and test-framework headers
# that all their sources see first. GCC's precompiled form of them costs more than it saves here:
# every unit maps a 190-230 MB image and emits debug information for what it declares, and a
# unit compiled with the header included as text took 17-30 % less CPU (a 32-source library
# batch 93 s instead of 112 s, a widget test batch 52 s instead of 74 s, a one-file test 10 s
# instead of 17 s). The switch keeps the precompiled form within reach for other compilers.
option(VELLORA_PRECOMPILED_HEADERS "Precompile the shared headers instead of including them" OFF)

# vellora_shared_header(<target> <header>): `header` comes before every source of `target`.
function(vellora_shared_header target header)
    if(VELLORA_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE "${header}")
    else()
        target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
    endif()
endfunction()

add_library(vellora_compile_options INTERFACE)
target_compile_options(vellora_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(vellora_compile_options INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(VELLORA_WARNINGS_AS_ERRORS)
    target_compile_options(vellora_compile_options INTERFACE -Werror)
endif()

if(VELLORA_SANITIZE)
    set(vellora_sanitizers -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_compile_options(vellora_compile_options INTERFACE ${vellora_sanitizers})
    target_link_options(vellora_compile_options INTERFACE ${vellora_sanitizers})
endif()

# The fuzzing build (scripts/fuzz): clang's libFuzzer instruments the library and the fuzz
# targets for coverage, and AddressSanitizer and UndefinedBehaviorSanitizer turn a memory error
# or undefined behaviour into a crash that libFuzzer keeps as a finding.
option(VELLORA_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
if(VELLORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELLORA_FUZZ needs clang (scripts/fuzz configures clang-14)")
    endif()
    set(vellora_fuzz_sanitizers -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only)
    target_compile_options(vellora_compile_options INTERFACE ${vellora_fuzz_sanitizers})
    target_link_options(vellora_compile_options INTERFACE -fsanitize=address,undefined)
endif()
