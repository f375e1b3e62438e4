/* SPDX-License-Identifier: MIT */
// Whether the plain C baseline (plain_c.h) gives the library's bits.
#pragma once

#include <cstdio>

namespace bench {

// Runs every plain C operation and the library's on the same arrays of
// arbitrary bit patterns (zeros, subnormals, infinities and NaNs among
// them) and compares each result lane: bit for bit where the library's
// lane is not a NaN, and a NaN where it is. Names the first difference on
// `log` and returns false if there is one.
bool plain_c_matches_library(std::FILE* log);

}  // namespace bench
