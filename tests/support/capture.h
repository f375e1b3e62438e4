// SPDX-License-Identifier: MIT
// Standard error as a test sees it. GoogleTest captures a stream by
// duplicating its file descriptor, which WASI cannot do (it has no dup or
// dup2); there the tests that read standard error skip, and say why.
#pragma once

#include <gtest/gtest.h>

#include <string>

#if GTEST_HAS_STREAM_REDIRECTION

#define SKIP_UNLESS_STDERR_CAN_BE_CAPTURED() static_cast<void>(0)

// What write() puts on standard error.
template <typename Write>
std::string stderr_of(Write write) {
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}

#else

#define SKIP_UNLESS_STDERR_CAN_BE_CAPTURED() \
    GTEST_SKIP() << "GoogleTest cannot capture standard error on this platform"

template <typename Write>
std::string stderr_of(Write /*write*/) {
    return {};
}

#endif
