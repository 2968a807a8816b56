# cmake -DEMULATOR=... -DPROGRAM=cellora.exe -DWORK=dir -DEXPECTED_OUTPUT=file
#       -DEXPECTED_LOG=file -P cli_no_battery.cmake
# Runs `cellora --cli` from a fresh copy, with another working directory, and
# compares the output and the new log with the expected bytes.
foreach(var PROGRAM WORK EXPECTED_OUTPUT EXPECTED_LOG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/program ${WORK}/elsewhere)
file(COPY ${PROGRAM} DESTINATION ${WORK}/program)
get_filename_component(name ${PROGRAM} NAME)

execute_process(
  COMMAND ${EMULATOR} ${WORK}/program/${name} --cli
  WORKING_DIRECTORY ${WORK}/elsewhere
  OUTPUT_FILE ${WORK}/output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)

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

if(NOT status STREQUAL "0")
  message(SEND_ERROR "exit status ${status}, expected 0\n${errors}")
  set(failed TRUE)
endif()
expect_same_bytes("console output" ${WORK}/output ${EXPECTED_OUTPUT})
expect_same_bytes("log beside the program" ${WORK}/program/battery_log.csv ${EXPECTED_LOG})
if(EXISTS ${WORK}/elsewhere/battery_log.csv)
  message(SEND_ERROR "a log was written in the working directory of the caller")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "cellora --cli without a battery: see above")
endif()
