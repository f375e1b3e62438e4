// SPDX-License-Identifier: MIT
// One hash per operation of its results on a fixed set of random inputs
// (NaNs, infinities, subnormals and extreme magnitudes among them), checked
// against tests/digest/linalg.txt. The same file is checked on every kernel
// set and every architecture the suite runs on, and by the JavaScript
// module's tests, so one line that differs names the operation and the path
// that gives other bits. An operation added later adds a line.
#include "digest_expected.h"
#include "kernel/table.h"
#include "oracle.h"
#include "tables.h"

#include <detmath/mathf.h>
#include <detmath/quat.h>
#include <detmath/trig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using detmath::KernelTable;

// FNV-1a over each result's bits, low byte first, whatever the byte order
// of the machine. NaN results count with their bits too: every computed one
// is 0x7FC00000 on every path, and a copied or negated one keeps what it
// copies.
class Hash {
  public:
    void add(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int byte = 0; byte < 4; ++byte) {
            state_ = (state_ ^ ((bits >> (8 * byte)) & 0xFFU)) * 0x100000001B3ULL;
        }
    }
    void add(const Vector& v) {
        for (const float lane : {v.x, v.y, v.z, v.w}) {
            add(lane);
        }
    }
    void add(const Quat& q) {
        for (const float lane : {q.x, q.y, q.z, q.w}) {
            add(lane);
        }
    }
    // An operation's int result (whether it could be done), as its bits.
    void add_result(int result) { add(std::bit_cast<float>(static_cast<std::uint32_t>(result))); }
    void add(const Matrix& m) {
        for (const auto& group : m.m) {
            for (const float element : group) {
                add(element);
            }
        }
    }
    template <typename T>
    void add(const std::vector<T>& items) {
        for (const T& item : items) {
            add(item);
        }
    }
    std::uint64_t value() const { return state_; }

  private:
    std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

// The sizes of the inputs; js/test/digest.mjs generates the same ones.
constexpr int array_count = 1031;  // vectors per array operand
constexpr int call_count = 257;    // calls of a single-item operation
constexpr int block_count = 16;    // matrices of the array transforms and products
constexpr int vectors_per_block = 67;
constexpr int matrices_per_block = 17;

std::vector<Vector> vectors(oracle::Inputs& inputs, int count) {
    std::vector<Vector> items(static_cast<std::size_t>(count));
    for (Vector& v : items) {
        v = inputs.next_vector();
    }
    return items;
}

std::vector<Matrix> matrices(oracle::Inputs& inputs, int count) {
    std::vector<Matrix> items(static_cast<std::size_t>(count));
    for (Matrix& m : items) {
        m = inputs.next_matrix();
    }
    return items;
}

using TwoOperand = void (*KernelTable::*)(Vector*, const Vector*, int);
using ThreeOperand = void (*KernelTable::*)(Vector*, const Vector*, const Vector*, int);

// dst = src op dst over one array: src is drawn first, then dst.
template <TwoOperand op>
void two_operand(const KernelTable& ops, oracle::Inputs& inputs, Hash& hash) {
    const std::vector<Vector> src = vectors(inputs, array_count);
    std::vector<Vector> dst = vectors(inputs, array_count);
    (ops.*op)(dst.data(), src.data(), array_count);
    hash.add(dst);
}

// dst = b op a: a is drawn first, then b.
template <ThreeOperand op>
void three_operand(const KernelTable& ops, oracle::Inputs& inputs, Hash& hash) {
    const std::vector<Vector> a = vectors(inputs, array_count);
    const std::vector<Vector> b = vectors(inputs, array_count);
    std::vector<Vector> dst(static_cast<std::size_t>(array_count));
    (ops.*op)(dst.data(), a.data(), b.data(), array_count);
    hash.add(dst);
}

Quat next_quat(oracle::Inputs& inputs) {
    const Vector v = inputs.next_vector();
    return Quat{v.x, v.y, v.z, v.w};
}

// call_count calls of one(in, h), each drawing its own operands.
template <typename One>
void per_call(oracle::Inputs& in, Hash& h, One one) {
    for (int i = 0; i < call_count; ++i) {
        one(in, h);
    }
}

