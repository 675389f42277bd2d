# Robustness gates (run by tools/robustness.sh):
# - KALLISTOR_SANITIZE: every target built with AddressSanitizer and
#   UndefinedBehaviorSanitizer; any report aborts the process, so a test that
#   triggers one fails.
# - KALLISTOR_FUZZ: the libFuzzer targets of fuzz/ (clang only).
# Without either option the fuzz targets are still built as replay programs that run
# their checked-in corpora once, so every past finding stays a test in every build.

option(KALLISTOR_SANITIZE "Build everything with AddressSanitizer and UBSan" OFF)
option(KALLISTOR_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

# float-cast-overflow is not part of GCC's "undefined" group: a huge value cast to a
# pixel coordinate or an index is undefined behaviour we want to hear about.
set(kallistor_sanitizer_flags -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(KALLISTOR_SANITIZE OR KALLISTOR_FUZZ)
  # Every target links kallistor_core, which carries kallistor_warnings.
  target_compile_options(kallistor_warnings INTERFACE ${kallistor_sanitizer_flags})
  target_link_options(kallistor_warnings INTERFACE ${kallistor_sanitizer_flags})
endif()

if(KALLISTOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KALLISTOR_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage feedback for the code under test; the targets add the fuzzer's main.
  target_compile_options(kallistor_warnings INTERFACE -fsanitize=fuzzer-no-link)
endif()

# name -> libraries beyond the core
set(kallistor_fuzz_targets parse_number commit_edit calc_input sweep_plan select_list
    calc_arguments window_command_line message_catalog batch_lines prefixed_number)
set(kallistor_fuzz_libraries_calc_input Kallistor::Cli)
set(kallistor_fuzz_libraries_calc_arguments Kallistor::Cli)
set(kallistor_fuzz_libraries_batch_lines Kallistor::Cli)
# name -> sources beyond the target's own: the window program's command line is read
# without Qt, and the fuzz build has no window to take it from.
set(kallistor_fuzz_sources_window_command_line src/app/command_line.cpp)

foreach(name IN LISTS kallistor_fuzz_targets)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
    continue()
  endif()
  set(sources fuzz/${name}_fuzz.cpp ${kallistor_fuzz_sources_${name}})
  if(KALLISTOR_FUZZ)
    add_executable(fuzz_${name} ${sources})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(KALLISTOR_BUILD_TESTS)
    add_executable(fuzz_${name} ${sources} fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name}
             COMMAND fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz-replay)
  else()
    continue()
  endif()
  target_link_libraries(fuzz_${name} PRIVATE Kallistor::Core nlohmann_json::nlohmann_json
                                            ${kallistor_fuzz_libraries_${name}})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(fuzz_${name} PRIVATE KALLISTOR_VERSION="${PROJECT_VERSION}")
endforeach()
