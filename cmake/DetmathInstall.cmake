# SPDX-License-Identifier: MIT
# Installation: the public headers, the libraries, a CMake package
# (find_package(detmath) gives detmath::linalg, detmath::util,
# detmath::common and detmath::detmath, which is both libraries), one
# pkg-config file per library and detmath.pc for both, and the licence.
include(CMakePackageConfigHelpers)

set(DETMATH_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/detmath"
    CACHE STRING "Where the CMake package files go, relative to the prefix")

# Every header of each public include directory, whatever headers are added
# there later.
foreach(dir include linalg/include util/include)
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}/"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES "${PROJECT_BINARY_DIR}/include/detmath/version.h"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/detmath")

install(TARGETS detmath_common detmath_linalg detmath_util detmath_all
    EXPORT detmathTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(EXPORT detmathTargets
    NAMESPACE detmath::
    DESTINATION "${DETMATH_INSTALL_CMAKEDIR}")

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/detmathConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/detmathConfig.cmake"
    INSTALL_DESTINATION "${DETMATH_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/detmathConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/detmathConfig.cmake"
              "${PROJECT_BINARY_DIR}/detmathConfigVersion.cmake"
    DESTINATION "${DETMATH_INSTALL_CMAKEDIR}")

# pkg-config. A static library needs DETMATH_STATIC (see export.h), and
# nothing beyond the C library and its mathematical functions: the C++ in
# the libraries needs no C++ runtime.
if(BUILD_SHARED_LIBS)
    set(DETMATH_PC_CFLAGS "")
else()
    set(DETMATH_PC_CFLAGS " -DDETMATH_STATIC")
endif()
# A static archive brings none of its own dependencies, and plain
# "pkg-config --libs" (without --static, as meson and autotools ask) reads
# only Libs: there the mathematical library must stand beside ours. A shared
# library records its own dependency on it.
set(DETMATH_PC_LIBS_PRIVATE "")
set(DETMATH_PC_LIBS_EXTRA "")
if(DETMATH_HAVE_LIBM)
    if(BUILD_SHARED_LIBS)
        set(DETMATH_PC_LIBS_PRIVATE "-lm")
    else()
        set(DETMATH_PC_LIBS_EXTRA " -lm")
    endif()
endif()
file(RELATIVE_PATH DETMATH_PC_PREFIX_FROM_PCFILEDIR
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" DETMATH_PC_PREFIX_FROM_PCFILEDIR "${DETMATH_PC_PREFIX_FROM_PCFILEDIR}")
foreach(name linalg util)
    set(DETMATH_PC_NAME ${name})
    configure_file("${CMAKE_CURRENT_LIST_DIR}/detmath.pc.in"
        "${PROJECT_BINARY_DIR}/detmath-${name}.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/detmath-${name}.pc"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/detmath-all.pc.in" "${PROJECT_BINARY_DIR}/detmath.pc"
    @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/detmath.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