// The arguments of the trigonometry: its own mix, for the places where its
// functions change method or are hard to round. A splitmix64 generator
// seeded with the bits of two floats from the operation's oracle::Inputs
// (the first, then the second, as the high and low halves) chooses among
//   1/16  a special value (zeros, infinities, NaNs with other bits, the
//         smallest and largest subnormals, FLT_MIN and FLT_MAX, +-1, +-1/2);
//   2/16  any bit pattern: huge arguments and NaNs of every kind;
//   1/16  a subnormal;
//   4/16  a multiple k pi/2 rounded to float, k an int32 shifted right by
//         0 to 31 bits, moved by -4 to 4 ulps (not for k = 0);
//   2/16  a multiple of 2^-23 in [-1, 1);
//   1/16  +-1 or +-1/2 moved by -4 to 4 ulps (the ends and the change of
//         method of asin and acos);
//   5/16  any sign and mantissa with an exponent in [-30, 33).
// js/test/digest.mjs draws the same.
class Angles {
  public:
    explicit Angles(oracle::Inputs& inputs) {
        const std::uint64_t high = inputs.next_float_bits();
        const std::uint64_t low = inputs.next_float_bits();
        state_ = (high << 32U) | low;
    }

    float next() {
        const std::uint64_t bits = oracle::splitmix64(state_);
        const auto low = static_cast<std::uint32_t>(bits);
        const auto high = static_cast<std::uint32_t>(bits >> 32U);
        const int ulps = static_cast<int>((high >> 8U) % 9U) - 4;
        switch (high % 16U) {
            case 0:
                return std::bit_cast<float>(specials[low % std::size(specials)]);
            case 1:
            case 2:
                return std::bit_cast<float>(low);
            case 3:
                return std::bit_cast<float>(low & 0x807FFFFFU);
            case 4:
            case 5:
            case 6:
            case 7: {
                const std::int32_t k = static_cast<std::int32_t>(low) >> ((high >> 4U) % 32U);
                const double multiple = static_cast<double>(k) * (std::numbers::pi / 2.0);
                return k == 0 ? 0.0F : moved(static_cast<float>(multiple), ulps);
            }
            case 8:
            case 9:
                return static_cast<float>(static_cast<double>(low >> 8U) * 0x1p-23 - 1.0);
            case 10: {
                const float base = (low & 1U) != 0 ? 1.0F : 0.5F;
                return moved((low & 2U) != 0 ? -base : base, ulps);
            }
            default: {
                const std::uint32_t exponent = 127U - 30U + (high >> 4U) % 63U;
                return std::bit_cast<float>((low & 0x807FFFFFU) | (exponent << 23U));
            }
        }
    }

  private:
    static constexpr std::uint32_t specials[] = {
        0x00000000U, 0x80000000U, 0x7F800000U, 0xFF800000U,               // zeros, infinities
        0x7FC00000U, 0xFFC00000U, 0x7FC12345U, 0x7F800001U, 0xFFA00000U,  // quiet, signalling NaNs
        0x00000001U, 0x80000001U, 0x007FFFFFU, 0x00800000U,               // subnormals, FLT_MIN
        0x7F7FFFFFU, 0xFF7FFFFFU,                                         // +-FLT_MAX
        0x3F800000U, 0xBF800000U, 0x3F000000U, 0xBF000000U,               // +-1, +-1/2
    };

    // x moved by ulps steps of its magnitude: away from zero, or towards it
    // when ulps is negative.
    static float moved(float x, int ulps) {
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) +
                                    static_cast<std::uint32_t>(ulps));
    }

    std::uint64_t state_;
};

// array_count calls of one function of one argument.
template <float (*function)(float)>
void trig_calls(const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
    Angles angles(in);
    for (int i = 0; i < array_count; ++i) {
        h.add(function(angles.next()));
    }
}

std::vector<float> angle_array(Angles& angles) {
    std::vector<float> items(static_cast<std::size_t>(array_count));
    for (float& x : items) {
        x = angles.next();
    }
    return items;
}

using TrigArray = void (*KernelTable::*)(float*, const float*, int);

// dst = f(src) over one array of array_count arguments.
template <TrigArray op>
void trig_array(const KernelTable& ops, oracle::Inputs& in, Hash& h) {
    Angles angles(in);
    const std::vector<float> src = angle_array(angles);
    std::vector<float> dst(src.size());
    (ops.*op)(dst.data(), src.data(), array_count);
    h.add(dst);
}

struct DigestCase {
    const char* name;
    void (*run)(const KernelTable& ops, oracle::Inputs& inputs, Hash& hash);
};

