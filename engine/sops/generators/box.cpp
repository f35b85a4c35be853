#include "sops/generators/box.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <variant>

#include "core/attribute.h"
#include "core/cook_error.h"
#include "core/index_hash_map.h"
#include "core/page_attribute.h"
#include "geo/geo_transform_pages.h"
#include "nodes/detail_registry.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_access.h"

namespace zv {

namespace {

constexpr int kRows = 0;
constexpr int kColumns = 1;
constexpr int kRowsAndColumns = 2;
constexpr int kTriangles = 3;
constexpr int kQuads = 4;
constexpr int kAlternatingTriangles = 5;
constexpr int kReverseTriangles = 6;

constexpr int32_t kTypeInfoNormal = 4;
constexpr double kElementLimit = 2147483647.0;

// One face of the box: the axis it is perpendicular to, the side of the box
// it lies on, and the grid axes; rows always run along increasing v.
struct BoxFace {
    int fixedAxis;
    int side;
    int uAxis;
    int uStep;
    int vAxis;
};

constexpr BoxFace kBoxFaces[6] = {
    {2, +1, 0, -1, 1}, {2, -1, 0, +1, 1}, {1, +1, 0, +1, 2},
    {1, -1, 0, -1, 2}, {0, +1, 2, +1, 1}, {0, -1, 2, -1, 1},
};

const char* const kInputLabels[] = {"Bounding Source"};

const params::MenuItem kTypeMenu[] = {{0, "polymesh", "Polygon Mesh"}};

const params::MenuItem kSurfTypeMenu[] = {
    {0, "rows", "Rows"},
    {1, "cols", "Columns"},
    {2, "rowcol", "Rows and Columns"},
    {3, "triangles", "Triangles"},
    {4, "quads", "Quadrilaterals"},
    {5, "alttriangles", "Alternating Triangles"},
    {6, "revtriangles", "Reverse Triangles"},
};

// Float compare in which NaN on either side is a difference.
bool differs(float a, float b) {
    return !(a == b);
}

bool differs(const math::Vec3<float>& a, const math::Vec3<float>& b) {
    return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z);
}

bool divisionsDiffer(const Box::CookParms& a, const Box::CookParms& b) {
    return a.divisions[0] != b.divisions[0] || a.divisions[1] != b.divisions[1] ||
           a.divisions[2] != b.divisions[2];
}

// The largest of the point and vertex totals the parameters ask for
// (points counted without consolidation, which never gives fewer).
double largestElementTotal(const Box::CookParms& p) {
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

// M = Rz · Ry · Rx · diag(size × scale), for column vectors, in float.
struct Mat3f {
    float m[3][3];
};

Mat3f boxMatrix(const Box::CookParms& p) {
    float c[3];
    float s[3];
    for (int a = 0; a < 3; ++a) {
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
            result.m[i][j] = rotation * (p.size[j] * p.scale);
        }
    }
    return result;
}

geo::PageAttribute<float>& floatValues(geo::Attribute& attribute) {
    return std::get<geo::PageAttribute<float>>(attribute.values);
}

}  // namespace

Box::Box(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    params::ParmsList& list = parms();
    params::addMenuParm(list, "type", "Primitive Type", kTypeMenu, 1, 0);
    params::addMenuParm(list, "surftype", "Connectivity", kSurfTypeMenu, 7, kQuads);
    params::addToggleParm(list, "consolidatepts", "Consolidate Corner Points", 1);
    const double ones[3] = {1, 1, 1};
    const double zeros[3] = {0, 0, 0};
    params::addFloatParm(list, "size", "Size", ones, 3);
    params::addFloatParm(list, "t", "Center", zeros, 3);
    params::addFloatParm(list, "r", "Rotate", zeros, 3);
    params::addFloatParm(list, "scale", "Uniform Scale", ones, 1).setRange(0, 10, 0, 0);
    const int divisions[3] = {4, 4, 4};
    params::addIntParm(list, "divrate", "Axis Divisions", divisions, 3).setRange(1, 50, 0, 0);
    params::addToggleParm(list, "vertexnormals", "Add Vertex Normals", 0);
    setInputLabels(kInputLabels, 1);
}

