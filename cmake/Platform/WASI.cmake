# SPDX-License-Identifier: MIT
# The WebAssembly System Interface as a CMake platform: static executables
# (.wasm modules), no shared libraries, no dynamic loader.
include(Platform/Generic)
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
