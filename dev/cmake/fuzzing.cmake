# The fuzzing harnesses in the main build and its tests, when a clang with
# libFuzzer is present: fuzz/ is built as a project of its own with that
# clang into build/fuzz, and each harness runs as a test for
# KESTRA_FUZZ_SECONDS from its seeds (the tests run in parallel with the
# rest). A fault a harness finds fails its test and leaves the input in
# build/fuzz (fuzz/README.md).
option(KESTRA_FUZZ "build the fuzzing harnesses and run them as tests when clang has libFuzzer" ON)
set(KESTRA_FUZZ_SECONDS 15 CACHE STRING "how long each fuzzing test runs, in seconds")

if(KESTRA_FUZZ)
  find_program(KESTRA_FUZZ_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16
                                     clang++-15 clang++-14)
  set(_fuzz_ok FALSE)
  if(KESTRA_FUZZ_CXX)
    # A one-line harness must build with the runtimes the real ones need.
    set(_probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(MAKE_DIRECTORY ${_probe_dir})
    file(WRITE ${_probe_dir}/probe.cpp
         "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(
      COMMAND ${KESTRA_FUZZ_CXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
      WORKING_DIRECTORY ${_probe_dir}
      RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
    if(_probe_result EQUAL 0)
      set(_fuzz_ok TRUE)
    endif()
  endif()

  if(_fuzz_ok)
    message(STATUS "Fuzzing harnesses: built with ${KESTRA_FUZZ_CXX}, run ${KESTRA_FUZZ_SECONDS} s each")
    include(ExternalProject)
    set(KESTRA_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(kestra_fuzz
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/dev/fuzz
      BINARY_DIR ${KESTRA_FUZZ_DIR}
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KESTRA_FUZZ_CXX} -DKESTRA_WERROR=${KESTRA_WERROR}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      USES_TERMINAL_BUILD OFF)
    file(GLOB _harnesses CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dev/fuzz/*_fuzz.cpp)
    foreach(harness ${_harnesses})
      get_filename_component(_name ${harness} NAME_WE)
      string(REGEX REPLACE "_fuzz$" "" _reader ${_name})
      add_test(NAME fuzz.${_reader}
               COMMAND ${PROJECT_SOURCE_DIR}/dev/fuzz/run.sh ${KESTRA_FUZZ_DIR} ${KESTRA_FUZZ_SECONDS} ${_reader})
      math(EXPR _limit "${KESTRA_FUZZ_SECONDS} + 60")
      # Started first, so that the other tests run beside them.
      set_tests_properties(fuzz.${_reader} PROPERTIES TIMEOUT ${_limit} LABELS fuzz COST 1000)
    endforeach()
  else()
    message(STATUS "Fuzzing harnesses: no clang with libFuzzer found, not built "
                   "(Debian: clang libclang-rt-dev)")
  endif()
endif()
