# vorta without a display: one line on standard error and exit status 2.
# Run as: cmake -DVORTA=<path of vorta> -P no_display.cmake
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${VORTA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines n)
if(NOT rc EQUAL 2 OR NOT n EQUAL 1 OR NOT err MATCHES "^vorta: no display" OR NOT out STREQUAL "")
  message(FATAL_ERROR "expected one line and status 2, got status ${rc}:\n${out}${err}")
endif()
