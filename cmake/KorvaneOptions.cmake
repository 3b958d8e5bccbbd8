# Compiler warnings and the sanitizer / fuzzer switches shared by every target.
# Every target in this tree is our own (libraries from the system come in through -isystem
# include paths, whose warnings the compiler does not report), so warnings stop the build.
# KORVANE_WERROR=OFF lets a newer compiler with new warnings build anyway.
# Sanitizer builds keep the warnings but not as errors: the instrumentation makes GCC's
# flow analysis report false array-bounds and maybe-uninitialized warnings inside the
# standard library, and the plain build already holds our code to no warnings.
option(KORVANE_WERROR "Treat compiler warnings in Korvane's own code as errors" ON)
add_compile_options(-Wall -Wextra)
if(KORVANE_WERROR AND (NOT KORVANE_SANITIZE OR KORVANE_SANITIZE STREQUAL ""))
  add_compile_options(-Werror)
endif()

# A quick build checks behaviour, not speed (CI): lighter optimisation and no debug information
# take about half the compile time of the default build. Sanitizer builds set their own level below.
option(KORVANE_QUICK_BUILD "Build with -O1 and without debug information" OFF)
if(KORVANE_QUICK_BUILD)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -DNDEBUG")
endif()

# Sanitizer builds are for finding faults, not for speed: lighter optimisation and line-only
# debug information build markedly faster and still give exact stack traces.
if(KORVANE_SANITIZE STREQUAL "address" OR KORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-O1 -g1)
endif()

if(KORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The instrumentation makes GCC warn about std::function inside <regex> as maybe
  # uninitialized, once per file that uses it; silence that noise.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
elseif(KORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KORVANE_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(KORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVANE_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Helper for the tests: one GoogleTest executable per call, registered with CTest.
# OWN_MAIN: the test brings its own main() (e.g. to create a QApplication first).
function(korvane_add_gtest name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test discovery passes a single environment entry reliably; the tree locations are
  # compiled in as well so a test run by hand finds its fixtures and programs.
  target_compile_definitions(${name} PRIVATE KORVANE_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KORVANE_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "KORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
