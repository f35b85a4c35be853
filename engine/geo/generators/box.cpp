/*
 * Builds a box as six point grids and, on later builds, redoes just the parts that the changed
 * parameters affect. buildTables works out integer grid coordinates, vertex-to-point links and the
 * face of each vertex; buildTopology, buildPositions and buildNormals then write them into the
 * detail. The tables stay in the builder between builds, so a partial rebuild depends on the same
 * builder having made the detail it is given. Sizes are checked separately by boxSizeError, which
 * has to pass before build.
 */
#include "geo/generators/box.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <variant>

#include "core/attribute.h"
#include "core/cook_stop_work.h"
#include "core/index_hash_map.h"
#include "core/page_attribute.h"
#include "core/type_info.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::generators {

namespace {

// The values of surfType. The switches below name only some of them: the triangle kinds share the
// default branches, and a number outside this list is built like kTriangles.
constexpr int kRows = 0;
constexpr int kColumns = 1;
constexpr int kRowsAndColumns = 2;
constexpr int kTriangles = 3;
constexpr int kQuads = 4;
constexpr int kAlternatingTriangles = 5;
constexpr int kReverseTriangles = 6;

// The largest int32_t, held as a double because the totals compared with it are computed in
// double.
constexpr double kElementLimit = 2147483647.0;

// One face of the box: the axis it is perpendicular to, the side of the box
// it lies on, and the grid axes; rows always run along increasing v.
struct BoxFace {
    // fixedAxis, uAxis and vAxis are 0, 1, 2 for x, y, z. A uStep of -1 runs the columns from the
    // high end of the axis to the low end.
    int fixedAxis;
    int side;
    int uAxis;
    int uStep;
    int vAxis;
};

// The signs of uStep are chosen so that -(u × v) points out of the box on all six faces. For the
// first one u is -x and v is +y, so u × v is -z and its negative is +z, the side it lies on.
// buildNormals and the winding in buildTables depend on this.
constexpr BoxFace kBoxFaces[6] = {
    {2, +1, 0, -1, 1}, {2, -1, 0, +1, 1}, {1, +1, 0, +1, 2},
    {1, -1, 0, -1, 2}, {0, +1, 2, +1, 1}, {0, -1, 2, -1, 1},
};

// Float compare in which NaN on either side is a difference.
bool differs(float a, float b) {
    // A parameter that is NaN therefore counts as changed on each build, while 0 and -0 count as
    // equal.
    return !(a == b);
}

bool differs(const math::Vec3<float>& a, const math::Vec3<float>& b) {
    return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z);
}

bool divisionsDiffer(const BoxShape& a, const BoxShape& b) {
    return a.divisions[0] != b.divisions[0] || a.divisions[1] != b.divisions[1] ||
           a.divisions[2] != b.divisions[2];
}

// The largest of the point and vertex totals the parameters ask for
// (points counted without consolidation, which never gives fewer).
double largestElementTotal(const BoxShape& p) {
    // Summed in double, so that huge divisions give a large total instead of overflowing an
    // integer. With divisions 3, 3, 3 and kQuads there are 6 * 9 = 54 points and 6 * 4 * 4 = 96
    // vertices, so the result is 96.
    double points = 0;
    double vertices = 0;
    for (const BoxFace& face : kBoxFaces) {
        const double nu = p.divisions[face.uAxis];
        const double nv = p.divisions[face.vAxis];
        const double cells = (nu - 1) * (nv - 1);
        points += nu * nv;
        switch (p.surfType) {
            case kRows:
            case kColumns:
                vertices += nu * nv;
                break;
            case kRowsAndColumns:
                vertices += 2 * nu * nv;
                break;
            case kQuads:
                vertices += 4 * cells;
                break;
            default:
                vertices += 6 * cells;
                break;
        }
    }
    return std::max(points, vertices);
}

// The points, vertices and primitives that buildTables makes, for divisions
// that passed boxSizeError.
struct BoxTotals {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t primitives = 0;
};

