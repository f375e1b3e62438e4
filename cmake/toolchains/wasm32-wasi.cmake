# SPDX-License-Identifier: MIT
# Cross-compiles for WebAssembly (wasm32-wasi) with Debian's clang, lld,
# wasi-libc, libc++-dev-wasm32, libc++abi-14-dev-wasm32 and
# libclang-rt-dev-wasm32. Programs built here are WASI preview1 command
# modules; CTest runs them with Node.js (node:wasi) through wasi-run.mjs.
#
# DETMATH_WASM_SIMD128 (ON by default) builds the whole module with the
# 128-bit SIMD proposal (-msimd128), and the library with its SIMD128
# kernels; OFF builds a module with no SIMD instruction at all
# (-mno-simd128), for engines without it. The relaxed-SIMD proposal is
# never enabled: its fused and min/max forms give engine-dependent bits.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_NM llvm-nm-14 CACHE FILEPATH "")
set(CMAKE_OBJDUMP llvm-objdump-14 CACHE FILEPATH "")

option(DETMATH_WASM_SIMD128 "Build for WebAssembly with the 128-bit SIMD proposal" ON)
if(DETMATH_WASM_SIMD128)
    set(detmath_wasm_simd -msimd128)
else()
    set(detmath_wasm_simd -mno-simd128)
endif()
# Debian's clang searches the host's /usr/include after the wasm32-wasi
# headers, so that a header WASI lacks would silently come from glibc
# instead; only the target's own headers (and clang's) are searched here.
set(detmath_wasi_include "-nostdlibinc -isystem /usr/include/wasm32-wasi")
set(CMAKE_C_FLAGS_INIT "${detmath_wasm_simd} ${detmath_wasi_include}")
# The C++ library for wasm32 is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT
    "${detmath_wasm_simd} -nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 ${detmath_wasi_include} -fno-exceptions")
# The driver passes the compile flags on when it links, where the include
# options mean nothing. When it links with optimisation on, clang also runs
# binaryen's wasm-opt on the module if one is on the PATH: a rewrite of the
# compiled code that nothing here tests (and that fails on SIMD128 code
# unless told of it), so the last -O of every link is -O0, which turns it
# off and nothing else.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -O0")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DETMATH_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${DETMATH_NODE};${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs")
