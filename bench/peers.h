/* SPDX-License-Identifier: MIT */
// What each library needs to do the benchmark's work: its vector, matrix
// and quaternion types, their float storage, and the array operations
// written the way a user of that library would write them (the inverse one
// call per matrix, as every library offers it; the matrix that transforms
// or multiplies every element copied to a local first, which lets the
// compiler keep it in registers). GLM, Eigen and cglm are compiled in when
// CMake found them; plain C (plain_c.h), the exact results without a
// library, always, for the operations it has.
#pragma once

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include "plain_c.h"

#if defined(DETMATH_BENCH_GLM)
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#endif
#if defined(DETMATH_BENCH_EIGEN)
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>
#endif
#if defined(DETMATH_BENCH_CGLM)
#include <cglm/call.h>
#include <cglm/cglm.h>
#endif

namespace bench {

// The unit quaternion every library rotates by, (x, y, z, w).
inline constexpr float rotation_xyzw[4] = {0.18257418F, 0.36514837F, 0.54772256F, 0.73029674F};

// Adapter of static members only, so a benchmark template can take it as a type argument and never
// makes an object. The other adapters offer the same names and argument orders, with lengths
// counted in elements, not floats. These members forward to the library's C functions, which take
// a matrix or quaternion by address, hence the & on m, b and q.
struct Detmath {
    static constexpr const char* name = "detmath";
    using Vec = Vector;
    using Mat = Matrix;
    static float* data(Vec& v) { return &v.x; }
    // The first of 16 floats in a row, so generic code can fill or read a matrix without knowing
    // its type. Float 4 * g + j is m[g][j].
    static float* data(Mat& m) { return &m.m[0][0]; }
    static void add_n(Vec* dst, const Vec* src, int n) { vector_add_n(dst, src, n); }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) { vector_add3_n(dst, a, b, n); }
    static void sub_n(Vec* dst, const Vec* src, int n) { vector_sub_n(dst, src, n); }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) { vector_sub3_n(dst, a, b, n); }
    static void transform_n(Vec* v, int n, const Mat& m) { vector_transform_n(v, n, &m); }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) { matrix_multiply_by_n(ms, n, &b); }
    using Rot = Quat;
    static Rot make_rotation() {
        // Quat takes its parts as x, y, z, w, so the shared constant goes in unchanged; Glm and
        // Eigen3 have to move w to the front.
        return {rotation_xyzw[0], rotation_xyzw[1], rotation_xyzw[2], rotation_xyzw[3]};
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        vector_dot3_n(dst, a, b, n);
    }
    static void normalize3_n(Vec* v, int n) { vector_normalize3_n(v, n); }
    // The leading :: reaches the library's global function. Without it the name would find this
    // member, which hides the global one and takes a reference where a pointer is passed.
    static void quat_rotate_n(Vec* v, int n, const Rot& q) { ::quat_rotate_n(v, n, &q); }
    static void inverse_n(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            matrix_inverse(&dst[i], &src[i]);
        }
    }
    // The library's own array form, beside the one-call-per-matrix loop in inverse_n. The GLM,
    // Eigen and cglm adapters answer to this name too but run their inverse_n.
    static void inverse_array(Mat* dst, const Mat* src, int n) {
        matrix_inverse_n(dst, src, n, nullptr);
    }
    static void madd_n(Vec* dst, const Vec* b, float s, int n) { vector_madd_n(dst, b, s, n); }
};

// Plain scalar C in the documented order, built with -ffp-contract=off:
// what a user who needs the exact results writes without the library.
struct PlainC {
    // The types are those of Detmath, so both adapters work on identical storage and differ only
    // in the functions they call.
    static constexpr const char* name = "plain-c";
    using Vec = Vector;
    using Mat = Matrix;
    static float* data(Vec& v) { return &v.x; }
    static float* data(Mat& m) { return &m.m[0][0]; }
    static void add_n(Vec* dst, const Vec* src, int n) { plain_add_n(dst, src, n); }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) { plain_add3_n(dst, a, b, n); }
    static void sub_n(Vec* dst, const Vec* src, int n) { plain_sub_n(dst, src, n); }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) { plain_sub3_n(dst, a, b, n); }
    static void transform_n(Vec* v, int n, const Mat& m) { plain_transform_n(v, n, &m); }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) { plain_multiply_by_n(ms, n, &b); }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        plain_dot3_n(dst, a, b, n);
    }
};