// Each operation draws its inputs, in the order written, from a generator
// seeded with the FNV-1a hash of its name. The operations that have no
// kernel of their own are the public functions on every path.
const DigestCase digest_cases[] = {
    {"vector_add_n", two_operand<&KernelTable::add_n>},
    {"vector_add3_n", three_operand<&KernelTable::add3_n>},
    {"vector_sub_n", two_operand<&KernelTable::sub_n>},
    {"vector_sub3_n", three_operand<&KernelTable::sub3_n>},
    {"vector_transform",  // per call: the matrix, then the vector
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < call_count; ++i) {
             const Matrix m = in.next_matrix();
             const Vector v = in.next_vector();
             Vector r;
             ops.transform(&r, &v, &m);
             h.add(r);
         }
     }},
    {"vector_transform_n",  // per block: the matrix, then its vectors
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < block_count; ++i) {
             const Matrix m = in.next_matrix();
             std::vector<Vector> vecs = vectors(in, vectors_per_block);
             ops.transform_n(vecs.data(), vectors_per_block, &m);
             h.add(vecs);
         }
     }},
    {"matrix_identity",
     [](const KernelTable& /*ops*/, oracle::Inputs& /*in*/, Hash& h) {
         Matrix m;
         matrix_identity(&m);
         h.add(m);
     }},
    {"matrix_transpose",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < call_count; ++i) {
             const Matrix m = in.next_matrix();
             Matrix t;
             matrix_transpose(&t, &m);
             h.add(t);
         }
     }},
    {"matrix_multiply",  // per call: a, then b
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < call_count; ++i) {
             const Matrix a = in.next_matrix();
             const Matrix b = in.next_matrix();
             Matrix r;
             ops.multiply(&r, &a, &b);
             h.add(r);
         }
     }},
    {"matrix_multiply_by",  // per call: m, then n
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < call_count; ++i) {
             Matrix m = in.next_matrix();
             const Matrix n = in.next_matrix();
             matrix_multiply_by(&m, &n);
             h.add(m);
         }
     }},
    {"matrix_multiply_by_n",  // per block: n, then the matrices
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < block_count; ++i) {
             const Matrix n = in.next_matrix();
             std::vector<Matrix> ms = matrices(in, matrices_per_block);
             ops.multiply_by_n(ms.data(), matrices_per_block, &n);
             h.add(ms);
         }
     }},
    {"matrix_rotation",  // per call: sx, sy, sz, cx, cy, cz
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < call_count; ++i) {
             float args[6];
             for (float& arg : args) {
                 arg = in.next_float();
             }
             Matrix m;
             matrix_rotation(&m, args[0], args[1], args[2], args[3], args[4], args[5]);
             h.add(m);
         }
     }},
    // The geometry: the array operations through the table, the rest through
    // the public functions. Where an operation can refuse, its int result
    // counts too, and what it leaves in a refused destination (zeros here).
    {"vector_scale_n",  // the vectors, then s
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         std::vector<Vector> vecs = vectors(in, array_count);
         ops.scale_n(vecs.data(), array_count, in.next_float());
         h.add(vecs);
     }},
    {"vector_dot3_n",  // a, then b
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         const std::vector<Vector> a = vectors(in, array_count);
         const std::vector<Vector> b = vectors(in, array_count);
         std::vector<float> dots(static_cast<std::size_t>(array_count));
         ops.dot3_n(dots.data(), a.data(), b.data(), array_count);
         h.add(dots);
     }},
    {"vector_cross3_n", three_operand<&KernelTable::cross3_n>},
    {"vector_normalize3_n",
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         std::vector<Vector> vecs = vectors(in, array_count);
         ops.normalize3_n(vecs.data(), array_count);
         h.add(vecs);
     }},
    {"quat_rotate_n",  // per block: q, then its vectors
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         for (int i = 0; i < block_count; ++i) {
             const Quat q = next_quat(in);
             std::vector<Vector> vecs = vectors(in, vectors_per_block);
             ops.quat_rotate_n(vecs.data(), vectors_per_block, &q);
             h.add(vecs);
         }
     }},
    {"vector_dot3",  // per call: a, then b (likewise below, in argument order)
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             hash.add(vector_dot3(&a, &b));
         });
     }},
    {"vector_dot4",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             hash.add(vector_dot4(&a, &b));
         });
     }},
    {"vector_cross3",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             Vector r;
             vector_cross3(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"vector_length3",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector v = inputs.next_vector();
             hash.add(vector_length3(&v));
         });
     }},
    {"vector_normalize3",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector v = inputs.next_vector();
             Vector r{};
             hash.add_result(vector_normalize3(&r, &v));
             hash.add(r);
         });
     }},
    {"vector_lerp",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             const float t = inputs.next_float();
             Vector r;
             vector_lerp(&r, &a, &b, t);
             hash.add(r);
         });
     }},
    {"matrix_determinant",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Matrix m = inputs.next_matrix();
             hash.add(matrix_determinant(&m));
         });
     }},
    {"matrix_inverse",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Matrix m = inputs.next_matrix();
             Matrix r{};
             hash.add_result(matrix_inverse(&r, &m));
             hash.add(r);
         });
     }},
    {"matrix_inverse_rigid",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Matrix m = inputs.next_matrix();
             Matrix r;
             matrix_inverse_rigid(&r, &m);
             hash.add(r);
         });
     }},
    {"matrix_translation",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector v = inputs.next_vector();
             Matrix r;
             matrix_translation(&r, v.x, v.y, v.z);
             hash.add(r);
         });
     }},
    {"matrix_scaling",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector v = inputs.next_vector();
             Matrix r;
             matrix_scaling(&r, v.x, v.y, v.z);
             hash.add(r);
         });
     }},
    {"matrix_look_at",  // per call: eye, target, up
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector eye = inputs.next_vector();
             const Vector target = inputs.next_vector();
             const Vector up = inputs.next_vector();
             Matrix r{};
             hash.add_result(matrix_look_at(&r, &eye, &target, &up));
             hash.add(r);
         });
     }},
    {"matrix_orthographic",  // per call: left, right, bottom, top, near, far
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             float args[6];
             for (float& arg : args) {
                 arg = inputs.next_float();
             }
             Matrix r;
             matrix_orthographic(&r, args[0], args[1], args[2], args[3], args[4], args[5]);
             hash.add(r);
         });
     }},
    {"quat_identity",
     [](const KernelTable& /*ops*/, oracle::Inputs& /*in*/, Hash& h) {
         Quat q;
         quat_identity(&q);
         h.add(q);
     }},
    {"quat_multiply",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat a = next_quat(inputs);
             const Quat b = next_quat(inputs);
             Quat r;
             quat_multiply(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"quat_conjugate",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             Quat r;
             quat_conjugate(&r, &q);
             hash.add(r);
         });
     }},
    {"quat_normalize",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             Quat r{};
             hash.add_result(quat_normalize(&r, &q));
             hash.add(r);
         });
     }},
    {"quat_rotate",  // per call: q, then v
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             const Vector v = inputs.next_vector();
             Vector r;
             quat_rotate(&r, &q, &v);
             hash.add(r);
         });
     }},
    {"quat_to_matrix",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             Matrix r;
             quat_to_matrix(&r, &q);
             hash.add(r);
         });
     }},
    {"quat_nlerp",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat a = next_quat(inputs);
             const Quat b = next_quat(inputs);
             const float t = inputs.next_float();
             Quat r{};
             quat_nlerp(&r, &a, &b, t);
             hash.add(r);
         });
     }},
    // The trigonometry, on the arguments of Angles: the arrays through the
    // table, the functions of one value through the public functions.
    {"trig_sin", trig_calls<trig_sin>},
    {"trig_cos", trig_calls<trig_cos>},
    {"trig_sincos",  // per call: the sine, then the cosine
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < array_count; ++i) {
             float s = 0.0F;
             float c = 0.0F;
             trig_sincos(angles.next(), &s, &c);
             h.add(s);
             h.add(c);
         }
     }},
    {"trig_tan", trig_calls<trig_tan>},
    {"trig_asin", trig_calls<trig_asin>},
    {"trig_acos", trig_calls<trig_acos>},
    {"trig_atan", trig_calls<trig_atan>},
    {"trig_atan2",  // per call: y, then x
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < array_count; ++i) {
             const float y = angles.next();
             const float x = angles.next();
             h.add(trig_atan2(y, x));
         }
     }},
    {"trig_sin_n", trig_array<&KernelTable::sin_n>},
    {"trig_cos_n", trig_array<&KernelTable::cos_n>},
    {"trig_sincos_n",  // the sines, then the cosines
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         const std::vector<float> src = angle_array(angles);
         std::vector<float> s(src.size());
         std::vector<float> c(src.size());
         ops.sincos_n(s.data(), c.data(), src.data(), array_count);
         h.add(s);
         h.add(c);
     }},
    // The exponentials, logarithms and powers, on the same arguments as the
    // trigonometry (they hold the special values, subnormals, huge values,
    // +-1 and +-1/2 moved by a few ulps, and exponents from -30 to 32).
    {"mathf_exp", trig_calls<mathf_exp>},
    {"mathf_exp2", trig_calls<mathf_exp2>},
    {"mathf_log", trig_calls<mathf_log>},
    {"mathf_log2", trig_calls<mathf_log2>},
    {"mathf_exp10", trig_calls<mathf_exp10>},
    {"mathf_log10", trig_calls<mathf_log10>},
    {"mathf_cbrt", trig_calls<mathf_cbrt>},
    {"mathf_expm1", trig_calls<mathf_expm1>},
    {"mathf_tanh", trig_calls<mathf_tanh>},
    {"mathf_pow",  // per call: x, then y
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < array_count; ++i) {
             const float x = angles.next();
             const float y = angles.next();
             h.add(mathf_pow(x, y));
         }
     }},
    {"mathf_hypot",  // per call: x, then y
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < array_count; ++i) {
             const float x = angles.next();
             const float y = angles.next();
             h.add(mathf_hypot(x, y));
         }
     }},
    {"mathf_exp_n", trig_array<&KernelTable::mathf_exp_n>},
    {"mathf_exp2_n", trig_array<&KernelTable::mathf_exp2_n>},
    {"mathf_log_n", trig_array<&KernelTable::mathf_log_n>},
    {"mathf_log2_n", trig_array<&KernelTable::mathf_log2_n>},
    {"mathf_tanh_n", trig_array<&KernelTable::mathf_tanh_n>},
    {"mathf_pow_n",  // the x array, then the y array
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         const std::vector<float> x = angle_array(angles);
         const std::vector<float> y = angle_array(angles);
         std::vector<float> dst(x.size());
         ops.mathf_pow_n(dst.data(), x.data(), y.data(), array_count);
         h.add(dst);
     }},
    {"matrix_rotation_angles",  // per call: ax, ay, az
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < call_count; ++i) {
             const float ax = angles.next();
             const float ay = angles.next();
             const float az = angles.next();
             Matrix m;
             matrix_rotation_angles(&m, ax, ay, az);
             h.add(m);
         }
     }},
    // The conventional arithmetic, minimum and maximum: per call, the
    // operands in argument order.
    {"vector_add",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             Vector r;
             vector_add(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"vector_sub",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             Vector r;
             vector_sub(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"vector_scale",  // per call: a, then s
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const float s = inputs.next_float();
             Vector r;
             vector_scale(&r, &a, s);
             hash.add(r);
         });
     }},
    {"vector_madd",  // per call: a, b, then s
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             const float s = inputs.next_float();
             Vector r;
             vector_madd(&r, &a, &b, s);
             hash.add(r);
         });
     }},
    {"vector_min",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             Vector r;
             vector_min(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"vector_max",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             Vector r;
             vector_max(&r, &a, &b);
             hash.add(r);
         });
     }},
    {"vector_distance3",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector a = inputs.next_vector();
             const Vector b = inputs.next_vector();
             hash.add(vector_distance3(&a, &b));
         });
     }},
    {"vector_madd_n",  // dst, then b, then s
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         std::vector<Vector> dst = vectors(in, array_count);
         const std::vector<Vector> b = vectors(in, array_count);
         ops.madd_n(dst.data(), b.data(), in.next_float(), array_count);
         h.add(dst);
     }},
    {"vector_offset_n",  // the vectors, then d
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         std::vector<Vector> vecs = vectors(in, array_count);
         const Vector d = in.next_vector();
         ops.offset_n(vecs.data(), array_count, &d);
         h.add(vecs);
     }},
    {"vector_min_n", three_operand<&KernelTable::min_n>},
    {"vector_max_n", three_operand<&KernelTable::max_n>},
    {"vector_clamp_n",  // the vectors, then lo, then hi
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         std::vector<Vector> vecs = vectors(in, array_count);
         const Vector lo = in.next_vector();
         const Vector hi = in.next_vector();
         ops.clamp_n(vecs.data(), array_count, &lo, &hi);
         h.add(vecs);
     }},
    {"matrix_inverse_n",  // call_count matrices into zeros: the count, the flags, then dst
     [](const KernelTable& ops, oracle::Inputs& in, Hash& h) {
         const std::vector<Matrix> src = matrices(in, call_count);
         std::vector<Matrix> dst(static_cast<std::size_t>(call_count), Matrix{});
         std::vector<unsigned char> ok(static_cast<std::size_t>(call_count));
         h.add_result(ops.inverse_n(dst.data(), src.data(), call_count, ok.data()));
         for (const unsigned char flag : ok) {
             h.add_result(flag);
         }
         h.add(dst);
     }},
    {"quat_from_angles",  // per call: ax, ay, az
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         Angles angles(in);
         for (int i = 0; i < call_count; ++i) {
             const float ax = angles.next();
             const float ay = angles.next();
             const float az = angles.next();
             Quat q;
             quat_from_angles(&q, ax, ay, az);
             h.add(q);
         }
     }},
    // Per call: q, normalised (left as (0, 0, 0, 1) where it cannot be) and
    // made a matrix by quat_to_matrix, then a matrix drawn whole; for each
    // the result, then the quaternion (zeros where refused).
    {"quat_from_matrix",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             Quat unit = {0.0F, 0.0F, 0.0F, 1.0F};
             quat_normalize(&unit, &q);
             Matrix rotation;
             quat_to_matrix(&rotation, &unit);
             const Matrix any = inputs.next_matrix();
             for (const Matrix& m : {rotation, any}) {
                 Quat r{};
                 hash.add_result(quat_from_matrix(&r, &m));
                 hash.add(r);
             }
         });
     }},
    {"quat_inverse",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat q = next_quat(inputs);
             Quat r{};
             hash.add_result(quat_inverse(&r, &q));
             hash.add(r);
         });
     }},
    {"quat_dot",
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Quat a = next_quat(inputs);
             const Quat b = next_quat(inputs);
             hash.add(quat_dot(&a, &b));
         });
     }},
    {"matrix_compose",  // per call: t, r, s
     [](const KernelTable& /*ops*/, oracle::Inputs& in, Hash& h) {
         per_call(in, h, [](oracle::Inputs& inputs, Hash& hash) {
             const Vector t = inputs.next_vector();
             const Quat r = next_quat(inputs);
             const Vector s = inputs.next_vector();
             Matrix m;
             matrix_compose(&m, &t, &r, &s);
             hash.add(m);
         });
     }},
};

