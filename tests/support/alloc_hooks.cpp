// SPDX-License-Identifier: MIT
#include "alloc_hooks.h"

#include <array>
#include <cstdint>

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {
// Puts a layer between callers and the C heap functions, so a test can see each request and make a
// chosen one fail. While recording is on, a wrapper passes its request to record, which logs it
// and decides whether it fails, and only then calls the real function and adjusts the live count.
// While it is off, the wrappers simply forward. All state sits in one recorder, which start clears
// and stop leaves readable.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

namespace alloc_hooks {
namespace {

constexpr std::size_t max_calls = 4096;

// Plain static storage: recording must not allocate.
struct Recorder {
    bool active = false;
    int fail_at = -1;
    int allocations = 0;
    long live = 0;
    std::size_t count = 0;
    std::array<Call, max_calls> calls{};
};

Recorder recorder;

bool record(Kind kind, std::size_t size) {
    bool fail = false;
    // Releases are logged but take no index: in malloc, free, malloc the second malloc is
    // allocation 1.
    if (kind != Kind::free) {
        fail = recorder.allocations == recorder.fail_at;
        ++recorder.allocations;
    }
    // Past max_calls the log stops growing, but allocations keeps counting, so a later fail_at
    // still takes effect.
    if (recorder.count < max_calls) {
        recorder.calls[recorder.count++] = Call{kind, size, fail};
    }
    return fail;
}

}  // namespace

void start(int fail_at) {
    recorder = Recorder{};
    recorder.fail_at = fail_at;
    recorder.active = true;
}

std::vector<Call> stop() {
    // Cleared first, so that nothing the returned vector allocates is recorded.
    recorder.active = false;
    return {recorder.calls.begin(), recorder.calls.begin() + static_cast<long>(recorder.count)};
}

long live_blocks() { return recorder.live; }

}  // namespace alloc_hooks

using alloc_hooks::Kind;
using alloc_hooks::recorder;

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {

void* __wrap_malloc(std::size_t size) {
    if (!recorder.active) {
        return __real_malloc(size);
    }
    if (alloc_hooks::record(Kind::malloc, size)) {
        return nullptr;
    }
    void* block = __real_malloc(size);
    recorder.live += block != nullptr ? 1 : 0;
    return block;
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (!recorder.active) {
        return __real_calloc(count, size);
    }
    // The bytes asked for, saturated: the product may not fit in a size_t.
    const std::size_t bytes = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    if (alloc_hooks::record(Kind::calloc, bytes)) {
        return nullptr;
    }
    void* block = __real_calloc(count, size);
    recorder.live += block != nullptr ? 1 : 0;
    return block;
}

void* __wrap_realloc(void* block, std::size_t size) {
    if (!recorder.active) {
        return __real_realloc(block, size);
    }
    // A refused realloc does not reach the C library, so the caller's old block stays valid and
    // still counts as live.
    if (alloc_hooks::record(Kind::realloc, size)) {
        return nullptr;
    }
    void* grown = __real_realloc(block, size);
    // Resizing or moving a block leaves the count alone; only a null block coming in makes a new
    // one.
    if (block == nullptr && grown != nullptr) {
        ++recorder.live;
    } else if (block != nullptr && size == 0 && grown == nullptr) {
        --recorder.live;  // the C library released the block
    }
    return grown;
}

void __wrap_free(void* block) {
    if (recorder.active && block != nullptr) {
        alloc_hooks::record(Kind::free, 0);
        --recorder.live;
    }
    __real_free(block);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
