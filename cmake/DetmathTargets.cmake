# SPDX-License-Identifier: MIT
# Helpers shared by every target of the project.
include(GNUInstallDirs)
include(CheckLibraryExists)

# The C library's mathematical functions are a library of their own on most
# Unix systems; the libraries link it, as a C program would.
check_library_exists(m sqrtf "" DETMATH_HAVE_LIBM)

# Warnings for the project's own code; errors where the build asks for it.
function(detmath_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
        if(DETMATH_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${DETMATH_WARNINGS_AS_ERRORS}>:/WX>)
    endif()
endfunction()

# Floating-point code generation that keeps every documented rounding:
# multiplies and adds are never fused and never reordered, whatever the
# consumer put in CMAKE_<LANG>_FLAGS (target options come after those, and
# the later flag wins).
function(detmath_exact_math target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -ffp-contract=off
            -fno-fast-math
            -fno-unsafe-math-optimizations
            -fno-associative-math
            -fno-reciprocal-math
            -fno-finite-math-only
            -fsigned-zeros
            $<$<CXX_COMPILER_ID:Clang>:-fno-approx-func>
            # WebAssembly has no floating-point exception flags, and clang
            # warns that it cannot model the exceptions that
            # -fno-unsafe-math-optimizations asks it to keep; exceptions
            # never change a rounded result.
            $<$<PLATFORM_ID:WASI>:-Wno-unsupported-floating-point-opt>
            # GCC 12's straight-line vectoriser forms fused multiply-add-
            # subtract instructions (vfmsubadd) from alternating sums, such
            # as the quaternion product's lanes, on targets with FMA, even
            # under -ffp-contract=off.
            $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /fp:precise /fp:contract-)
    endif()
    detmath_keep_fp_mode(${target})
endfunction()

# With DETMATH_OPTIMISE_ALWAYS, the target is compiled optimised in every
# build type that is not an optimised one already (Debug, none, or a
# parent's own): -O3 comes after the build type's flags, and the later
# flag wins; -g and the rest stay.
function(detmath_optimised target)
    if(DETMATH_OPTIMISE_ALWAYS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            $<$<NOT:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-O3>)
    endif()
endfunction()

# Linking with -ffast-math or -funsafe-math-optimizations (in
# CMAKE_<LANG>_FLAGS, which the compiler driver also sees when it links) adds
# start-up code that switches the whole process to flushing subnormals to
# zero, in executables and shared libraries alike. The negations later on
# the link line make GCC's and Clang's drivers leave that code out. (-Ofast
# cannot be undone this way.)
function(detmath_keep_fp_mode target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -fno-fast-math -fno-unsafe-math-optimizations)
    endif()
endfunction()

# The libraries' C++ needs nothing of the C++ runtime, so that a C program
# links them with the C compiler and nothing but the C library: no exceptions
# (no personality routine, no unwinding calls), no run-time type information.
# Mutable state lives in constant-initialised variables, never in
# function-local statics, whose guards are runtime calls too
# (.ci/steps/80-package.sh checks each installed library's undefined symbols).
function(detmath_no_cxx_runtime target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    endif()
endfunction()

# detmath_add_library(NAME <name> SOURCES <files...>)
#
# Builds the sources once as an object library <name>_objects, which the
# tests link directly (they reach internal functions), and makes the public
# library detmath_<name> (static, or shared with BUILD_SHARED_LIBS) from
# those objects, with the alias detmath::<name>.
function(detmath_add_library)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "SOURCES")
    set(objects detmath_${arg_NAME}_objects)
    set(library detmath_${arg_NAME})
    set(public_include "${CMAKE_CURRENT_SOURCE_DIR}/include")

    add_library(${objects} OBJECT ${arg_SOURCES})
    target_include_directories(${objects}
        PUBLIC "${public_include}"
        PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${objects} PUBLIC detmath_common)
    set_target_properties(${objects} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The libraries define the functions that the headers' inline forms
    # stand in for.
    target_compile_definitions(${objects} PRIVATE DETMATH_NO_INLINE)
    # Position-independent for a shared library; for a static one as the
    # project asks (CMAKE_POSITION_INDEPENDENT_CODE, which a parent that puts
    # the static libraries into a shared object of its own sets).
    if(BUILD_SHARED_LIBS)
        set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_compile_definitions(${objects} PRIVATE DETMATH_BUILDING)
    else()
        target_compile_definitions(${objects} PUBLIC DETMATH_STATIC)
    endif()
    detmath_warnings(${objects})
    detmath_no_cxx_runtime(${objects})

    add_library(${library} $<TARGET_OBJECTS:${objects}>)
    add_library(detmath::${arg_NAME} ALIAS ${library})
    set_target_properties(${library} PROPERTIES
        EXPORT_NAME ${arg_NAME}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    target_include_directories(${library} PUBLIC
        $<BUILD_INTERFACE:${public_include}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${library} PUBLIC detmath_common)
    if(DETMATH_HAVE_LIBM)
        target_link_libraries(${library} PRIVATE m)
    endif()
    # A shared library must not change the floating-point mode of the
    # process that loads it.
    detmath_keep_fp_mode(${library})
    if(NOT BUILD_SHARED_LIBS)
        target_compile_definitions(${library} INTERFACE DETMATH_STATIC)
    endif()
endfunction()
