# SPDX-License-Identifier: MIT
# Runs one README program and compares what it writes with the README.
#   -DPROGRAM=<path> [-DEMULATOR=<list>] -DEXPECTED=<prefix of .stdout/.stderr>
# A Windows program writes its text streams with CRLF line ends; they are
# compared as LF.
execute_process(COMMAND ${EMULATOR} "${PROGRAM}"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
set(failed "")
if(NOT status EQUAL 0)
    string(APPEND failed "exit status ${status}\n")
endif()
foreach(stream stdout stderr)
    if(stream STREQUAL "stdout")
        set(name "standard output")
        string(REPLACE "\r\n" "\n" got "${out}")
    else()
        set(name "standard error")
        string(REPLACE "\r\n" "\n" got "${err}")
    endif()
    file(READ "${EXPECTED}.${stream}" expected)
    if(NOT got STREQUAL expected)
        string(APPEND failed "${name} differs from the README.\n"
            "Got:\n${got}\nThe README shows:\n${expected}\n")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
