# SPDX-License-Identifier: MIT
# Checks which instructions a WebAssembly module or archive contains: never
# a relaxed-SIMD one (their fused and min/max forms give engine-dependent
# bits), and no SIMD instruction at all in a build without SIMD128.
#   -DOBJDUMP=<llvm-objdump> -DSIMD128=ON|OFF -DFILES=<file;...>
foreach(file IN LISTS FILES)
    execute_process(COMMAND "${OBJDUMP}" -d "${file}"
        OUTPUT_VARIABLE listing
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT listing MATCHES "f32\\.(add|mul)")
        message(FATAL_ERROR "${OBJDUMP} could not disassemble ${file}")
    endif()
    if(listing MATCHES "relaxed")
        message(FATAL_ERROR "${file} contains relaxed-SIMD instructions")
    endif()
    string(REGEX MATCH "(v128|[if](8x16|16x8|32x4|64x2))\\.[a-z_.0-9]+" simd "${listing}")
    if(NOT SIMD128 AND simd)
        message(FATAL_ERROR "${file} contains the SIMD instruction ${simd}")
    endif()
    if(simd)
        message(STATUS "${file}: SIMD128 (first: ${simd}), nothing relaxed")
    else()
        message(STATUS "${file}: no SIMD instruction")
    endif()
endforeach()
