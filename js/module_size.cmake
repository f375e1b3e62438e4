# SPDX-License-Identifier: MIT
# Reports the size of the WebAssembly module and fails above LIMIT bytes.
#   -DMODULE=<file> -DLIMIT=<bytes>
file(SIZE "${MODULE}" size)
math(EXPR kib "(${size} + 1023) / 1024")
message(STATUS "${MODULE}: ${size} bytes (${kib} KiB; limit ${LIMIT})")
if(size GREATER LIMIT)
    message(FATAL_ERROR "the module is larger than ${LIMIT} bytes")
endif()