// The totals only size the reserves in buildTables. A new surface type needs its case here, in
// largestElementTotal and in buildTables, and the three have to agree.
BoxTotals boxTotals(const BoxShape& p) {
    BoxTotals t;
    for (const BoxFace& face : kBoxFaces) {
        const int64_t nu = p.divisions[face.uAxis];
        const int64_t nv = p.divisions[face.vAxis];
        const int64_t cells = (nu - 1) * (nv - 1);
        t.points += nu * nv;
        switch (p.surfType) {
            case kRows:
                t.vertices += nu * nv;
                t.primitives += nv;
                break;
            case kColumns:
                t.vertices += nu * nv;
                t.primitives += nu;
                break;
            case kRowsAndColumns:
                t.vertices += 2 * nu * nv;
                t.primitives += nu + nv;
                break;
            case kQuads:
                t.vertices += 4 * cells;
                t.primitives += cells;
                break;
            default:
                t.vertices += 6 * cells;
                t.primitives += 2 * cells;
                break;
        }
    }
    if (p.consolidatePoints) {
        const int64_t n[3] = {p.divisions[0], p.divisions[1], p.divisions[2]};
        // All lattice points less the inner ones: divisions 3, 3, 3 give 27 - 1 = 26, where
        // separate faces would give 54. The formula needs at least 2 divisions on each axis.
        t.points = n[0] * n[1] * n[2] - (n[0] - 2) * (n[1] - 2) * (n[2] - 2);
    }
    return t;
}

// M = Rz · Ry · Rx · diag(size × scale), for column vectors, in float.
struct Mat3f {
    float m[3][3];
};

Mat3f boxMatrix(const BoxShape& p) {
    float c[3];
    float s[3];
    for (int a = 0; a < 3; ++a) {
        // The angles are given in degrees.
        const double radians = static_cast<double>(p.rotate[a]) * 0.017453292519943295;
        c[a] = static_cast<float>(std::cos(radians));
        s[a] = static_cast<float>(std::sin(radians));
    }
    const float rx[3][3] = {{1, 0, 0}, {0, c[0], -s[0]}, {0, s[0], c[0]}};
    const float ry[3][3] = {{c[1], 0, s[1]}, {0, 1, 0}, {-s[1], 0, c[1]}};
    const float rz[3][3] = {{c[2], -s[2], 0}, {s[2], c[2], 0}, {0, 0, 1}};
    float zy[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            zy[i][j] = rz[i][0] * ry[0][j] + rz[i][1] * ry[1][j] + rz[i][2] * ry[2][j];
        }
    }
    Mat3f result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float rotation = zy[i][0] * rx[0][j] + zy[i][1] * rx[1][j] + zy[i][2] * rx[2][j];
            // Scaling column j applies the size before the rotation. Column j is then the box's
            // whole edge along axis j after rotation, which buildNormals uses directly.
            result.m[i][j] = rotation * (p.size[j] * p.scale);
        }
    }
    return result;
}

// std::get throws if the attribute does not hold float pages, so the storage has to be checked
// first, as buildNormals does.
PageAttribute<float>& floatValues(Attribute& attribute) {
    return std::get<PageAttribute<float>>(attribute.values);
}

void translatePositions(Detail& detail, const math::Vec3<float>& delta) {
    PageAttribute<float>& positions = detail.positions();
    parallelForPages(detail.pointCount(), [&](int64_t first, int64_t last) {
        modifyPageRange(positions, first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                // The callback gets a pointer to one page, so the point number is reduced to its
                // place within that page; three floats belong to a point.
                float* out = values + (i & kPageMask) * 3;
                out[0] += delta.x;
                out[1] += delta.y;
                out[2] += delta.z;
            }
        });
    });
}

}  // namespace

const char* boxSizeError(const BoxShape& p) {
    return largestElementTotal(p) > kElementLimit ? "Too many elements." : nullptr;
}

