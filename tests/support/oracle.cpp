// SPDX-License-Identifier: MIT
#include "oracle.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace oracle {

float canonical(double result) {
    return std::isnan(result) ? std::bit_cast<float>(0x7FC00000U) : static_cast<float>(result);
}

float mul(float lhs, float rhs) {
    return canonical(static_cast<double>(lhs) * static_cast<double>(rhs));
}

float add(float lhs, float rhs) {
    return canonical(static_cast<double>(lhs) + static_cast<double>(rhs));
}

float sub(float lhs, float rhs) {
    return canonical(static_cast<double>(lhs) - static_cast<double>(rhs));
}

namespace {

using Lanes = float[4];

void to_lanes(const Vector& v, Lanes& out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

Vector from_lanes(const Lanes& in) { return Vector{in[0], in[1], in[2], in[3]}; }

template <typename Op>
Vector lanewise(const Vector& lhs, const Vector& rhs, Op op) {
    return Vector{op(lhs.x, rhs.x), op(lhs.y, rhs.y), op(lhs.z, rhs.z), op(lhs.w, rhs.w)};
}

}  // namespace

void add_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = lanewise(src[i], dst[i], add);
    }
}

void add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = lanewise(b[i], a[i], add);
    }
}

void sub_n(Vector* dst, const Vector* src, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = lanewise(src[i], dst[i], sub);
    }
}

void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    for (int i = 0; i < count; ++i) {
        dst[i] = lanewise(b[i], a[i], sub);
    }
}

void transform(Vector* dst, const Vector* src, const Matrix* m) {
    Lanes s;
    to_lanes(*src, s);
    Lanes r;
    for (int j = 0; j < 4; ++j) {
        float acc = 0.0F;
        acc = add(acc, mul(s[0], m->m[0][j]));
        acc = add(acc, mul(s[1], m->m[1][j]));
        acc = add(acc, mul(s[2], m->m[2][j]));
        acc = add(acc, mul(s[3], m->m[3][j]));
        r[j] = acc;
    }
    *dst = from_lanes(r);
}

void transform_n(Vector* vecs, int count, const Matrix* m) {
    const Matrix on_entry = *m;
    for (int i = 0; i < count; ++i) {
        transform(&vecs[i], &vecs[i], &on_entry);
    }
}

void identity(Matrix* m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m->m[i][j] = i == j ? 1.0F : 0.0F;
        }
    }
}

void transpose(Matrix* dst, const Matrix* src) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            dst->m[i][j] = src->m[j][i];
        }
    }
}

// Group by group, each computed from a and group i of b as they are after
// the groups before it are stored: dst may overlap a or b at any float, so
// every group is copied as bytes (member accesses would let the compiler
// read a once for all four groups).
void multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    for (int i = 0; i < 4; ++i) {
        float bi[4];
        float ak[4][4];
        std::memcpy(bi, b->m[i], sizeof bi);
        std::memcpy(ak, a, sizeof ak);
        Lanes g;
        for (int j = 0; j < 4; ++j) {
            float acc = mul(ak[0][j], bi[0]);
            acc = add(acc, mul(ak[1][j], bi[1]));
            acc = add(acc, mul(ak[2][j], bi[2]));
            acc = add(acc, mul(ak[3][j], bi[3]));
            g[j] = acc;
        }
        std::memcpy(dst->m[i], g, sizeof bi);
    }
}

void multiply_by(Matrix* m, const Matrix* n) {
    Matrix product;
    multiply(&product, m, n);
    *m = product;
}

void multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    for (int i = 0; i < count; ++i) {
        multiply_by(&ms[i], n);
    }
}

void rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
    identity(m);
    m->m[0][0] = mul(cy, cz);
    m->m[0][1] = mul(cy, sz);
    m->m[0][2] = -sy;
    m->m[1][0] = sub(mul(mul(sx, sy), cz), mul(cx, sz));
    m->m[1][1] = add(mul(mul(sx, sy), sz), mul(cx, cz));
    m->m[1][2] = mul(sx, cy);
    m->m[2][0] = add(mul(mul(cx, sy), cz), mul(sx, sz));
    m->m[2][1] = sub(mul(mul(cx, sy), sz), mul(sx, cz));
    m->m[2][2] = mul(cx, cy);
}