#if defined(DETMATH_BENCH_GLM)
// Array operations here are loops over GLM's value operators. A glm::mat4 is stored column by
// column, so column g holds what Matrix keeps in m[g], and the same 16 floats describe the same
// transform.
struct Glm {
    static constexpr const char* name = "glm";
    using Vec = glm::vec4;
    using Mat = glm::mat4;
    static float* data(Vec& v) { return &v[0]; }
    static float* data(Mat& m) { return &m[0][0]; }
    static void add_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            // src is the left operand, as in plain_add_n. For ordinary numbers the order changes
            // nothing; it can matter for which NaN comes through when both operands are NaNs.
            dst[i] = src[i] + dst[i];
        }
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = b[i] + a[i];
        }
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            // The direction is src - dst, not dst - src: with src 5 and dst 2 the element becomes
            // 3. The Eigen, cglm and plain C forms keep the same direction.
            dst[i] = src[i] - dst[i];
        }
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            // The second source minus the first: a = 2 and b = 5 give 3.
            dst[i] = b[i] - a[i];
        }
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        const Mat local = m;
        for (int i = 0; i < n; ++i) {
            // With the matrix on the left the vector is a column: x, y, z and w weight columns 0
            // to 3, the same sum as in plain_transform_n. The operator returns a new value, so
            // reading and writing v[i] in one statement is fine.
            v[i] = local * v[i];
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        // The copy also keeps the right-hand matrix whole if b is itself an element of ms, which
        // the loop would otherwise overwrite on its way.
        const Mat local = b;
        for (int i = 0; i < n; ++i) {
            // Column g of the result is ms[i] applied to column g of local, which is what
            // plain_multiply_by_n writes out. Swapping the factors would give a different product.
            ms[i] = ms[i] * local;
        }
    }
    using Rot = glm::quat;
    static Rot make_rotation() {
        // GLM's constructor takes w first by default, so index 3 leads. Passed in stored order,
        // 0.18257418 would become w and the rotation would be another one.
        return {rotation_xyzw[3], rotation_xyzw[0], rotation_xyzw[1], rotation_xyzw[2]};
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            // Narrowing to vec3 drops w from the sum.
            dst[i] = glm::dot(glm::vec3(a[i]), glm::vec3(b[i]));
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            // Only x, y and z are scaled; the old w is read on the right-hand side and put back.
            v[i] = glm::vec4(glm::normalize(glm::vec3(v[i])), v[i].w);
        }
    }
    static void quat_rotate_n(Vec* v, int n, const Rot& q) {
        for (int i = 0; i < n; ++i) {
            // The quaternion turns the three-part vector, and w is carried over unchanged.
            v[i] = glm::vec4(q * glm::vec3(v[i]), v[i].w);
        }
    }
    static void inverse_n(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = glm::inverse(src[i]);
        }
    }
    // Lets a caller use the name of Detmath's array form with this library too; the work is the
    // same loop over single matrices.
    static void inverse_array(Mat* dst, const Mat* src, int n) { inverse_n(dst, src, n); }
    static void madd_n(Vec* dst, const Vec* b, float s, int n) {
        for (int i = 0; i < n; ++i) {
            // Accumulates into dst: with dst 1, b 4 and s 0.5 the element becomes 3.
            dst[i] += b[i] * s;
        }
    }
};
#endif

