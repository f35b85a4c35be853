# Runs the demonstration host (DEMO) and checks its exit status, its result
# line and its last line, which the library prints as it unloads.
execute_process(COMMAND ${DEMO} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "demo exited with ${status}: ${err}")
endif()
if(NOT out MATCHES "\nbox -> xform -> merge: 112 points, 108 primitives\n")
  message(FATAL_ERROR "demo result line missing:\n${out}")
endif()
if(NOT out MATCHES "\nIn using: 0 bytes\n$")
  message(FATAL_ERROR "tracked bytes left at unload:\n${out}")
endif()
