# SPDX-License-Identifier: MIT
# Runs the demonstration and checks its whole observable behaviour.
#   -DDEMO=<path> [-DEMULATOR=<list>] -DEXPECTED=<file> -DMODE=normal|full_stdout
#   [-DLINE_END=crlf]
if(MODE STREQUAL "full_stdout")
    # Standard output on a full device: a failure, reported in one line.
    execute_process(COMMAND ${EMULATOR} "${DEMO}"
        OUTPUT_FILE /dev/full
        ERROR_VARIABLE err
        RESULT_VARIABLE status)
    if(status EQUAL 0)
        message(FATAL_ERROR "exit status 0 although standard output could not be written")
    endif()
    string(REGEX MATCHALL "\n" newlines "${err}")
    list(LENGTH newlines lines)
    if(NOT lines EQUAL 1)
        message(FATAL_ERROR "expected one line on standard error, got:\n${err}")
    endif()
    return()
endif()

# Standard output goes through a file and is compared as bytes: an output
# variable would have every carriage return before a newline removed.
get_filename_component(out_file "${DEMO}.stdout" ABSOLUTE)
execute_process(COMMAND ${EMULATOR} "${DEMO}"
    OUTPUT_FILE "${out_file}"
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}")
endif()
file(READ "${out_file}" out_bytes HEX)
file(READ "${EXPECTED}" expected)
if(LINE_END STREQUAL "crlf")
    # A Windows program's standard output is in text mode.
    string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
string(HEX "${expected}" expected_bytes)
if(NOT out_bytes STREQUAL expected_bytes)
    file(READ "${out_file}" out)
    message(FATAL_ERROR "standard output differs.\nGot:\n${out}\nExpected:\n${expected}\n"
        "Got bytes:\n${out_bytes}\nExpected bytes:\n${expected_bytes}")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "standard error is not empty:\n${err}")
endif()