#if defined(DETMATH_BENCH_EIGEN)
// The element-wise operations go through flat() and run as one expression over 4 * n floats; the
// others loop over fixed-size vectors and matrices.
struct Eigen3 {
    static constexpr const char* name = "eigen";
    using Vec = Eigen::Vector4f;
    using Mat = Eigen::Matrix4f;
    static float* data(Vec& v) { return v.data(); }
    // Eigen stores matrices by column unless told otherwise, so these 16 floats lie in the same
    // order as those of Matrix and glm::mat4.
    static float* data(Mat& m) { return m.data(); }
    // The element-wise forms over the whole array as one flat array, the
    // fastest way Eigen offers.
    static Eigen::Map<Eigen::ArrayXf> flat(Vec* v, int n) {
        // A Map is a view, not a copy: assigning to it writes the vectors themselves. Three
        // vectors appear as 12 floats, which works because a Vector4f is four floats without
        // padding. The cast comes before the multiplication so that 4 * n is computed in Eigen's
        // wider index type.
        return {v->data(), static_cast<Eigen::Index>(n) * 4};
    }
    // The read-only view, chosen by overload for const sources.
    static Eigen::Map<const Eigen::ArrayXf> flat(const Vec* v, int n) {
        return {v->data(), static_cast<Eigen::Index>(n) * 4};
    }
    static void add_n(Vec* dst, const Vec* src, int n) {
        // dst stands on both sides without a temporary; each float depends only on the floats at
        // its own index, so no result is read back as an input.
        flat(dst, n) = flat(src, n) + flat(dst, n);
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        flat(dst, n) = flat(b, n) + flat(a, n);
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        flat(dst, n) = flat(src, n) - flat(dst, n);
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        flat(dst, n) = flat(b, n) - flat(a, n);
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        const Mat local = m;
        for (int i = 0; i < n; ++i) {
            // Eigen evaluates a matrix product into a temporary before it assigns, which is why
            // v[i] may stand on both sides. Adding noalias() here would take that protection away.
            v[i] = local * v[i];
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        const Mat local = b;
        for (int i = 0; i < n; ++i) {
            ms[i] = ms[i] * local;
        }
    }
    using Rot = Eigen::Quaternionf;
    static Rot make_rotation() {
        // The constructor takes w first, although Eigen stores the coefficients as x, y, z, w.
        return {rotation_xyzw[3], rotation_xyzw[0], rotation_xyzw[1], rotation_xyzw[2]};
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = a[i].head<3>().dot(b[i].head<3>());
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            // head<3>() is a view of x, y and z, so the scaling happens in place and w is not
            // touched.
            v[i].head<3>().normalize();
        }
    }
    static void quat_rotate_n(Vec* v, int n, const Rot& q) {
        for (int i = 0; i < n; ++i) {
            // The rotated vector is a separate value, complete before it is stored through the
            // view; w stays as it was.
            v[i].head<3>() = q * v[i].head<3>();
        }
    }
    static void inverse_n(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            dst[i] = src[i].inverse();
        }
    }
    static void inverse_array(Mat* dst, const Mat* src, int n) { inverse_n(dst, src, n); }
    // The product and the sum form one expression, evaluated in a single pass over the floats with
    // no array for b * s.
    static void madd_n(Vec* dst, const Vec* b, float s, int n) { flat(dst, n) += flat(b, n) * s; }
};
#endif

#if defined(DETMATH_BENCH_CGLM)
// cglm's types are arrays; wrapped so that they can live in a std::vector
// with their required alignment.
struct CglmVec {
    vec4 v;
};
struct CglmMat {
    // Four columns of four floats, in the same flat order as the other matrix types.
    mat4 m;
};
struct CglmQuat {
    // Stored as x, y, z, w.
    versor q;
};