Box::~Box() = default;

Box::CookParms Box::readParms() const {
    const params::ParmsList& list = parms();
    CookParms p;
    p.surfType = static_cast<int>(std::clamp<int64_t>(params::ParmAccess(list, "surftype").evalInt(0), 0, 6));
    p.consolidatePoints = params::ParmAccess(list, "consolidatepts").evalBool(0);
    p.addVertexNormals = params::ParmAccess(list, "vertexnormals").evalBool(0);
    const params::ParmAccess divrate(list, "divrate");
    const params::ParmAccess size(list, "size");
    const params::ParmAccess center(list, "t");
    const params::ParmAccess rotate(list, "r");
    for (int a = 0; a < 3; ++a) {
        p.divisions[a] = static_cast<int>(std::clamp<int64_t>(divrate.evalInt(a), 2, INT32_MAX));
        p.size[a] = static_cast<float>(size.evalFloat(a));
        p.center[a] = static_cast<float>(center.evalFloat(a));
        p.rotate[a] = static_cast<float>(rotate.evalFloat(a));
    }
    p.scale = static_cast<float>(params::ParmAccess(list, "scale").evalFloat(0));

    const InputSlot& slot = inputs()[0];
    const auto* source = dynamic_cast<const SopNode*>(slot.source);
    const geo::Detail* input = source ? source->outputGeo(slot.output) : nullptr;
    if (!input) {
        return p;
    }
    const math::BBox3<float> box = input->boundingBox();
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
        for (int a = 0; a < 3; ++a) {
            p.size[a] = box.max[a] - box.min[a];
            p.center[a] = (box.min[a] + box.max[a]) * 0.5f;
        }
        p.rotate = {};
        p.scale = 1;
    }
    return p;
}

void Box::buildTables(const CookParms& p) {
    if (largestElementTotal(p) > kElementLimit) {
        throw CookError{"Too many elements."};
    }
    pointCoords.clear();
    vertexToPoint.clear();
    primVertexCounts.clear();
    primClosed.clear();
    vertexFace.clear();
    geo::IndexHashMap merged;
    TrackedVector<int64_t> grid;

    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        const int64_t nu = p.divisions[face.uAxis];
        const int64_t nv = p.divisions[face.vAxis];
        grid.resize(static_cast<size_t>(nu * nv));
        for (int64_t i = 0; i < nv; ++i) {
            for (int64_t j = 0; j < nu; ++j) {
                int64_t c[3];
                c[face.fixedAxis] = face.side > 0 ? p.divisions[face.fixedAxis] - 1 : 0;
                c[face.uAxis] = face.uStep > 0 ? j : nu - 1 - j;
                c[face.vAxis] = i;
                const int64_t candidate = static_cast<int64_t>(pointCoords.size() / 3);
                int64_t point = candidate;
                if (p.consolidatePoints) {
                    const int64_t key = (c[2] * p.divisions[1] + c[1]) * p.divisions[0] + c[0];
                    if (const std::optional<int64_t> found = merged.find(key)) {
                        point = *found;
                    } else {
                        merged.insert(key, candidate);
                    }
                }
                if (point == candidate) {
                    for (int a = 0; a < 3; ++a) {
                        pointCoords.push_back(static_cast<int32_t>(c[a]));
                    }
                }
                grid[static_cast<size_t>(i * nu + j)] = point;
            }
        }

        const auto entry = [&](int64_t i, int64_t j) {
            return grid[static_cast<size_t>(i * nu + j)];
        };
        const auto emit = [&](std::initializer_list<int64_t> points, bool closed) {
            vertexToPoint.insert(vertexToPoint.end(), points);
            primVertexCounts.push_back(static_cast<int32_t>(points.size()));
            primClosed.push_back(closed ? 1 : 0);
            vertexFace.insert(vertexFace.end(), points.size(), static_cast<uint8_t>(f));
        };
        const auto emitRows = [&] {
            for (int64_t i = 0; i < nv; ++i) {
                for (int64_t j = 0; j < nu; ++j) {
                    vertexToPoint.push_back(entry(i, j));
                }
                primVertexCounts.push_back(static_cast<int32_t>(nu));
                primClosed.push_back(0);
                vertexFace.insert(vertexFace.end(), static_cast<size_t>(nu), static_cast<uint8_t>(f));
            }
        };
        const auto emitColumns = [&] {
            for (int64_t j = 0; j < nu; ++j) {
                for (int64_t i = 0; i < nv; ++i) {
                    vertexToPoint.push_back(entry(i, j));
                }
                primVertexCounts.push_back(static_cast<int32_t>(nv));
                primClosed.push_back(0);
                vertexFace.insert(vertexFace.end(), static_cast<size_t>(nv), static_cast<uint8_t>(f));
            }
        };

        switch (p.surfType) {
            case kRows:
                emitRows();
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
            for (int64_t k = 0; k + 1 < nu; ++k) {
                const int64_t a = entry(i, k);
                const int64_t b = entry(i, k + 1);
                const int64_t c = entry(i + 1, k);
                const int64_t d = entry(i + 1, k + 1);
                const bool reverse = p.surfType == kReverseTriangles ||
                                     (p.surfType == kAlternatingTriangles && (i + k) % 2 == 1);
                if (p.surfType == kQuads) {
                    emit({a, b, d, c}, true);
                } else if (reverse) {
                    emit({a, b, c}, true);
                    emit({b, d, c}, true);
                } else {
                    emit({a, b, d}, true);
                    emit({a, d, c}, true);
                }
            }
        }
    }
}

