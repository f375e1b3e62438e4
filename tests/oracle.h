// An independent model of every vector and matrix operation: each multiply
// and each add is computed in double and rounded to float on its own, in the
// documented order, and a NaN result is the canonical quiet NaN 0x7FC00000. Double holds every
// float product exactly and rounds a float sum only once more, so the result is the correctly
// rounded float operation, without relying on how the compiler treats float arithmetic.
#pragma once

#include <detmath/linalg.h>

#include <cstdint>
#include <string>

namespace oracle {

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

// Reproducible inputs: mostly ordinary magnitudes, with signed zeros,
// infinities, NaNs, subnormals and extreme magnitudes mixed in.
class Inputs {
  public:
    // specials: nothing but NaNs, infinities, zeros and a few numbers.
    enum class Mix { ordinary, specials };

    explicit Inputs(std::uint64_t seed, Mix mix = Mix::ordinary) : state_(seed), mix_(mix) {}
    float next_float();
    Vector next_vector();
    Matrix next_matrix();

  private:
    std::uint64_t next_bits();
    float next_special();
    std::uint64_t state_;
    Mix mix_;
};

}  // namespace oracle
