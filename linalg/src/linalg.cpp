// The public C entry points. Operations with an instruction-set form go
// through the table chosen once by the dispatcher; the rest are plain
// element stores and scalar arithmetic, the same on every machine.
#include <detmath/linalg.h>

#include "kernels.h"

#include <atomic>

namespace {

using detmath::KernelTable;

// The table every entry point calls through. Until the first call it holds
// resolvers that install the dispatcher's choice here and forward to it;
// from then on a call costs one load and an indirect jump, with no check.
void first_add_n(Vector* dst, const Vector* src, int count);
void first_add3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void first_sub_n(Vector* dst, const Vector* src, int count);
void first_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count);
void first_transform(Vector* dst, const Vector* src, const Matrix* m);
void first_transform_n(Vector* vecs, int count, const Matrix* m);
void first_multiply(Matrix* dst, const Matrix* a, const Matrix* b);
void first_multiply_by_n(Matrix* ms, int count, const Matrix* n);
bool first_supported() { return true; }

constexpr KernelTable first_call = {
    "first call", first_supported, first_add_n,       first_add3_n,   first_sub_n,
    first_sub3_n, first_transform, first_transform_n, first_multiply, first_multiply_by_n,
};

constinit std::atomic<const KernelTable*> current_table{&first_call};

const KernelTable& active_kernels() { return *current_table.load(std::memory_order_acquire); }

// Every thread that gets here installs the same table.
const KernelTable& install() {
    const KernelTable& chosen = detmath::active_kernels();
    current_table.store(&chosen, std::memory_order_release);
    return chosen;
}

void first_add_n(Vector* dst, const Vector* src, int count) { install().add_n(dst, src, count); }
void first_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    install().add3_n(dst, a, b, count);
}
void first_sub_n(Vector* dst, const Vector* src, int count) { install().sub_n(dst, src, count); }
void first_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    install().sub3_n(dst, a, b, count);
}
void first_transform(Vector* dst, const Vector* src, const Matrix* m) {
    install().transform(dst, src, m);
}
void first_transform_n(Vector* vecs, int count, const Matrix* m) {
    install().transform_n(vecs, count, m);
}
void first_multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    install().multiply(dst, a, b);
}
void first_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    install().multiply_by_n(ms, count, n);
}

}  // namespace

extern "C" {

void vector_add_n(Vector* dst, const Vector* src, int count) {
    active_kernels().add_n(dst, src, count);
}

void vector_add3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    active_kernels().add3_n(dst, a, b, count);
}

void vector_sub_n(Vector* dst, const Vector* src, int count) {
    active_kernels().sub_n(dst, src, count);
}

void vector_sub3_n(Vector* dst, const Vector* a, const Vector* b, int count) {
    active_kernels().sub3_n(dst, a, b, count);
}

void vector_transform(Vector* dst, const Vector* src, const Matrix* m) {
    active_kernels().transform(dst, src, m);
}

void vector_transform_n(Vector* vecs, int count, const Matrix* m) {
    active_kernels().transform_n(vecs, count, m);
}

void matrix_identity(Matrix* m) {
    *m = Matrix{};
    for (int i = 0; i < 4; ++i) {
        m->m[i][i] = 1.0F;
    }
}

void matrix_transpose(Matrix* dst, const Matrix* src) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            dst->m[i][j] = src->m[j][i];
        }
    }
}

void matrix_multiply(Matrix* dst, const Matrix* a, const Matrix* b) {
    active_kernels().multiply(dst, a, b);
}

void matrix_multiply_by(Matrix* m, const Matrix* n) {
    Matrix product;
    active_kernels().multiply(&product, m, n);
    *m = product;
}

void matrix_multiply_by_n(Matrix* ms, int count, const Matrix* n) {
    active_kernels().multiply_by_n(ms, count, n);
}

void matrix_rotation(Matrix* m, float sx, float sy, float sz, float cx, float cy, float cz) {
    // Single precision throughout, left to right as written, so that every
    // element is the same on every machine.
    *m = Matrix{};
    m->m[0][0] = cy * cz;
    m->m[0][1] = cy * sz;
    m->m[0][2] = -sy;
    m->m[1][0] = sx * sy * cz - cx * sz;
    m->m[1][1] = sx * sy * sz + cx * cz;
    m->m[1][2] = sx * cy;
    m->m[2][0] = cx * sy * cz + sx * sz;
    m->m[2][1] = cx * sy * sz - sx * cz;
    m->m[2][2] = cx * cy;
    m->m[3][3] = 1.0F;
}

}  // extern "C"