void Box::buildTopology() {
    geo::Detail& detail = *output();
    const int64_t primitives = static_cast<int64_t>(primVertexCounts.size());
    const int64_t vertices = static_cast<int64_t>(vertexToPoint.size());
    detail.setPointCount(static_cast<int64_t>(pointCoords.size() / 3));
    detail.setVertexAndPrimitiveCounts(vertices, primitives);

    int64_t start = 0;
    detail.primStart.writePageRange(0, primitives, [&](int64_t b, int64_t e, long long* values) {
        for (int64_t i = b; i < e; ++i) {
            values[i & geo::kPageMask] = start;
            start += primVertexCounts[static_cast<size_t>(i)];
        }
    });
    geo::parallelForPages(primitives, [&](int64_t first, int64_t last) {
        detail.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & geo::kPageMask] = primVertexCounts[static_cast<size_t>(i)];
            }
        });
        detail.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & geo::kPageMask] = primClosed[static_cast<size_t>(i)];
            }
        });
    });
    geo::parallelForPages(vertices, [&](int64_t first, int64_t last) {
        detail.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & geo::kPageMask] = vertexToPoint[static_cast<size_t>(i)];
            }
        });
    });
}

void Box::buildPositions(const CookParms& p) {
    geo::Detail& detail = *output();
    const Mat3f m = boxMatrix(p);
    geo::PageAttribute<float>& positions = floatValues(*detail.P());
    const double steps[3] = {static_cast<double>(p.divisions[0] - 1), static_cast<double>(p.divisions[1] - 1),
                             static_cast<double>(p.divisions[2] - 1)};
    geo::parallelForPages(detail.pointCount(), [&](int64_t first, int64_t last) {
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const int32_t* c = &pointCoords[static_cast<size_t>(i * 3)];
                const double f[3] = {c[0] / steps[0] - 0.5, c[1] / steps[1] - 0.5, c[2] / steps[2] - 0.5};
                float* out = values + (i & geo::kPageMask) * 3;
                for (int k = 0; k < 3; ++k) {
                    const double rotated = (m.m[k][0] * f[0] + m.m[k][1] * f[1]) + m.m[k][2] * f[2];
                    out[k] = static_cast<float>(rotated) + p.center[k];
                }
            }
        });
    });
}

