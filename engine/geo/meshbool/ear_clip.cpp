#include "geo/meshbool/ear_clip.h"

namespace zv::geo::meshbool {
namespace {

double cross(const double* a, const double* b, const double* c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// p strictly inside or on the border of the counter-clockwise triangle abc.
bool inTriangle(const double* a, const double* b, const double* c, const double* p) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

int earClip(const TrackedVector<double>& ring, TrackedVector<int>& triangles) {
    const int n = static_cast<int>(ring.size() / 2);
    TrackedVector<int> left(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        left[static_cast<size_t>(i)] = i;
    }
    auto at = [&](int corner) {
        return &ring[2 * static_cast<size_t>(corner)];
    };
    int cut = 0;
    int misses = 0;
    size_t i = 0;
    while (left.size() > 3 && misses < static_cast<int>(left.size())) {
        const size_t m = left.size();
        const int a = left[(i + m - 1) % m];
        const int b = left[i % m];
        const int c = left[(i + 1) % m];
        bool ear = cross(at(a), at(b), at(c)) > 0;
        for (size_t k = 0; ear && k < m; ++k) {
            const int q = left[k];
            if (q != a && q != b && q != c && inTriangle(at(a), at(b), at(c), at(q))) {
                ear = false;
            }
        }
        if (!ear) {
            ++misses;
            i = (i + 1) % m;
            continue;
        }
        triangles.insert(triangles.end(), {a, b, c});
        ++cut;
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i % m));
        misses = 0;
        i = i % left.size();
    }
    if (left.size() == 3 && cross(at(left[0]), at(left[1]), at(left[2])) > 0) {
        triangles.insert(triangles.end(), {left[0], left[1], left[2]});
        ++cut;
    }
    return cut;
}

}  // namespace zv::geo::meshbool
