// SPDX-License-Identifier: MIT
// Every single-item geometry and quaternion operation, with every aliasing
// its header allows, as a table of {public call, oracle model} over one
// state: the unit tests run it on generated inputs and the fuzz target on
// arbitrary bit patterns.
#pragma once

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include <span>
#include <string>

namespace geometry_cases {

struct State {
    Vector v[3];
    Quat q[3];
    Matrix m[2];
    float f[6];
    int result;
};

struct Case {
    const char* name;
    void (*actual)(State&);
    void (*model)(State&);
};

std::span<const Case> all();

// Bit for bit (any NaN matches any NaN), the result included.
bool same_state(const State& lhs, const State& rhs);
std::string describe(const State& state);

}  // namespace geometry_cases