void Box::buildNormals(const CookParms& p) {
    geo::Detail& detail = *output();
    geo::AttributeSet& vertexAttributes = detail.attributes(geo::AttributeOwner::Vertex);
    if (!p.addVertexNormals) {
        vertexAttributes.remove("N");
        return;
    }

    const Mat3f m = boxMatrix(p);
    float normals[6][3];
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        math::Vec3<float> u;
        math::Vec3<float> v;
        for (int k = 0; k < 3; ++k) {
            u[k] = static_cast<float>(face.uStep) * m.m[k][face.uAxis];
            v[k] = m.m[k][face.vAxis];
        }
        math::Vec3<float> n = -math::cross(u, v);
        const float lengthSquared = math::dot(n, n);
        if (lengthSquared > 0) {
            n = n / std::sqrt(lengthSquared);
        }
        for (int k = 0; k < 3; ++k) {
            normals[f][k] = n[k];
        }
    }

    geo::Attribute* attribute = vertexAttributes.find("N");
    if (attribute && attribute->storage == geo::Storage::Float && attribute->tupleSize == 3) {
        attribute->typeInfo = kTypeInfoNormal;
    } else {
        if (attribute) {
            vertexAttributes.remove("N");
        }
        attribute = vertexAttributes.create("N", geo::Storage::Float, 3, kTypeInfoNormal, nullptr);
    }
    geo::PageAttribute<float>& values = floatValues(*attribute);
    geo::parallelForPages(detail.vertexCount(), [&](int64_t first, int64_t last) {
        values.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
            for (int64_t i = b; i < e; ++i) {
                const float* n = normals[vertexFace[static_cast<size_t>(i)]];
                float* out = page + (i & geo::kPageMask) * 3;
                out[0] = n[0];
                out[1] = n[1];
                out[2] = n[2];
            }
        });
    });
}

void Box::translatePositions(const math::Vec3<float>& delta) {
    geo::Detail& detail = *output();
    geo::PageAttribute<float>& positions = floatValues(*detail.P());
    geo::parallelForPages(detail.pointCount(), [&](int64_t first, int64_t last) {
        geo::modifyPageRange(positions, first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* out = values + (i & geo::kPageMask) * 3;
                out[0] += delta.x;
                out[1] += delta.y;
                out[2] += delta.z;
            }
        });
    });
}

bool Box::outputIsLastBuilt() const {
    const std::shared_ptr<geo::Detail> built = builtOutput.lock();
    if (!built || built != output()) {
        return false;
    }
    geo::Signature now;
    built->signature(now);
    return now == builtSignature;
}

void Box::runStages(const CookParms& p, bool fresh) {
    if (fresh) {
        output()->clear();
        buildTables(p);
        buildTopology();
        buildPositions(p);
        buildNormals(p);
        return;
    }
    const CookParms& last = lastParms;
    const bool layoutChanged = divisionsDiffer(p, last) || p.consolidatePoints != last.consolidatePoints;
    const bool topologyChanged = layoutChanged || p.surfType != last.surfType;
    const bool positionsChanged = layoutChanged || differs(p.size, last.size) ||
                                  differs(p.rotate, last.rotate) || differs(p.scale, last.scale);
    const bool centerChanged = differs(p.center, last.center);
    const bool normalsToggled = p.addVertexNormals != last.addVertexNormals;

    if (topologyChanged) {
        buildTables(p);
        buildTopology();
    }
    if (positionsChanged) {
        buildPositions(p);
        if (topologyChanged || normalsToggled || p.addVertexNormals) {
            buildNormals(p);
        }
        return;
    }
    if (centerChanged) {
        translatePositions(p.center - last.center);
    }
    if (topologyChanged || normalsToggled) {
        buildNormals(p);
    }
}

void Box::cook() {
    const CookParms p = readParms();
    if (!output()) {
        output() = geo::acquireDetail(this, strings());
    }
    const bool fresh = !hasLastParms || !outputIsLastBuilt();
    try {
        runStages(p, fresh);
    } catch (...) {
        output()->clear();
        builtOutput.reset();
        throw;
    }
    lastParms = p;
    hasLastParms = true;
    builtOutput = output();
    builtSignature.clear();
    output()->signature(builtSignature);
    countCook();
}

}  // namespace zv
