# SPDX-License-Identifier: MIT
# The oldest compilers the project is built and tested with. An older one
# stops the configuration here, with the version it needs, instead of
# failing later on a flag or a C++20 feature it does not know.
set(DETMATH_MIN_GNU 12)
set(DETMATH_MIN_Clang 14)
set(DETMATH_MIN_AppleClang 14)

foreach(lang C CXX)
    set(id "${CMAKE_${lang}_COMPILER_ID}")
    set(version "${CMAKE_${lang}_COMPILER_VERSION}")
    if(DEFINED DETMATH_MIN_${id} AND version VERSION_LESS DETMATH_MIN_${id})
        message(FATAL_ERROR
            "detmath needs GCC 12, Clang 14 or Apple Clang 14, or newer; the ${lang} compiler "
            "${CMAKE_${lang}_COMPILER} is ${id} ${version}. Choose another in a new build "
            "directory: CC=gcc-12 CXX=g++-12 cmake ..., or -DCMAKE_${lang}_COMPILER=...")
    endif()
endforeach()
