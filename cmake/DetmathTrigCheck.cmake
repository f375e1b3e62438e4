# SPDX-License-Identifier: MIT
# trig_check: the exhaustive check of the trig functions and the mathf
# exponentials, logarithms and powers. It compares with
# MPFR where the library is found (Debian's libmpfr-dev); a cross build has
# none and compares with a file of expected bits instead.
find_package(Threads REQUIRED)
find_path(DETMATH_MPFR_INCLUDE_DIR mpfr.h)
find_library(DETMATH_MPFR_LIBRARY mpfr)
find_library(DETMATH_GMP_LIBRARY gmp)

add_executable(trig_check "${PROJECT_SOURCE_DIR}/tests/linalg/trig_check.cpp")
target_link_libraries(trig_check PRIVATE detmath_linalg_objects Threads::Threads)
target_include_directories(trig_check PRIVATE "${PROJECT_SOURCE_DIR}/linalg/src")
detmath_warnings(trig_check)
detmath_exact_math(trig_check)
if(DETMATH_MPFR_INCLUDE_DIR AND DETMATH_MPFR_LIBRARY AND DETMATH_GMP_LIBRARY)
    target_include_directories(trig_check SYSTEM PRIVATE "${DETMATH_MPFR_INCLUDE_DIR}")
    target_link_libraries(trig_check PRIVATE "${DETMATH_MPFR_LIBRARY}" "${DETMATH_GMP_LIBRARY}")
    target_compile_definitions(trig_check PRIVATE DETMATH_TRIG_CHECK_MPFR)
    message(STATUS "trig_check: against MPFR (${DETMATH_MPFR_LIBRARY})")
else()
    message(STATUS "trig_check: MPFR not found; compares with a file of expected bits")
endif()
