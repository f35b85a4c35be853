# Fails when a file of one layer includes a header of a layer it may not use.
# Files under engine/<layer>/ and tests/<layer>/ belong to that layer,
# tests/capi_internal to capi. zorvan.h is the C API's contract: only capi and
# the C API tests (tests/capi) include it, and the C API tests include nothing
# else of the engine.
# Usage: cmake -DROOT=<source tree> [-DSTAMP=<file>] -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
list(APPEND ZV_LAYER_USES_capi header)
set(ZV_LAYER_USES_capitests header)

# The layer of a file below ROOT ("" for none).
function(layer_of file out)
  set(layer "")
  if(file STREQUAL "engine/include/zorvan.h")
    set(layer header)
  elseif(file MATCHES "^tests/capi/")
    set(layer capitests)
  elseif(file MATCHES "^tests/capi_internal/")
    set(layer capi)
  elseif(file MATCHES "^(engine|tests)/([^/]+)/")
    if(CMAKE_MATCH_2 IN_LIST ZV_LAYERS)
      set(layer ${CMAKE_MATCH_2})
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.c)

set(errors "")
foreach(file ${files})
  layer_of(${file} layer)
  if("${layer}" STREQUAL "")
    continue()
  endif()
  set(allowed ${layer} ${ZV_LAYER_USES_${layer}})
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    # Quoted includes resolve next to the file, then in tests/, engine/ and engine/include/.
    set(target "")
    foreach(candidate ${dir}/${header} tests/${header} engine/${header} engine/include/${header})
      if(EXISTS ${ROOT}/${candidate})
        set(target ${candidate})
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      continue()
    endif()
    layer_of(${target} used)
    if(NOT "${used}" STREQUAL "" AND NOT used IN_LIST allowed)
      string(APPEND errors "  ${file} (${layer}) includes ${header} (${used})\n")
    endif()
  endforeach()
endforeach()

if(errors)
  list(JOIN ZV_LAYERS ", " order)
  message(FATAL_ERROR "Includes against the layer order "
    "(${order}; zorvan.h for capi and the C API tests only):\n${errors}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
