# cmake -DEMULATOR=... -DPROGRAM=cellora.exe -DWORK=dir -DEXPECTED_OUTPUT=file
#       -DEXPECTED_LOG=file -P cli_no_battery.cmake
# Runs `cellora --cli` from a fresh copy, with another working directory, and
# compares the output and the new log with the expected bytes.
foreach(var PROGRAM WORK EXPECTED_OUTPUT EXPECTED_LOG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(failed FALSE)
function(expect_same_bytes what actual expected)
  if(NOT EXISTS ${actual})
    message(SEND_ERROR "${what}: ${actual} does not exist")
    set(failed TRUE PARENT_SCOPE)
    return()
  endif()
  file(READ ${actual} actual_hex HEX)
  file(READ ${expected} expected_hex HEX)
  if(NOT actual_hex STREQUAL expected_hex)
    file(READ ${actual} actual_text)
    file(READ ${expected} expected_text)
    message(SEND_ERROR "${what} differs\n--- expected:\n${expected_text}\n"
      "--- actual:\n${actual_text}\n--- expected bytes: ${expected_hex}\n"
      "--- actual bytes:   ${actual_hex}")
    set(failed TRUE PARENT_SCOPE)
  endif()
endfunction()

# Once with the output in a file, once through a pipe into another program:
# the window build is linked for the GUI subsystem and must print to both.
# (OUTPUT_VARIABLE would not do for the pipe: CMake drops the CR of CR LF.)
get_filename_component(name ${PROGRAM} NAME)
foreach(into file pipe)
  set(run ${WORK}/${into})
  file(REMOVE_RECURSE ${run})
  file(MAKE_DIRECTORY ${run}/program ${run}/elsewhere)
  file(COPY ${PROGRAM} DESTINATION ${run}/program)
  if(into STREQUAL "pipe")
    set(reader COMMAND cat)
  else()
    set(reader)
  endif()
  execute_process(
    COMMAND ${EMULATOR} ${run}/program/${name} --cli
    ${reader}
    WORKING_DIRECTORY ${run}/elsewhere
    OUTPUT_FILE ${run}/output
    ERROR_VARIABLE errors
    RESULTS_VARIABLE statuses
    TIMEOUT 120)
  list(GET statuses 0 status)

  if(NOT status STREQUAL "0")
    message(SEND_ERROR "${into}: exit status ${status}, expected 0\n${errors}")
    set(failed TRUE)
  endif()
  expect_same_bytes("console output into a ${into}" ${run}/output ${EXPECTED_OUTPUT})
  expect_same_bytes("log beside the program" ${run}/program/battery_log.csv ${EXPECTED_LOG})
  if(EXISTS ${run}/elsewhere/battery_log.csv)
    message(SEND_ERROR "a log was written in the working directory of the caller")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "cellora --cli without a battery: see above")
endif()