void BoxBuilder::build(Detail& out, const BoxShape& p, const BoxShape* lastBuilt) {
    const CookStop stop = CookStop::current();
    // A null lastBuilt asks for a full build into an emptied detail. Otherwise lastBuilt must be
    // the shape that out currently holds, as everything found unchanged is left in place.
    if (!lastBuilt) {
        out.clear();
        buildTables(p, stop);
        buildTopology(out, stop);
        buildPositions(out, p);
        buildNormals(out, p);
        return;
    }
    const BoxShape& last = *lastBuilt;
    // These parameters decide which points exist and how they are numbered. surfType does not: the
    // points are made from the grids alone, so changing it replaces the primitives and keeps the
    // positions.
    const bool layoutChanged = divisionsDiffer(p, last) || p.consolidatePoints != last.consolidatePoints;
    const bool topologyChanged = layoutChanged || p.surfType != last.surfType;
    const bool positionsChanged = layoutChanged || differs(p.size, last.size) ||
                                  differs(p.rotate, last.rotate) || differs(p.scale, last.scale);
    const bool centerChanged = differs(p.center, last.center);
    const bool normalsToggled = p.addVertexNormals != last.addVertexNormals;

    if (topologyChanged) {
        buildTables(p, stop);
        buildTopology(out, stop);
    }
    if (positionsChanged) {
        buildPositions(out, p);
        // Size and rotation can change the normals, so they are rewritten when present. When they
        // are off and were off before, with the same topology, there is nothing to write or
        // remove.
        if (topologyChanged || normalsToggled || p.addVertexNormals) {
            buildNormals(out, p);
        }
        // buildPositions has already added the new center, so going on to the translation below
        // would count the move twice.
        return;
    }
    if (centerChanged) {
        // Only the difference is added: a center moving from x = 1 to x = 3 shifts the points by
        // 2. Normals do not depend on the center.
        translatePositions(out, p.center - last.center);
    }
    if (topologyChanged || normalsToggled) {
        buildNormals(out, p);
    }
}

