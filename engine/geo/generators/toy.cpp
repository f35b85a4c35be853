/*
 * Unpacks a compact triangle mesh into a container that may still hold an earlier result. buildToy
 * first retires the old attributes and groups, then sets the counts, and only then adds "N" and
 * "Cd" and fills the pages, so the new attributes are not retired with the old. Points and normals
 * are written in one parallel pass over pages, colours in another.
 */
#include "geo/generators/toy.h"

#include <cmath>
#include <variant>

#include "core/container_list.h"
#include "core/math/mat3.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

constexpr int32_t kNormalTypeInfo = 4;
constexpr int32_t kColourTypeInfo = 5;

template <class List>
void retireAll(List& live, List& retired, const void* keep) {
    // Runs from the end, so that taking item i out leaves the indices still to be visited
    // unchanged.
    for (std::size_t i = live.size(); i-- > 0;) {
        if (live[i].get() != keep) {
            moveItem(live, i, retired);
        }
    }
}

// "P" is recognised by its address and stays live in its set, while the null passed for the groups
// spares none of them.
void retireAllButPositions(Detail& d) {
    const Attribute* p = d.P();
    for (AttributeSet& set : d.attributeSets) {
        retireAll(set.live, set.retired, p);
    }
    for (GroupTable& table : d.groupTables) {
        retireAll(table.live, table.retired, nullptr);
    }
    retireAll(d.edgeGroups.live, d.edgeGroups.retired, nullptr);
}

// Divides by the vector's own length, so the scale of the stored integers does not matter: (3, 0,
// 4) becomes (0.6, 0, 0.8). A zero vector stays zero.
Vec3<float> decodeNormal(const int16_t* n) {
    Vec3<float> v{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Vec3<float>{v.x / length, v.y / length, v.z / length} : Vec3<float>{};
}

// The unit normal n through the inverse linear part i (storage order),
// scaled back to n's length; zero stays zero.
Vec3<float> transformNormal(const Vec3<float>& n, const math::Mat3<double>& i) {
    const double x = n.x, y = n.y, z = n.z;
    // A stretch by 2 along x has the inverse diagonal 0.5, 1, 1, so (0.6, 0.8, 0) becomes (0.3,
    // 0.8, 0), and about (0.35, 0.94, 0) once back at unit length.
    const double tx = x * i.m[0] + y * i.m[1] + z * i.m[2];
    const double ty = x * i.m[3] + y * i.m[4] + z * i.m[5];
    const double tz = x * i.m[6] + y * i.m[7] + z * i.m[8];
    const double length = std::sqrt(tx * tx + ty * ty + tz * tz);
    // Written as a negation so that a NaN length also ends here and gives zero.
    if (!(length > 0)) {
        return {};
    }
    const double scale = std::sqrt(x * x + y * y + z * z) / length;
    return {static_cast<float>(tx * scale), static_cast<float>(ty * scale), static_cast<float>(tz * scale)};
}

}  // namespace

void buildToy(Detail& out, const toy::LodMesh& mesh, const math::Mat4* xform) {
    retireAllButPositions(out);
    const int64_t points = mesh.pointCount;
    const int64_t prims = mesh.triangleCount;
    out.setPointCount(points);
    out.setVertexAndPrimitiveCounts(3 * prims, prims);
    out.clearCurves();
    Attribute* normals =
        out.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, kNormalTypeInfo, nullptr);
    auto& nStore = std::get<PageAttribute<float>>(normals->values);
    auto& pStore = out.positions();
    const math::Mat3<double> inverse = xform ? math::inverse(math::linear3(*xform)) : math::Mat3<double>{};

    parallelForPages(points, [&](int64_t first, int64_t last) {
        pStore.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                // Positions are stored as whole steps from an origin: with step 0.5 and origin -1,
                // a stored 4 gives 1.
                const uint16_t* q = mesh.positions + 3 * i;
                Vec3<float> p{static_cast<float>(q[0]) * mesh.step[0] + mesh.origin[0],
                              static_cast<float>(q[1]) * mesh.step[1] + mesh.origin[1],
                              static_cast<float>(q[2]) * mesh.step[2] + mesh.origin[2]};
                if (xform) {
                    p = p * *xform;
                }
                // values points at the start of the page that holds i, so the index is the place
                // within the page and not i itself.
                float* v = values + (i & kPageMask) * 3;
                v[0] = p.x;
                v[1] = p.y;
                v[2] = p.z;
            }
        });
        nStore.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                Vec3<float> n = decodeNormal(mesh.normals + 3 * i);
                if (xform) {
                    n = transformNormal(n, inverse);
                }
                float* v = values + (i & kPageMask) * 3;
                v[0] = n.x;
                v[1] = n.y;
                v[2] = n.z;
            }
        });
    });

    // triangles is one flat list, so vertex v is corner v % 3 of triangle v / 3. The starts 3 * t
    // below rely on that.
    writeTable(out.vertexPoint, 3 * prims, [&](int64_t v) { return mesh.triangles[v]; });
    Attribute* colours =
        out.addAttribute(AttributeOwner::Primitive, "Cd", Storage::Float, 3, kColourTypeInfo, nullptr);
    auto& cStore = std::get<PageAttribute<float>>(colours->values);
    writeTable(out.primStart, prims, [](int64_t t) { return 3 * t; });
    fillTable(out.primVertexCount, 0, prims, 3);
    fillTable(out.primClosed, 0, prims, 1);
    parallelForPages(prims, [&](int64_t first, int64_t last) {
        cStore.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t t = b; t < e; ++t) {
                // The colour number is used directly as a row of the table, so it has to be below
                // kPaletteSize.
                const float* c = toy::kPalette[mesh.colours[t]];
                float* v = values + (t & kPageMask) * 3;
                v[0] = c[0];
                v[1] = c[1];
                v[2] = c[2];
            }
        });
    });
}

}  // namespace zv::geo::generators