std::uint64_t seed_of(const char* name) {
    std::uint64_t state = 0xCBF29CE484222325ULL;
    for (const char* c = name; *c != '\0'; ++c) {
        state = (state ^ static_cast<unsigned char>(*c)) * 0x100000001B3ULL;
    }
    return state;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// "name digest" lines; '#' starts a comment.
std::map<std::string, std::string> expected_digests() {
    std::map<std::string, std::string> digests;
    std::istringstream lines(digest_expected_text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string digest;
        if (fields >> name >> digest && name[0] != '#') {
            digests[name] = digest;
        }
    }
    return digests;
}

void expect_checked_in_digest(const KernelTable& ops) {
    const std::map<std::string, std::string> expected = expected_digests();
    std::string computed;
    for (const DigestCase& c : digest_cases) {
        oracle::Inputs inputs(seed_of(c.name));
        Hash hash;
        c.run(ops, inputs, hash);
        const std::string line = std::string(c.name) + " " + hex(hash.value());
        computed += line + "\n";
        const auto found = expected.find(c.name);
        if (found == expected.end()) {
            ADD_FAILURE() << "no checked-in digest for " << c.name << "; computed: " << line;
        } else {
            EXPECT_EQ(found->second, hex(hash.value())) << "digest of " << c.name;
        }
    }
    for (const auto& entry : expected) {
        const std::string& name = entry.first;
        const bool computed_here =
            std::find_if(std::begin(digest_cases), std::end(digest_cases),
                         [&](const auto& c) { return name == c.name; }) != std::end(digest_cases);
        EXPECT_TRUE(computed_here)
            << "the checked-in digest names " << name << ", which this build does not compute";
    }
    if (testing::Test::HasFailure()) {
        std::printf("computed digest:\n%s", computed.c_str());
    }
}

class Digest : public ::testing::TestWithParam<const KernelTable*> {};

TEST_P(Digest, MatchesTheCheckedInDigest) {
    if (!GetParam()->supported()) {
        GTEST_SKIP() << GetParam()->name << " is not supported by this CPU";
    }
    expect_checked_in_digest(*GetParam());
}

// Every compiled table, and the public functions.
INSTANTIATE_TEST_SUITE_P(AllPaths, Digest, ::testing::ValuesIn(tables::every_path()),
                         tables::test_name_of<::testing::TestParamInfo<const KernelTable*>>);

}  // namespace