void BoxBuilder::buildTables(const BoxShape& p, const CookStop& stop) {
    pointCoords_.clear();
    vertexToPoint_.clear();
    primVertexCounts_.clear();
    primClosed_.clear();
    vertexFace_.clear();
    const BoxTotals totals = boxTotals(p);
    pointCoords_.reserve(static_cast<size_t>(3 * totals.points));
    vertexToPoint_.reserve(static_cast<size_t>(totals.vertices));
    vertexFace_.reserve(static_cast<size_t>(totals.vertices));
    primVertexCounts_.reserve(static_cast<size_t>(totals.primitives));
    primClosed_.reserve(static_cast<size_t>(totals.primitives));
    // Only points on the box's edges lie on more than one face: the others
    // are met once and never looked up.
    IndexHashMap merged;
    // The point number at each position of the current face, row by row: row i, column j is at i *
    // nu + j.
    TrackedVector<int64_t> grid;
    StopCounter counter(stop, kStopStretch);

    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        const int64_t nu = p.divisions[face.uAxis];
        const int64_t nv = p.divisions[face.vAxis];
        grid.clear();
        resizeLooking(grid, static_cast<size_t>(nu * nv), stop);
        for (int64_t i = 0; i < nv; ++i) {
            const bool edgeRow = i == 0 || i == nv - 1;
            forEachIndexLooking(nu, stop, [&](int64_t j) {
                int64_t c[3];
                // c holds the point's integer lattice coordinates, from 0 to divisions - 1 on each
                // axis. They are the same from whichever face the point is reached, which makes
                // merging exact.
                c[face.fixedAxis] = face.side > 0 ? p.divisions[face.fixedAxis] - 1 : 0;
                c[face.uAxis] = face.uStep > 0 ? j : nu - 1 - j;
                c[face.vAxis] = i;
                // The number the point gets if it turns out to be new.
                const int64_t candidate = static_cast<int64_t>(pointCoords_.size() / 3);
                int64_t point = candidate;
                if (p.consolidatePoints && (edgeRow || j == 0 || j == nu - 1)) {
                    // A distinct number per lattice point, x running fastest: with divisions 3, 4,
                    // 5 the point (2, 1, 3) gets (3 * 4 + 1) * 3 + 2 = 41.
                    const int64_t key = (c[2] * p.divisions[1] + c[1]) * p.divisions[0] + c[0];
                    if (const std::optional<int64_t> found = merged.find(key)) {
                        point = *found;
                    } else {
                        merged.insert(key, candidate);
                    }
                }
                // A point found in merged was numbered earlier and is below candidate, so equality
                // means new, and the coordinates are stored once per point.
                if (point == candidate) {
                    for (int a = 0; a < 3; ++a) {
                        pointCoords_.push_back(static_cast<int32_t>(c[a]));
                    }
                }
                grid[static_cast<size_t>(i * nu + j)] = point;
            });
            counter.add(nu);
        }

        const auto entry = [&](int64_t i, int64_t j) {
            return grid[static_cast<size_t>(i * nu + j)];
        };
        const auto emit = [&](std::initializer_list<int64_t> points, bool closed) {
            vertexToPoint_.insert(vertexToPoint_.end(), points);
            primVertexCounts_.push_back(static_cast<int32_t>(points.size()));
            primClosed_.push_back(closed ? 1 : 0);
            // The face is kept per vertex because a merged point belongs to several faces, while
            // each of its vertices needs the normal of just one.
            vertexFace_.insert(vertexFace_.end(), points.size(), static_cast<uint8_t>(f));
        };
        const auto emitRows = [&] {
            for (int64_t i = 0; i < nv; ++i) {
                forEachIndexLooking(nu, stop, [&](int64_t j) { vertexToPoint_.push_back(entry(i, j)); });
                primVertexCounts_.push_back(static_cast<int32_t>(nu));
                primClosed_.push_back(0);
                vertexFace_.insert(vertexFace_.end(), static_cast<size_t>(nu), static_cast<uint8_t>(f));
                counter.add(nu);
            }
        };
        const auto emitColumns = [&] {
            for (int64_t j = 0; j < nu; ++j) {
                forEachIndexLooking(nv, stop, [&](int64_t i) { vertexToPoint_.push_back(entry(i, j)); });
                primVertexCounts_.push_back(static_cast<int32_t>(nv));
                primClosed_.push_back(0);
                vertexFace_.insert(vertexFace_.end(), static_cast<size_t>(nv), static_cast<uint8_t>(f));
                counter.add(nv);
            }
        };

        switch (p.surfType) {
            case kRows:
                emitRows();
                // This continues the loop over the faces, skipping the cell loops below, which are
                // for closed polygons.
                continue;
            case kColumns:
                emitColumns();
                continue;
            case kRowsAndColumns:
                emitRows();
                emitColumns();
                continue;
            default:
                break;
        }
        for (int64_t i = 0; i + 1 < nv; ++i) {
            forEachIndexLooking(nu - 1, stop, [&](int64_t k) {
                // The corners of a cell: a and b on row i, c and d on the next row, with b and d
                // one column further along u.
                const int64_t a = entry(i, k);
                const int64_t b = entry(i, k + 1);
                const int64_t c = entry(i + 1, k);
                const int64_t d = entry(i + 1, k + 1);
                // The reverse split cuts the cell along b-c, the normal one along a-d. Alternating
                // switches by the parity of i + k like a chessboard: cell (0, 0) is cut along a-d
                // and (0, 1) along b-c.
                const bool reverse = p.surfType == kReverseTriangles ||
                                     (p.surfType == kAlternatingTriangles && (i + k) % 2 == 1);
                if (p.surfType == kQuads) {
                    // The corners go along u first and then along v, as in the triangles, so all
                    // closed polygons of a face turn the same way.
                    emit({a, b, d, c}, true);
                } else if (reverse) {
                    emit({a, b, c}, true);
                    emit({b, d, c}, true);
                } else {
                    emit({a, b, d}, true);
                    emit({a, d, c}, true);
                }
            });
            counter.add(nu);
        }
    }
}

void BoxBuilder::buildTopology(Detail& detail, const CookStop& stop) const {
    const int64_t primitives = static_cast<int64_t>(primVertexCounts_.size());
    const int64_t vertices = static_cast<int64_t>(vertexToPoint_.size());
    // The counts are set first so that the pages written below exist.
    detail.setPointCount(static_cast<int64_t>(pointCoords_.size() / 3));
    detail.setVertexAndPrimitiveCounts(vertices, primitives);

    // Each start is the sum of the counts before it, so this pass is sequential and must visit the
    // primitives in order: counts 4, 4, 4 give 0, 4, 8. The passes below have no such dependency
    // and run in parallel.
    int64_t start = 0;
    for (int64_t first = 0; first < primitives; first += kStopStretch) {
        checkStretch(stop, first);
        const int64_t last = std::min(primitives, first + kStopStretch);
        detail.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = start;
                start += primVertexCounts_[static_cast<size_t>(i)];
            }
        });
    }
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        detail.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = primVertexCounts_[static_cast<size_t>(i)];
            }
        });
        detail.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = primClosed_[static_cast<size_t>(i)];
            }
        });
    });
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        detail.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = vertexToPoint_[static_cast<size_t>(i)];
            }
        });
    });
}

