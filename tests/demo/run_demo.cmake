# Runs the demonstration and checks its whole observable behaviour.
#   -DDEMO=<path> [-DEMULATOR=<list>] -DEXPECTED=<file> -DMODE=normal|full_stdout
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

execute_process(COMMAND ${EMULATOR} "${DEMO}"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "standard output differs.\nGot:\n${out}\nExpected:\n${expected}")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "standard error is not empty:\n${err}")
endif()