bool same_bits(float lhs, float rhs) {
    return std::bit_cast<std::uint32_t>(lhs) == std::bit_cast<std::uint32_t>(rhs);
}

bool same_bits(const Vector& lhs, const Vector& rhs) {
    return same_bits(lhs.x, rhs.x) && same_bits(lhs.y, rhs.y) && same_bits(lhs.z, rhs.z) &&
           same_bits(lhs.w, rhs.w);
}

bool same_bits(const Matrix& lhs, const Matrix& rhs) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!same_bits(lhs.m[i][j], rhs.m[i][j])) {
                return false;
            }
        }
    }
    return true;
}

namespace {

std::string describe_lanes(const float* lanes) {
    std::string text = "(";
    for (int j = 0; j < 4; ++j) {
        char item[48];
        std::snprintf(item, sizeof item, "%s%a [%08x]", j > 0 ? ", " : "",
                      static_cast<double>(lanes[j]), std::bit_cast<std::uint32_t>(lanes[j]));
        text += item;
    }
    return text + ")";
}

}  // namespace

std::string describe(const Vector& v) {
    Lanes lanes;
    to_lanes(v, lanes);
    return describe_lanes(lanes);
}

std::string describe(const Matrix& m) {
    std::string text;
    for (const auto& group : m.m) {
        text += describe_lanes(group) + "\n";
    }
    return text;
}

std::uint64_t splitmix64(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

std::uint64_t Inputs::next_bits() { return splitmix64(state_); }

std::uint32_t Inputs::next_float_bits() {
    if (mix_ == Mix::specials) {
        return next_special_bits();
    }
    constexpr float specials[] = {
        0.0F,
        -0.0F,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        1.0F,
        -1.0F,
    };
    const std::uint64_t bits = next_bits();
    const auto low = static_cast<std::uint32_t>(bits);
    switch ((bits >> 32U) % 16U) {
        case 0:  // a special value
            return std::bit_cast<std::uint32_t>(
                specials[low % (sizeof specials / sizeof specials[0])]);
        case 1:  // any bit pattern: subnormals, huge and tiny magnitudes, NaNs
            return low;
        case 2:  // a subnormal
            return low & 0x807FFFFFU;
        default: {  // an ordinary magnitude in [-1024, 1024)
            const auto unit = static_cast<float>(low >> 8U) * 0x1p-24F;
            return std::bit_cast<std::uint32_t>((unit * 2.0F - 1.0F) * 1024.0F);
        }
    }
}

// NaNs of both signs with various payloads, quiet and signalling, among
// infinities, zeros and a few ordinary numbers: what inf*0, inf-inf and NaN
// operands make of them.
std::uint32_t Inputs::next_special_bits() {
    constexpr std::uint32_t patterns[] = {
        0x7FC00000U,  // the canonical NaN
        0xFFC00000U,  // negative quiet NaN, what x86 makes of inf*0
        0x7FC00001U, 0xFFC12345U, 0x7FFFFFFFU, 0xFFFFFFFFU,
        0x7F800001U,  // signalling NaNs
        0xFFA00000U,
        0x7F800000U,  // infinities
        0xFF800000U,
        0x00000000U,  // zeros
        0x80000000U,
        0x3F800000U,  // 1, -2.5, a subnormal
        0xC0200000U, 0x00000001U,
    };
    return patterns[next_bits() % (sizeof patterns / sizeof patterns[0])];
}

// The elements go into place as bits: on 32-bit x86 a float returned by a
// function comes back on the x87 stack, whose load makes a signalling NaN
// quiet, and the inputs must be the same on every target.
float Inputs::next_float() { return std::bit_cast<float>(next_float_bits()); }

Vector Inputs::next_vector() {
    std::array<std::uint32_t, 4> lanes{};
    for (std::uint32_t& lane : lanes) {
        lane = next_float_bits();
    }
    return std::bit_cast<Vector>(lanes);
}

Matrix Inputs::next_matrix() {
    std::array<std::uint32_t, 16> elements{};
    for (std::uint32_t& element : elements) {
        element = next_float_bits();
    }
    return std::bit_cast<Matrix>(elements);
}

}  // namespace oracle
