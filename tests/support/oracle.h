/* SPDX-License-Identifier: MIT */
// An independent model of every vector and matrix operation: each multiply
// and each add is computed in double and rounded to float on its own, in the
// documented order, and a NaN result is the canonical quiet NaN 0x7FC00000. Double holds every
// float product exactly and rounds a float sum only once more, so the result is the correctly
// rounded float operation, without relying on how the compiler treats float arithmetic.
#pragma once

#include <detmath/linalg.h>
#include <detmath/quat.h>

#include <cstdint>
#include <string>

namespace oracle {

// A result in double rounded to float, every NaN the one quiet NaN the
// library promises.
float canonical(double result);

float mul(float lhs, float rhs);
float add(float lhs, float rhs);
float sub(float lhs, float rhs);

void add_n(Vector* dst, const Vector* src, int count);
void add3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void sub_n(Vector* dst, const Vector* src, int count);
void sub3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void transform(Vector* dst, const Vector* src, const Matrix* m);
void transform_n(Vector* vecs, int count, const Matrix* m);
void identity(Matrix* m);
void transpose(Matrix* dst, const Matrix* src);
void multiply(Matrix* dst, const Matrix* a, const Matrix* b);
void multiply_by(Matrix* m, const Matrix* n);
void multiply_by_n(Matrix* ms, int count, const Matrix* n);
void rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz);

// Bit-for-bit equality, NaNs included: every NaN the library computes is
// the canonical one, and a NaN it only copies keeps its bits.
bool same_bits(float lhs, float rhs);
bool same_bits(const Vector& lhs, const Vector& rhs);
bool same_bits(const Matrix& lhs, const Matrix& rhs);

std::string describe(const Vector& v);
std::string describe(const Matrix& m);

// splitmix64: the next 64 random bits of the generator whose state is
// state, which it advances. Small, fast and the same everywhere.
std::uint64_t splitmix64(std::uint64_t& state);

// Reproducible inputs: mostly ordinary magnitudes, with signed zeros,
// infinities, NaNs, subnormals and extreme magnitudes mixed in.
class Inputs {
  public:
    // specials: nothing but NaNs, infinities, zeros and a few numbers.
    enum class Mix { ordinary, specials };

    explicit Inputs(std::uint64_t seed, Mix mix = Mix::ordinary) : state_(seed), mix_(mix) {}
    // A float returned on the x87 stack (32-bit x86) has lost its
    // signalling NaNs; next_float_bits and the vectors and matrices have not.
    float next_float();
    std::uint32_t next_float_bits();
    Vector next_vector();
    Matrix next_matrix();

  private:
    std::uint64_t next_bits();
    std::uint32_t next_special_bits();
    std::uint64_t state_;
    Mix mix_;
};

// The geometry and quaternion operations, from the orders their headers
// document. Division and square root are done in double and rounded to
// float: double has more than twice float's precision plus two bits, so the
// double rounding gives the correctly rounded float result (Figueroa, "When
// is double rounding innocuous?", 1995).
float div(float lhs, float rhs);
float sqrt(float value);

float dot3(const Vector& a, const Vector& b);
float dot4(const Vector& a, const Vector& b);
void cross3(Vector* dst, const Vector* a, const Vector* b);
float length3(const Vector& v);
int normalize3(Vector* dst, const Vector* v);
void lerp(Vector* dst, const Vector* a, const Vector* b, float t);
void scale_n(Vector* vecs, int count, float s);
void dot3_n(float* dst, const Vector* a, const Vector* b, int count);
void cross3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void normalize3_n(Vector* vecs, int count);

float determinant(const Matrix& m);
int inverse(Matrix* dst, const Matrix* m);
void inverse_rigid(Matrix* dst, const Matrix* m);
void translation(Matrix* m, float x, float y, float z);
void scaling(Matrix* m, float x, float y, float z);
int look_at(Matrix* m, const Vector* eye, const Vector* target, const Vector* up);
void orthographic(Matrix* m, float left, float right, float bottom, float top, float z_near,
                  float z_far);

// The operations built on sines, cosines and their inverses call the
// library's trig_* functions as given primitives: they are correctly
// rounded, which their own tests prove against MPFR, so their results are
// the one right answer and need no model here.
void perspective(Matrix* m, float fovy, float aspect, float z_near, float z_far);
void quat_from_axis_angle(Quat* q, const Vector* axis, float angle);
void quat_slerp(Quat* dst, const Quat* a, const Quat* b, float t);

void quat_identity(Quat* q);
void quat_multiply(Quat* dst, const Quat* a, const Quat* b);
void quat_conjugate(Quat* dst, const Quat* q);
int quat_normalize(Quat* dst, const Quat* q);
void quat_rotate(Vector* dst, const Quat* q, const Vector* v);
void quat_rotate_n(Vector* vecs, int count, const Quat* q);
void quat_to_matrix(Matrix* m, const Quat* q);
void quat_nlerp(Quat* dst, const Quat* a, const Quat* b, float t);

// The conventional single-vector arithmetic, minimum and maximum (by
// comparisons in double, the zeros told apart by their signs), their array
// forms, the array inverse, and the quaternions from angles and matrices.
void vector_add(Vector* dst, const Vector* a, const Vector* b);
void vector_sub(Vector* dst, const Vector* a, const Vector* b);
void vector_scale(Vector* dst, const Vector* a, float s);
void vector_madd(Vector* dst, const Vector* a, const Vector* b, float s);
void vector_min(Vector* dst, const Vector* a, const Vector* b);
void vector_max(Vector* dst, const Vector* a, const Vector* b);
float distance3(const Vector& a, const Vector& b);
void madd_n(Vector* dst, const Vector* b, float s, int count);
void offset_n(Vector* vecs, int count, const Vector* d);
void min_n(Vector* dst, const Vector* a, const Vector* b, int count);
void max_n(Vector* dst, const Vector* a, const Vector* b, int count);
void clamp_n(Vector* vecs, int count, const Vector* lo, const Vector* hi);
int inverse_n(Matrix* dst, const Matrix* src, int count, unsigned char* ok);
void quat_from_angles(Quat* q, float ax, float ay, float az);
int quat_from_matrix(Quat* q, const Matrix* m);
int quat_inverse(Quat* dst, const Quat* q);
float quat_dot(const Quat& a, const Quat& b);
void matrix_compose(Matrix* m, const Vector* t, const Quat* r, const Vector* s);

bool same_bits(const Quat& lhs, const Quat& rhs);
std::string describe(const Quat& q);
std::string describe(float value);

}  // namespace oracle
