# Runs check_layers.cmake on small trees in WORK: a wrong-way include, a
# zorvan.h outside the C API and an engine header in a C API test must each
# fail it with a message that lists every layer in order, and a tree that
# keeps the order must pass.
# Usage: cmake -DWORK=<scratch folder> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/engine/include/zorvan.h "")
  file(WRITE ${root}/engine/core/detail.h "")
  file(WRITE ${root}/engine/session/session.h "#include \"core/detail.h\"\n")
  file(WRITE ${root}/engine/capi/capi_call.h "#include \"session/session.h\"\n#include \"zorvan.h\"\n")
  file(WRITE ${root}/tests/capi/capi_test.cpp "#include \"zorvan.h\"\n")
endfunction()

# A refusal names every layer, innermost first.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
list(JOIN ZV_LAYERS ", " ZV_LAYER_ORDER)

function(expect_check root should_pass what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${errors}")
  if(should_pass AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: refused\n${errors}")
  elseif(NOT should_pass AND result EQUAL 0)
    message(FATAL_ERROR "${what}: accepted")
  elseif(NOT should_pass AND NOT flat MATCHES "\\(${ZV_LAYER_ORDER};")
    message(FATAL_ERROR "${what}: the refusal does not list the layers (${ZV_LAYER_ORDER})\n${errors}")
  endif()
endfunction()

write_tree(${WORK}/ordered)
expect_check(${WORK}/ordered TRUE "a tree in layer order")

write_tree(${WORK}/upward)
file(WRITE ${WORK}/upward/engine/core/detail.h "#include \"session/session.h\"\n")
expect_check(${WORK}/upward FALSE "core including session")

write_tree(${WORK}/header)
file(APPEND ${WORK}/header/engine/session/session.h "#include \"zorvan.h\"\n")
expect_check(${WORK}/header FALSE "session including zorvan.h")

write_tree(${WORK}/capitest)
file(APPEND ${WORK}/capitest/tests/capi/capi_test.cpp "#include \"core/detail.h\"\n")
expect_check(${WORK}/capitest FALSE "a C API test including an engine header")

write_tree(${WORK}/testlayer)
file(WRITE ${WORK}/testlayer/tests/core/detail_test.cpp "#include \"session/session.h\"\n")
expect_check(${WORK}/testlayer FALSE "a core test including session")
