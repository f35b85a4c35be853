# Runs the input-geometry host (HOST) and checks its exit status, its result
# lines (the subnet it built, then its copy loaded from an asset) and its last
# line, which the library prints as it unloads.
execute_process(COMMAND ${HOST} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host exited with ${status}: ${err}")
endif()
if(NOT out MATCHES "\ngrid \\+ curve -> xform: 2 parts, y from 2 to 4\n  mesh part: 22 points, 9 faces\n  curve part: 6 points, 1 curves\nasset: [0-9]+ bytes\nloaded asset: 2 parts, y from 2 to 4\n  mesh part: 22 points, 9 faces\n  curve part: 6 points, 1 curves\n")
  message(FATAL_ERROR "host result lines missing:\n${out}")
endif()
if(NOT out MATCHES "\nIn using: 0 bytes\n$")
  message(FATAL_ERROR "tracked bytes left at unload:\n${out}")
endif()
