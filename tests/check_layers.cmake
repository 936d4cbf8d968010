# Checks that every source file of src/ includes only headers of its own folder
# or of the folders below it: core < problem < grid < motion < collide < run < ui < app.
# The front ends live in app: vorta's main opens the window of ui, vorta-batch
# uses the solver alone; ui never reaches into a front end.
# Run as: cmake -DSRC=<repo>/src -P check_layers.cmake
set(order core problem grid motion collide run ui app)
set(bad "")
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.hpp ${SRC}/*.cpp)
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" folder "${f}")
  list(FIND order ${folder} own)
  if(own EQUAL -1)
    continue()
  endif()
  file(STRINGS ${SRC}/${f} includes REGEX "^#include \"[a-z]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target "${line}")
    list(FIND order ${target} level)
    if(level GREATER own)
      string(APPEND bad "  ${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Includes that reach a layer above their own:\n${bad}")
endif()
