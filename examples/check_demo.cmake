# Runs the demonstration host (DEMO) and checks its exit status, its result
# lines and its last line, which the library prints as it unloads.
execute_process(COMMAND ${DEMO} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "demo exited with ${status}: ${err}")
endif()
if(NOT out MATCHES "\nbox -> xform -> merge: 112 points, 108 primitives\n")
  message(FATAL_ERROR "demo result line missing:\n${out}")
endif()
if(NOT out MATCHES "\nat 0 s: x from -1 to 1\nat 1 s: x from -0.5 to 4\n")
  message(FATAL_ERROR "demo key lines missing:\n${out}")
endif()
# sin(x) * 0.5 at the first four grid points, x = -5 + 10 i / 9.
if(NOT out MATCHES "\ngrid -> attribwrangle heights: \\(-5\\.0000, 0\\.4795\\) \\(-3\\.8889, 0\\.3398\\) \\(-2\\.7778, -0\\.1779\\) \\(-1\\.6667, -0\\.4977\\)\n")
  message(FATAL_ERROR "demo wrangle line missing:\n${out}")
endif()
# The grid's 81 quads as one piece: 36 boundary points kept, 100 front points and two
# rings of 36; 81 front faces and three rows of 36 side faces.
if(NOT out MATCHES "\ngrid -> polyextrude: 208 points, 189 primitives\n")
  message(FATAL_ERROR "demo extrusion line missing:\n${out}")
endif()
# Normals of three components on every vertex; the side group holds the 108 side faces.
if(NOT out MATCHES "\nvertex N: 3 components; extrudeSide: 108 faces\n")
  message(FATAL_ERROR "demo extrusion groups line missing:\n${out}")
endif()
if(NOT out MATCHES "\nIn using: 0 bytes\n$")
  message(FATAL_ERROR "tracked bytes left at unload:\n${out}")
endif()
