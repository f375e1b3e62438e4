/* Every public header, compiled as strict C99: they must be usable from C. */
#include <detmath/linalg.h>
#include <detmath/mem.h>

int main(void) {
    Vector v = {1.0f, 2.0f, 3.0f, 1.0f};
    Matrix m;
    char* text;
    matrix_identity(&m);
    vector_transform(&v, &v, &m);
    text = str_printf_alloc("%g", (double)v.z);
    mem_free(text);
    return v.z == 3.0f ? 0 : 1;
}
