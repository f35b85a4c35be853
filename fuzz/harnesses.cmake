# The fuzz harnesses, one per reader, each with its seed corpus (corpus/NAME) and, for formats with
# keywords, a dictionary (NAME.dict). Shared by the libFuzzer tree (fuzz/CMakeLists.txt) and the
# sanitizer tree's seed replay (tests/CMakeLists.txt).
set(ZV_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZV_FUZZ_HARNESSES graph_document asset_document geometry_json group_pattern expression obj png exr
  wrangle_source scene_code)
# The leak checker's options for a harness's seed run.
set(ZV_FUZZ_ASAN_ENV "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1")

# zv_add_fuzz_harness(TARGET NAME [SOURCES...]): the harness NAME built as TARGET with the extra
# sources, linked with what it reads through.
function(zv_add_fuzz_harness target name)
  add_executable(${target} ${ZV_FUZZ_DIR}/${name}_fuzzer.cpp ${ARGN})
  if(name STREQUAL "scene_code")
    # The code generator reaches no engine code.
    target_link_libraries(${target} PRIVATE zorvan_codegen)
    return()
  endif()
  target_link_libraries(${target} PRIVATE zorvan_internal)
  if(name MATCHES "^(graph_document|asset_document|wrangle_source)$")
    if(NOT TARGET zv_fuzz_session_reads)
      add_library(zv_fuzz_session_reads STATIC ${ZV_FUZZ_DIR}/session_reads.cpp)
      target_link_libraries(zv_fuzz_session_reads PUBLIC zorvan_internal)
    endif()
    target_link_libraries(${target} PRIVATE zv_fuzz_session_reads)
  endif()
endfunction()

# zv_fuzz_seed_environment(TEST NAME): the checkers' options for the seed run of harness NAME.
function(zv_fuzz_seed_environment test name)
  set(env ${ZV_FUZZ_ASAN_ENV})
  if(name STREQUAL "exr")
    list(APPEND env "LSAN_OPTIONS=suppressions=${ZV_FUZZ_DIR}/exr_lsan.supp")
  endif()
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
endfunction()
