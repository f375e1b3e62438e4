/* SPDX-License-Identifier: MIT */
// Records and fails heap calls in the test executable. The executable is
// linked with --wrap for malloc, calloc, realloc and free, so every call the
// utility library's objects make comes here first.
#pragma once

#include <cstddef>
#include <vector>

namespace alloc_hooks {

enum class Kind { malloc, calloc, realloc, free };

struct Call {
    Kind kind;
    std::size_t size;  // bytes asked for; 0 for free
    bool failed;
};

// Starts recording. The allocation (malloc, calloc or realloc) with the
// zero-based index fail_at returns null instead; -1 fails none.
void start(int fail_at = -1);

// Stops recording and returns the calls seen since start().
std::vector<Call> stop();

// Allocations minus releases of the blocks handed out while recording.
long live_blocks();

}  // namespace alloc_hooks