void BoxBuilder::buildPositions(Detail& detail, const BoxShape& p) const {
    const Mat3f m = boxMatrix(p);
    PageAttribute<float>& positions = detail.positions();
    // The number of intervals on each axis, one less than its divisions. It is a divisor below, so
    // an axis needs at least 2 divisions.
    const double steps[3] = {static_cast<double>(p.divisions[0] - 1), static_cast<double>(p.divisions[1] - 1),
                             static_cast<double>(p.divisions[2] - 1)};
    parallelForPages(detail.pointCount(), [&](int64_t first, int64_t last) {
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const int32_t* c = &pointCoords_[static_cast<size_t>(i * 3)];
                // Maps the lattice to the range -0.5 to 0.5 around the origin: with 3 divisions,
                // 0, 1 and 2 become -0.5, 0 and 0.5. The matrix, which contains the size, then
                // stretches and turns it.
                const double f[3] = {c[0] / steps[0] - 0.5, c[1] / steps[1] - 0.5, c[2] / steps[2] - 0.5};
                float* out = values + (i & kPageMask) * 3;
                for (int k = 0; k < 3; ++k) {
                    const double rotated = (m.m[k][0] * f[0] + m.m[k][1] * f[1]) + m.m[k][2] * f[2];
                    // The sum is made in double and rounded to float before the center is added in
                    // float.
                    out[k] = static_cast<float>(rotated) + p.center[k];
                }
            }
        });
    });
}

void BoxBuilder::buildNormals(Detail& detail, const BoxShape& p) const {
    AttributeSet& vertexAttributes = detail.attributes(AttributeOwner::Vertex);
    if (!p.addVertexNormals) {
        vertexAttributes.remove("N");
        return;
    }

    const Mat3f m = boxMatrix(p);
    // One flat normal per face, shared by all its vertices.
    float normals[6][3];
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        math::Vec3<float> u;
        math::Vec3<float> v;
        for (int k = 0; k < 3; ++k) {
            // Columns of the matrix are the rotated edges, so u and v follow the grid directions
            // in which buildTables laid out the face.
            u[k] = static_cast<float>(face.uStep) * m.m[k][face.uAxis];
            v[k] = m.m[k][face.vAxis];
        }
        math::Vec3<float> n = -math::cross(u, v);
        const float lengthSquared = math::dot(n, n);
        // A size or scale of 0 makes the cross product zero on the faces it flattens; their normal
        // stays zero instead of becoming NaN.
        if (lengthSquared > 0) {
            n = n / std::sqrt(lengthSquared);
        }
        for (int k = 0; k < 3; ++k) {
            normals[f][k] = n[k];
        }
    }

    Attribute* attribute = vertexAttributes.find("N");
    if (attribute && attribute->storage == Storage::Float && attribute->tupleSize == 3) {
        attribute->typeInfo = kTypeInfoNormal;
    } else {
        // An "N" of another type or width cannot hold three floats per vertex, so it is replaced.
        // remove ends the old attribute, so the pointer is taken anew from create.
        if (attribute) {
            vertexAttributes.remove("N");
        }
        attribute = vertexAttributes.create("N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    }
    PageAttribute<float>& values = floatValues(*attribute);
    parallelForPages(detail.vertexCount(), [&](int64_t first, int64_t last) {
        values.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
            for (int64_t i = b; i < e; ++i) {
                // Relies on vertexFace_ having one entry per vertex of the detail, which holds
                // because buildTopology set the vertex count from the same tables.
                const float* n = normals[vertexFace_[static_cast<size_t>(i)]];
                float* out = page + (i & kPageMask) * 3;
                out[0] = n[0];
                out[1] = n[1];
                out[2] = n[2];
            }
        });
    });
}

}  // namespace zv::geo::generators
