# SPDX-License-Identifier: MIT
# <detmath/detmath.h> includes every other public header.
#   -DUMBRELLA=<detmath.h> "-DHEADER_DIRS=<dir;dir...>"
file(READ "${UMBRELLA}" text)
set(missing "")
foreach(dir IN LISTS HEADER_DIRS)
    file(GLOB headers RELATIVE "${dir}" "${dir}/detmath/*.h")
    foreach(header IN LISTS headers)
        if(NOT header STREQUAL "detmath/detmath.h"
           AND NOT text MATCHES "\n#include <${header}>\n")
            list(APPEND missing "${header}")
        endif()
    endforeach()
endforeach()
if(missing)
    message(FATAL_ERROR "${UMBRELLA} does not include: ${missing}")
endif()