// cglm's functions write through a destination pointer, the last argument, instead of returning a
// value, so the in-place operations pass dst as an input and as the output.
struct Cglm {
    static constexpr const char* name = "cglm";
    using Vec = CglmVec;
    using Mat = CglmMat;
    static float* data(Vec& v) { return v.v; }
    static float* data(Mat& m) { return m.m[0]; }
    // cglm takes non-const pointers even for its inputs.
    static float* in(const Vec& v) { return const_cast<float*>(v.v); }
    // A mat4 argument decays to a pointer to its columns, hence vec4*. The result is for input
    // arguments only: writing through it could change an object declared const.
    static vec4* in(const Mat& m) { return const_cast<vec4*>(m.m); }
    static void add_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_add(in(src[i]), dst[i].v, dst[i].v);
        }
    }
    static void add3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_add(in(b[i]), in(a[i]), dst[i].v);
        }
    }
    static void sub_n(Vec* dst, const Vec* src, int n) {
        for (int i = 0; i < n; ++i) {
            // First argument minus second, so this is src - dst like the other adapters.
            glm_vec4_sub(in(src[i]), dst[i].v, dst[i].v);
        }
    }
    static void sub3_n(Vec* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            glm_vec4_sub(in(b[i]), in(a[i]), dst[i].v);
        }
    }
    static void transform_n(Vec* v, int n, const Mat& m) {
        // Not const, because glm_mat4_mulv takes a non-const matrix; the local copy avoids a cast.
        Mat local = m;
        for (int i = 0; i < n; ++i) {
            glm_mat4_mulv(local.m, v[i].v, v[i].v);
        }
    }
    static void multiply_by_n(Mat* ms, int n, const Mat& b) {
        Mat local = b;
        for (int i = 0; i < n; ++i) {
            glm_mat4_mul(ms[i].m, local.m, ms[i].m);
        }
    }
    using Rot = CglmQuat;
    static Rot make_rotation() {
        // The outer braces fill the struct and the inner ones its array. The order is already
        // cglm's, so nothing moves.
        return {{rotation_xyzw[0], rotation_xyzw[1], rotation_xyzw[2], rotation_xyzw[3]}};
    }
    static void dot3_n(float* dst, const Vec* a, const Vec* b, int n) {
        for (int i = 0; i < n; ++i) {
            // A vec3 parameter is a plain float pointer, so the four-float storage can be passed
            // directly; only the first three floats are read.
            dst[i] = glm_vec3_dot(in(a[i]), in(b[i]));
        }
    }
    static void normalize3_n(Vec* v, int n) {
        for (int i = 0; i < n; ++i) {
            // Works on the first three floats in place and leaves w alone.
            glm_vec3_normalize(v[i].v);
        }
    }
    static void quat_rotate_n(Vec* v, int n, const Rot& q) {
        for (int i = 0; i < n; ++i) {
            // in() has no overload for CglmQuat, so the const is cast away here.
            glm_quat_rotatev(const_cast<float*>(q.q), v[i].v, v[i].v);
        }
    }
    static void inverse_n(Mat* dst, const Mat* src, int n) {
        for (int i = 0; i < n; ++i) {
            glm_mat4_inv(in(src[i]), dst[i].m);
        }
    }
    static void inverse_array(Mat* dst, const Mat* src, int n) { inverse_n(dst, src, n); }
    static void madd_n(Vec* dst, const Vec* b, float s, int n) {
        for (int i = 0; i < n; ++i) {
            // Adds b * s to what the destination already holds, so dst is both input and output.
            glm_vec4_muladds(in(b[i]), s, dst[i].v);
        }
    }
};
#endif

// Calls visit.template operator()<Lib>() for every library compiled in,
// detmath first, plain C last.
template <typename Visit>
void for_each_library(Visit&& visit) {
    // The word template is needed because the type of visit depends on a template parameter;
    // without it the < would be read as less-than. A lambda written []<typename Lib>() { ... }
    // fits as the visitor.
    visit.template operator()<Detmath>();
#if defined(DETMATH_BENCH_GLM)
    visit.template operator()<Glm>();
#endif
#if defined(DETMATH_BENCH_EIGEN)
    visit.template operator()<Eigen3>();
#endif
#if defined(DETMATH_BENCH_CGLM)
    visit.template operator()<Cglm>();
#endif
    // PlainC has no Rot, make_rotation, normalize3_n, quat_rotate_n, inverse_n, inverse_array or
    // madd_n. A visitor that uses one of them has to test for it at compile time, or this
    // instantiation does not compile.
    visit.template operator()<PlainC>();
}

}  // namespace bench
