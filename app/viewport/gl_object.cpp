#include "viewport/gl_object.h"

void GLObject::objectMatrix(int, float* out16) const {
    for (int i = 0; i < 16; ++i) {
        out16[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}
