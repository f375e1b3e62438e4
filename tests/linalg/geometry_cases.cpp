// SPDX-License-Identifier: MIT
#include "geometry_cases.h"

#include "oracle.h"

namespace geometry_cases {

namespace {

using S = State;

// Pairs public geometry and quaternion calls with the oracle's models of them, both halves of a
// row being captureless lambdas over a State. A caller can start two equal states, run actual on
// one and model on the other, and hand both to same_state; describe turns a state into text for a
// failure message. Inputs sit in the low slots, a separate destination usually takes the next free
// one, a scalar answer replaces f[0] and a returned status goes to result. Both halves must use
// the same slots, because the whole state is compared, untouched slots included.
const Case cases[] = {
    {"vector_dot3", [](S& s) { s.f[0] = vector_dot3(&s.v[0], &s.v[1]); },
     [](S& s) { s.f[0] = oracle::dot3(s.v[0], s.v[1]); }},
    {"vector_dot3 of v with itself", [](S& s) { s.f[0] = vector_dot3(&s.v[0], &s.v[0]); },
     [](S& s) { s.f[0] = oracle::dot3(s.v[0], s.v[0]); }},
    {"vector_dot4", [](S& s) { s.f[0] = vector_dot4(&s.v[0], &s.v[1]); },
     [](S& s) { s.f[0] = oracle::dot4(s.v[0], s.v[1]); }},
    {"vector_cross3", [](S& s) { vector_cross3(&s.v[2], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::cross3(&s.v[2], &s.v[0], &s.v[1]); }},
    {"vector_cross3, dst is a", [](S& s) { vector_cross3(&s.v[0], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::cross3(&s.v[0], &s.v[0], &s.v[1]); }},
    {"vector_cross3, dst is b", [](S& s) { vector_cross3(&s.v[1], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::cross3(&s.v[1], &s.v[0], &s.v[1]); }},
    {"vector_cross3, a is b", [](S& s) { vector_cross3(&s.v[2], &s.v[1], &s.v[1]); },
     [](S& s) { oracle::cross3(&s.v[2], &s.v[1], &s.v[1]); }},
    {"vector_length3", [](S& s) { s.f[0] = vector_length3(&s.v[0]); },
     [](S& s) { s.f[0] = oracle::length3(s.v[0]); }},
    {"vector_normalize3", [](S& s) { s.result = vector_normalize3(&s.v[1], &s.v[0]); },
     [](S& s) { s.result = oracle::normalize3(&s.v[1], &s.v[0]); }},
    {"vector_normalize3 in place", [](S& s) { s.result = vector_normalize3(&s.v[0], &s.v[0]); },
     [](S& s) { s.result = oracle::normalize3(&s.v[0], &s.v[0]); }},
    {"vector_lerp", [](S& s) { vector_lerp(&s.v[2], &s.v[0], &s.v[1], s.f[0]); },
     [](S& s) { oracle::lerp(&s.v[2], &s.v[0], &s.v[1], s.f[0]); }},
    {"vector_lerp, dst is a", [](S& s) { vector_lerp(&s.v[0], &s.v[0], &s.v[1], s.f[0]); },
     [](S& s) { oracle::lerp(&s.v[0], &s.v[0], &s.v[1], s.f[0]); }},
    {"vector_lerp, dst is b", [](S& s) { vector_lerp(&s.v[1], &s.v[0], &s.v[1], s.f[0]); },
     [](S& s) { oracle::lerp(&s.v[1], &s.v[0], &s.v[1], s.f[0]); }},
    {"matrix_determinant", [](S& s) { s.f[0] = matrix_determinant(&s.m[0]); },
     [](S& s) { s.f[0] = oracle::determinant(s.m[0]); }},
    {"matrix_inverse", [](S& s) { s.result = matrix_inverse(&s.m[1], &s.m[0]); },
     [](S& s) { s.result = oracle::inverse(&s.m[1], &s.m[0]); }},
    {"matrix_inverse in place", [](S& s) { s.result = matrix_inverse(&s.m[0], &s.m[0]); },
     [](S& s) { s.result = oracle::inverse(&s.m[0], &s.m[0]); }},
    {"matrix_inverse_rigid", [](S& s) { matrix_inverse_rigid(&s.m[1], &s.m[0]); },
     [](S& s) { oracle::inverse_rigid(&s.m[1], &s.m[0]); }},
    {"matrix_inverse_rigid in place", [](S& s) { matrix_inverse_rigid(&s.m[0], &s.m[0]); },
     [](S& s) { oracle::inverse_rigid(&s.m[0], &s.m[0]); }},
    {"matrix_translation", [](S& s) { matrix_translation(&s.m[0], s.f[0], s.f[1], s.f[2]); },
     [](S& s) { oracle::translation(&s.m[0], s.f[0], s.f[1], s.f[2]); }},
    {"matrix_scaling", [](S& s) { matrix_scaling(&s.m[0], s.f[0], s.f[1], s.f[2]); },
     [](S& s) { oracle::scaling(&s.m[0], s.f[0], s.f[1], s.f[2]); }},
    {"matrix_look_at", [](S& s) { s.result = matrix_look_at(&s.m[0], &s.v[0], &s.v[1], &s.v[2]); },
     [](S& s) { s.result = oracle::look_at(&s.m[0], &s.v[0], &s.v[1], &s.v[2]); }},
    {"matrix_orthographic",
     [](S& s) { matrix_orthographic(&s.m[0], s.f[0], s.f[1], s.f[2], s.f[3], s.f[4], s.f[5]); },
     [](S& s) { oracle::orthographic(&s.m[0], s.f[0], s.f[1], s.f[2], s.f[3], s.f[4], s.f[5]); }},
    {"matrix_perspective",
     [](S& s) { matrix_perspective(&s.m[0], s.f[0], s.f[1], s.f[2], s.f[3]); },
     [](S& s) { oracle::perspective(&s.m[0], s.f[0], s.f[1], s.f[2], s.f[3]); }},
    {"quat_from_axis_angle", [](S& s) { quat_from_axis_angle(&s.q[0], &s.v[0], s.f[0]); },
     [](S& s) { oracle::quat_from_axis_angle(&s.q[0], &s.v[0], s.f[0]); }},
    {"quat_slerp", [](S& s) { quat_slerp(&s.q[2], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_slerp(&s.q[2], &s.q[0], &s.q[1], s.f[0]); }},
    {"quat_slerp, dst is a", [](S& s) { quat_slerp(&s.q[0], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_slerp(&s.q[0], &s.q[0], &s.q[1], s.f[0]); }},
    {"quat_slerp, dst is b", [](S& s) { quat_slerp(&s.q[1], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_slerp(&s.q[1], &s.q[0], &s.q[1], s.f[0]); }},
    {"quat_identity", [](S& s) { quat_identity(&s.q[0]); },
     [](S& s) { oracle::quat_identity(&s.q[0]); }},
    {"quat_multiply", [](S& s) { quat_multiply(&s.q[2], &s.q[0], &s.q[1]); },
     [](S& s) { oracle::quat_multiply(&s.q[2], &s.q[0], &s.q[1]); }},
    {"quat_multiply, dst is a", [](S& s) { quat_multiply(&s.q[0], &s.q[0], &s.q[1]); },
     [](S& s) { oracle::quat_multiply(&s.q[0], &s.q[0], &s.q[1]); }},
    {"quat_multiply, dst is b", [](S& s) { quat_multiply(&s.q[1], &s.q[0], &s.q[1]); },
     [](S& s) { oracle::quat_multiply(&s.q[1], &s.q[0], &s.q[1]); }},
    {"quat_multiply, all one", [](S& s) { quat_multiply(&s.q[0], &s.q[0], &s.q[0]); },
     [](S& s) { oracle::quat_multiply(&s.q[0], &s.q[0], &s.q[0]); }},
    {"quat_conjugate", [](S& s) { quat_conjugate(&s.q[1], &s.q[0]); },
     [](S& s) { oracle::quat_conjugate(&s.q[1], &s.q[0]); }},
    {"quat_conjugate in place", [](S& s) { quat_conjugate(&s.q[0], &s.q[0]); },
     [](S& s) { oracle::quat_conjugate(&s.q[0], &s.q[0]); }},
    {"quat_normalize", [](S& s) { s.result = quat_normalize(&s.q[1], &s.q[0]); },
     [](S& s) { s.result = oracle::quat_normalize(&s.q[1], &s.q[0]); }},
    {"quat_normalize in place", [](S& s) { s.result = quat_normalize(&s.q[0], &s.q[0]); },
     [](S& s) { s.result = oracle::quat_normalize(&s.q[0], &s.q[0]); }},
    {"quat_rotate", [](S& s) { quat_rotate(&s.v[1], &s.q[0], &s.v[0]); },
     [](S& s) { oracle::quat_rotate(&s.v[1], &s.q[0], &s.v[0]); }},
    {"quat_rotate in place", [](S& s) { quat_rotate(&s.v[0], &s.q[0], &s.v[0]); },
     [](S& s) { oracle::quat_rotate(&s.v[0], &s.q[0], &s.v[0]); }},
    {"quat_to_matrix", [](S& s) { quat_to_matrix(&s.m[0], &s.q[0]); },
     [](S& s) { oracle::quat_to_matrix(&s.m[0], &s.q[0]); }},
    {"quat_nlerp", [](S& s) { quat_nlerp(&s.q[2], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_nlerp(&s.q[2], &s.q[0], &s.q[1], s.f[0]); }},
    {"quat_nlerp, dst is a", [](S& s) { quat_nlerp(&s.q[0], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_nlerp(&s.q[0], &s.q[0], &s.q[1], s.f[0]); }},
    {"quat_nlerp, dst is b", [](S& s) { quat_nlerp(&s.q[1], &s.q[0], &s.q[1], s.f[0]); },
     [](S& s) { oracle::quat_nlerp(&s.q[1], &s.q[0], &s.q[1], s.f[0]); }},
    {"vector_add", [](S& s) { vector_add(&s.v[2], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_add(&s.v[2], &s.v[0], &s.v[1]); }},
    {"vector_add, dst is b", [](S& s) { vector_add(&s.v[1], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_add(&s.v[1], &s.v[0], &s.v[1]); }},
    // Catches a swapped order: the first operand minus the second.
    {"vector_sub", [](S& s) { vector_sub(&s.v[2], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_sub(&s.v[2], &s.v[0], &s.v[1]); }},
    {"vector_sub, dst is a", [](S& s) { vector_sub(&s.v[0], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_sub(&s.v[0], &s.v[0], &s.v[1]); }},
    {"vector_scale", [](S& s) { vector_scale(&s.v[1], &s.v[0], s.f[1]); },
     [](S& s) { oracle::vector_scale(&s.v[1], &s.v[0], s.f[1]); }},
    {"vector_scale in place", [](S& s) { vector_scale(&s.v[0], &s.v[0], s.f[1]); },
     [](S& s) { oracle::vector_scale(&s.v[0], &s.v[0], s.f[1]); }},
    {"vector_madd", [](S& s) { vector_madd(&s.v[2], &s.v[0], &s.v[1], s.f[1]); },
     [](S& s) { oracle::vector_madd(&s.v[2], &s.v[0], &s.v[1], s.f[1]); }},
    {"vector_madd, dst is a", [](S& s) { vector_madd(&s.v[0], &s.v[0], &s.v[1], s.f[1]); },
     [](S& s) { oracle::vector_madd(&s.v[0], &s.v[0], &s.v[1], s.f[1]); }},
    {"vector_madd, dst is b", [](S& s) { vector_madd(&s.v[1], &s.v[0], &s.v[1], s.f[1]); },
     [](S& s) { oracle::vector_madd(&s.v[1], &s.v[0], &s.v[1], s.f[1]); }},
    {"vector_min", [](S& s) { vector_min(&s.v[2], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_min(&s.v[2], &s.v[0], &s.v[1]); }},
    {"vector_min, dst is b", [](S& s) { vector_min(&s.v[1], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_min(&s.v[1], &s.v[0], &s.v[1]); }},
    {"vector_max", [](S& s) { vector_max(&s.v[2], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_max(&s.v[2], &s.v[0], &s.v[1]); }},
    {"vector_max, dst is a", [](S& s) { vector_max(&s.v[0], &s.v[0], &s.v[1]); },
     [](S& s) { oracle::vector_max(&s.v[0], &s.v[0], &s.v[1]); }},
    {"vector_distance3", [](S& s) { s.f[0] = vector_distance3(&s.v[0], &s.v[1]); },
     [](S& s) { s.f[0] = oracle::distance3(s.v[0], s.v[1]); }},
    {"quat_from_angles", [](S& s) { quat_from_angles(&s.q[0], s.f[0], s.f[1], s.f[2]); },
     [](S& s) { oracle::quat_from_angles(&s.q[0], s.f[0], s.f[1], s.f[2]); }},
    {"quat_from_matrix", [](S& s) { s.result = quat_from_matrix(&s.q[0], &s.m[0]); },
     [](S& s) { s.result = oracle::quat_from_matrix(&s.q[0], &s.m[0]); }},
    {"quat_from_matrix of a quaternion's matrix",
     [](S& s) {
         // Sixteen arbitrary floats hardly ever form a rotation, so the plain row above mostly
         // exercises the refusal. A matrix made from q[1] passes as a rotation when q[1] is close
         // to unit length, which lets this row reach the conversion itself.
         quat_to_matrix(&s.m[1], &s.q[1]);
         s.result = quat_from_matrix(&s.q[0], &s.m[1]);
     },
     [](S& s) {
         // The model builds its own matrix instead of reusing the one from the public call, so the
         // two halves stay independent. The intermediate m[1] is part of the state too: a wrong
         // bit in it fails the row even when q[0] comes out equal.
         oracle::quat_to_matrix(&s.m[1], &s.q[1]);
         s.result = oracle::quat_from_matrix(&s.q[0], &s.m[1]);
     }},
    {"quat_inverse", [](S& s) { s.result = quat_inverse(&s.q[1], &s.q[0]); },
     [](S& s) { s.result = oracle::quat_inverse(&s.q[1], &s.q[0]); }},
    {"quat_inverse in place", [](S& s) { s.result = quat_inverse(&s.q[0], &s.q[0]); },
     [](S& s) { s.result = oracle::quat_inverse(&s.q[0], &s.q[0]); }},
    {"quat_dot", [](S& s) { s.f[0] = quat_dot(&s.q[0], &s.q[1]); },
     [](S& s) { s.f[0] = oracle::quat_dot(s.q[0], s.q[1]); }},
    {"matrix_compose", [](S& s) { matrix_compose(&s.m[0], &s.v[0], &s.q[0], &s.v[1]); },
     [](S& s) { oracle::matrix_compose(&s.m[0], &s.v[0], &s.q[0], &s.v[1]); }},
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run, and its length
// comes from the array type, so a new row is picked up without a count to update. The rows are
// built from string literals and lambdas converted to function pointers, which are constants, so
// other static initialisers may call this.
std::span<const Case> all() { return cases; }

// Compares slot by slot through same_bits instead of with == or memcmp: == would take -0 for +0
// and fail a NaN against itself, while memcmp would tell apart two NaNs with different payloads.
// Returns at the first difference. Slots that a row never writes are compared as well, which
// exposes a write to the wrong place or a changed input.
bool same_state(const State& lhs, const State& rhs) {
    for (int i = 0; i < 3; ++i) {
        // Vectors and quaternions share one loop because State holds three of each. The bounds
        // here and in describe are written out by hand, so a change to an array's size in State
        // has to be repeated in both functions.
        if (!oracle::same_bits(lhs.v[i], rhs.v[i]) || !oracle::same_bits(lhs.q[i], rhs.q[i])) {
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!oracle::same_bits(lhs.m[i], rhs.m[i])) {
            return false;
        }
    }
    // All six floats count, though scalar rows write f[0] alone: f[1] to f[5] are inputs and must
    // come back unchanged.
    for (int i = 0; i < 6; ++i) {
        if (!oracle::same_bits(lhs.f[i], rhs.f[i])) {
            return false;
        }
    }
    // Rows whose function returns nothing leave result as it was, so both states need the same
    // initial value here, not an uninitialised one.
    return lhs.result == rhs.result;
}

// Writes the 14 array entries and then the status, each under the slot name used in the table, so
// that a dump can be read against a row: for vector_add, v[0] and v[1] are the operands and v[2]
// the sum.
std::string describe(const State& state) {
    std::string text;
    // Captures text by reference, so each call appends to the string that is returned at the end.
    const auto line = [&text](const char* label, int i, const std::string& value) {
        // The index becomes one character by adding it to '0', which works for 0 to 9; the largest
        // used here is 5, giving "f[5] ". The sum is an int, hence the cast back to char.
        text.append(label).append(1, '[').append(1, static_cast<char>('0' + i)).append("] ");
        text.append(value);
        // Ends the entry with exactly one newline if the value has none, and adds no second one if
        // the value already ends its own line. The empty test has to come first, since back() on
        // an empty string is undefined.
        if (value.empty() || value.back() != '\n') {
            text.append(1, '\n');
        }
    };
    for (int i = 0; i < 3; ++i) {
        line("v", i, oracle::describe(state.v[i]));
    }
    for (int i = 0; i < 3; ++i) {
        line("q", i, oracle::describe(state.q[i]));
    }
    for (int i = 0; i < 2; ++i) {
        line("m", i, oracle::describe(state.m[i]));
    }
    for (int i = 0; i < 6; ++i) {
        line("f", i, oracle::describe(state.f[i]));
    }
    // The status has no index, so it is appended directly and not through the lambda, and it
    // supplies its own newline.
    text.append("result ").append(std::to_string(state.result)).append(1, '\n');
    return text;
}

}  // namespace geometry_cases
