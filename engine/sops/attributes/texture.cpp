#include "sops/attributes/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/element_selection.h"
#include "core/page_attribute.h"
#include "core/type_info.h"
#include "core/unfilled_vector.h"
#include "core/valid_name.h"
#include "geo/texture/texture_coords.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

using geo::texture::GeneratorContext;

constexpr const char* kUvAttrib = "uvattrib";
constexpr const char* kGroup = "group";
constexpr const char* kType = "type";
constexpr const char* kAxis = "axis";
constexpr const char* kCamPath = "campath";
constexpr const char* kCoord = "coord";
constexpr const char* kScale = "s";
constexpr const char* kOffset = "offset";
constexpr const char* kAngle = "angle";
constexpr const char* kFixSeams = "fixseams";

const char* const kInputLabels[] = {"Texture source"};

constexpr MenuEntry kTypeMenu[] = {
    {0, "texture", "Orthographic"},
    {1, "polar", "Polar"},
    {2, "cylin", "Cylindrical"},
    {3, "rowcol", "Rows & Columns"},
    {4, "face", "Face"},
    {5, "modify", "Modify Source"},
    {6, "suniform", "Uniform Spline"},
    {7, "saverage", "Average Spline"},
    {8, "sarclen", "Arc Length Spline"},
    {9, "persp", "Perspective From Camera"},
};
constexpr MenuEntry kAxisMenu[] = {{0, "x", "X Axis"}, {1, "y", "Y Axis"}, {2, "z", "Z Axis"}};
constexpr MenuEntry kCoordMenu[] = {
    {0, "natural", "Auto Select"}, {1, "point", "Point"}, {2, "vertex", "Vertex"}};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kUvAttrib, "UV Attribute", "uv");
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kType, "Texture Type", kTypeMenu, 0);
    addMenu(list, kAxis, "Projection Axis", kAxisMenu, 1)
        .disableWhen("{ type != texture type != polar type != cylin }");
    params::addStringParm(list, kCamPath, "Camera", "").disableWhen("{ type != persp }");
    addMenu(list, kCoord, "Attribute Class", kCoordMenu, 2).disableWhen("{ type == modify }");
    const double ones[] = {1, 1, 1};
    params::addFloatParm(list, kScale, "Scale", ones, 3).setRange(0, 1, 0, 0);
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kOffset, "Offset", zeros, 3).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kAngle, "Angle", zeros, 1).setRange(0, 360, 0, 0);
    params::addToggleParm(list, kFixSeams, "Fix Boundary Seams", 0);
}

struct Placement {
    double s[3];
    double o[3];
    double ca;
    double sa;
    // Unit scales, +0 offsets and no turn: apply then maps finite (u, v, w)
    // to (u + 0, v + 0, w + 0).
    bool identity;

    std::array<double, 3> apply(double u, double v, double w) const {
        const double hu = s[0] * u + o[0];
        const double hv = s[1] * v + o[1];
        return {ca * hu + sa * hv, ca * hv - sa * hu, s[2] * w + o[2]};
    }
};

Placement readPlacement(const params::ParmsList& list) {
    Placement p{};
    for (int i = 0; i < 3; ++i) {
        p.s[i] = params::readSingle(list, kScale, i);
        p.o[i] = params::readSingle(list, kOffset, i);
    }
    const double angle = params::readSingle(list, kAngle, 0) * 3.141592653589793 / 180;
    p.ca = std::cos(angle);
    p.sa = std::sin(angle);
    p.identity = p.ca == 1 && p.sa == 0;
    for (int i = 0; i < 3; ++i) {
        p.identity = p.identity && p.s[i] == 1 && p.o[i] == 0 && !std::signbit(p.o[i]);
    }
    return p;
}

bool isReal(const geo::Attribute* a) {
    return a && (a->storage == geo::Storage::Float || a->storage == geo::Storage::Double);
}

geo::Attribute* coordinateAttribute(geo::Detail& d, geo::AttributeOwner owner, std::string_view name) {
    geo::Attribute* a = d.findAttribute(owner, name);
    return isReal(a) && a->tupleSize >= 3 ? a : nullptr;
}

// Writes three components of the elements that write(e) accepts, through the
// store's compare-and-set write.
template <class Value>
void writeTriples(geo::Attribute& a, int64_t n, const uint8_t* select, Value&& value) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            geo::parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t e = first; e < last; ++e) {
                    if (select && !select[e]) {
                        continue;
                    }
                    const std::array<double, 3> t = value(e);
                    for (int c = 0; c < 3; ++c) {
                        store.set(e, c, static_cast<T>(t[static_cast<size_t>(c)]));
                    }
                }
            });
        },
        a.values);
}

// A parallel copy of "P" as packed float triples.
geo::UnfilledVector<float> packedPositions(const geo::Detail& d) {
    const int64_t points = d.pointCount();
    geo::UnfilledVector<float> positions(static_cast<size_t>(3 * points));
    const auto& P = std::get<geo::PageAttribute<float>>(d.P()->values);
    geo::parallelForPages(points, [&](int64_t first, int64_t last) {
        P.copyVec3Range(first, last, positions.data() + 3 * first, 3);
    });
    return positions;
}

// The placed projections of count packed position triples into packed
// triples.
void placedProjections(const geo::texture::ProjectionFrame& frame, const Placement& place,
                       const float* positions, int64_t count, float* out) {
    for (int64_t i = 0; i < count; ++i, positions += 3, out += 3) {
        const std::array<float, 3> uvw = geo::texture::projectPosition(frame, positions);
        if (place.identity && std::isfinite(uvw[0]) && std::isfinite(uvw[1]) && std::isfinite(uvw[2])) {
            for (int c = 0; c < 3; ++c) {
                out[c] = uvw[static_cast<size_t>(c)] + 0.0f;
            }
            continue;
        }
        const std::array<double, 3> placed = place.apply(uvw[0], uvw[1], uvw[2]);
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<float>(placed[static_cast<size_t>(c)]);
        }
    }
}

// Calls body(b, e, positions) for the runs of points [first, last) within
// one page each, positions packed: read in place from the data pages of a
// triple "P", from a page-sized copy otherwise.
template <class Body>
void forPositionRuns(const geo::PageAttribute<float>& P, int64_t first, int64_t last, Body&& body) {
    std::array<float, 3 * geo::kPageSize> local;
    for (int64_t b = first; b < last;) {
        const int64_t e = std::min((b | geo::kPageMask) + 1, last);
        if (P.tupleSize() == 3 && e <= P.size() && !geo::isConstantSlot(P.slot(b >> geo::kPageShift))) {
            body(b, e,
                 geo::PageAttribute<float>::pageValues(P.slot(b >> geo::kPageShift)) +
                     3 * (b & geo::kPageMask));
        } else {
            P.copyVec3Range(b, e, local.data(), 3);
            body(b, e, static_cast<const float*>(local.data()));
        }
        b = e;
    }
}

// The placed projection of every point straight into the pages of a new
// float triple attribute; on vertices, each point is projected once and its
// vertices take its triple.
void projectIntoPages(const geo::Detail& d, geo::PageAttribute<float>& store, bool vertices,
                      const geo::texture::ProjectionFrame& frame, const Placement& place) {
    const int64_t points = d.pointCount();
    const auto& P = std::get<geo::PageAttribute<float>>(d.P()->values);
    if (!vertices) {
        geo::parallelForPages(points, [&](int64_t first, int64_t last) {
            store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
                forPositionRuns(P, b, e, [&](int64_t rb, int64_t re, const float* positions) {
                    placedProjections(frame, place, positions, re - rb, values + 3 * (rb & geo::kPageMask));
                });
            });
        });
        return;
    }
    geo::UnfilledVector<float> placed(static_cast<size_t>(3 * points));
    geo::parallelForPages(points, [&](int64_t first, int64_t last) {
        forPositionRuns(P, first, last, [&](int64_t b, int64_t e, const float* positions) {
            placedProjections(frame, place, positions, e - b, placed.data() + 3 * b);
        });
    });
    geo::parallelForPages(d.vertexCount(), [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t v = b; v < e; ++v) {
                const float* from = placed.data() + 3 * d.vertexPoint.get(v, 0);
                float* to = values + 3 * (v & geo::kPageMask);
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        });
    });
}

void modifySource(geo::Detail& out, const geo::ElementGroup* group, const Placement& place,
                  std::string_view name) {
    geo::AttributeOwner owner = geo::AttributeOwner::Vertex;
    geo::Attribute* target = coordinateAttribute(out, owner, name);
    if (!target) {
        owner = geo::AttributeOwner::Point;
        target = coordinateAttribute(out, owner, name);
    }
    if (!target) {
        return;
    }
    const bool vertices = owner == geo::AttributeOwner::Vertex;
    const int64_t n = vertices ? out.vertexCount() : out.pointCount();
    TrackedVector<uint8_t> selected(static_cast<size_t>(n), group ? 0 : 1);
    if (group) {
        for (int64_t p = 0; p < out.primitiveCount(); ++p) {
            if (!group->contains(p)) {
                continue;
            }
            const geo::PrimitiveInfo info = out.primitiveInfo(p);
            for (int32_t j = 0; j < info.vertexCount; ++j) {
                const int64_t v = info.start + j;
                selected[static_cast<size_t>(vertices ? v : out.vertexPoint.get(v, 0))] = 1;
            }
        }
    }
    const bool isDouble = target->storage == geo::Storage::Double;
    writeTriples(*target, n, selected.data(), [&](int64_t e) {
        std::array<double, 3> t =
            place.apply(target->getAsDouble(e, 0), target->getAsDouble(e, 1), target->getAsDouble(e, 2));
        if (!isDouble) {
            for (double& x : t) {
                x = static_cast<float>(x);
            }
        }
        return t;
    });
}

}  // namespace

Texture::Texture(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1),
      primGroup_(nullptr, {}, geo::AttributeOwner::Primitive, 0, false, false) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Texture::~Texture() = default;

void Texture::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    const params::ParmsList& list = parms();
    const TrackedString name = params::readText(list, kUvAttrib);
    if (!isValidName(name)) {
        errorText() = "Invalid attribute specification: \"" + name + "\".";
        failCook(errorText().c_str());
    }
    const int64_t type = std::max<int64_t>(params::readInt(list, kType), 0);
    if (type >= geo::texture::kPerspective) {
        return;
    }
    geo::Detail& out = writableOutput();
    const TrackedString pattern = params::readText(list, kGroup);
    const geo::ElementGroup* group = nullptr;
    if (!pattern.empty()) {
        primGroup_.resize(out.primitiveCount());
        primGroup_.clear();
        if (!geo::parseElementPattern(out, geo::AttributeOwner::Primitive, pattern, primGroup_, &errorText(),
                                      &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        group = &primGroup_;
    }
    const Placement place = readPlacement(list);
    if (type == geo::texture::kModifySource) {
        modifySource(out, group, place, name);
        return;
    }

    const int64_t coord = params::readInt(list, kCoord);
    bool vertices = coord >= 2;
    if (coord <= 0) {
        vertices = coordinateAttribute(out, geo::AttributeOwner::Vertex, name) != nullptr ||
                   (type >= geo::texture::kPolar && type <= geo::texture::kFace);
    }
    const geo::AttributeOwner owner = vertices ? geo::AttributeOwner::Vertex : geo::AttributeOwner::Point;
    const geo::AttributeOwner otherOwner =
        vertices ? geo::AttributeOwner::Point : geo::AttributeOwner::Vertex;
    const int64_t points = out.pointCount();
    const int64_t n = vertices ? out.vertexCount() : points;
    const bool fix = params::readInt(list, kFixSeams) != 0 && type != geo::texture::kOrthographic &&
                     type != geo::texture::kFace;
    const int axis = static_cast<int>(params::readMenu(list, kAxis, 0, 2));
    geo::Attribute* same = out.findAttribute(owner, name);
    geo::Attribute* other = out.findAttribute(otherOwner, name);
    const auto replaceTarget = [&] {
        if (other && name != "P") {
            out.attributes(otherOwner).remove(name);
        }
        if (same && !(owner == geo::AttributeOwner::Point && name == "P")) {
            out.attributes(owner).remove(name);
        }
        return out.addAttribute(owner, name, geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    };
    const bool keepsTarget = isReal(same) && same->tupleSize >= 3;
    if (type <= geo::texture::kCylindrical && !group && !fix && !keepsTarget) {
        // Every element is projected: nothing of the old values survives.
        geo::Attribute* target = replaceTarget();
        const math::BBox3<float> box = out.boundingBox();
        const geo::texture::ProjectionFrame frame = geo::texture::ProjectionFrame::fromBounds(
            static_cast<int>(type), axis, {box.min.x, box.min.y, box.min.z},
            {box.max.x, box.max.y, box.max.z});
        projectIntoPages(out, std::get<geo::PageAttribute<float>>(target->values), vertices, frame, place);
        return;
    }

    // Target preparation: the kept attribute's values, or the other class's converted.
    const geo::UnfilledVector<float> positions = packedPositions(out);
    TrackedVector<float> coords(static_cast<size_t>(3 * n), 0.0f);
    TrackedVector<uint8_t> touched(static_cast<size_t>(n), 0);
    bool recreate = true;
    const auto copyFrom = [&](const geo::Attribute& a, int64_t e, int64_t from) {
        for (int64_t c = 0; c < std::min<int64_t>(a.tupleSize, 3); ++c) {
            coords[static_cast<size_t>(3 * e + c)] = static_cast<float>(a.getAsDouble(from, c));
        }
    };
    if (isReal(same)) {
        geo::parallelForPages(n, [&](int64_t first, int64_t last) {
            for (int64_t e = first; e < last; ++e) {
                copyFrom(*same, e, e);
            }
        });
        recreate = same->tupleSize < 3;
    } else if (isReal(other)) {
        if (vertices) {
            geo::parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t v = first; v < last; ++v) {
                    copyFrom(*other, v, out.vertexPoint.get(v, 0));
                }
            });
        } else {
            TrackedVector<double> sums(static_cast<size_t>(3 * points), 0.0);
            TrackedVector<int64_t> counts(static_cast<size_t>(points), 0);
            const int64_t t = std::min<int64_t>(other->tupleSize, 3);
            for (int64_t v = 0; v < out.vertexCount(); ++v) {
                const int64_t p = out.vertexPoint.get(v, 0);
                for (int64_t c = 0; c < t; ++c) {
                    sums[static_cast<size_t>(3 * p + c)] += other->getAsDouble(v, c);
                }
                ++counts[static_cast<size_t>(p)];
            }
            for (int64_t p = 0; p < points; ++p) {
                for (int64_t c = 0; counts[static_cast<size_t>(p)] > 0 && c < t; ++c) {
                    coords[static_cast<size_t>(3 * p + c)] = static_cast<float>(
                        sums[static_cast<size_t>(3 * p + c)] / counts[static_cast<size_t>(p)]);
                }
            }
        }
    }
    geo::Attribute* target = same;
    if (recreate) {
        target = replaceTarget();
    } else if (other && name != "P") {
        out.attributes(otherOwner).remove(name);
    }

    GeneratorContext context;
    context.detail = &out;
    context.vertexClass = vertices;
    context.type = static_cast<int>(type);
    context.coords = coords.data();
    context.touched = touched.data();
    context.positions = positions.data();
    context.fixSeams = fix;
    const int64_t prims = out.primitiveCount();
    const auto inGroup = [&](int64_t p) {
        return !group || group->contains(p);
    };
    const auto forPrimitives = [&](auto&& body) {
        if (vertices) {
            tbb::parallel_for(
                tbb::blocked_range<int64_t>(0, prims),
                [&](const tbb::blocked_range<int64_t>& r) {
                    geo::texture::CurveScratch scratch;
                    for (int64_t p = r.begin(); p < r.end(); ++p) {
                        if (inGroup(p)) {
                            body(p, scratch);
                        }
                    }
                },
                tbb::auto_partitioner());
        } else {
            geo::texture::CurveScratch scratch;
            for (int64_t p = 0; p < prims; ++p) {
                if (inGroup(p)) {
                    body(p, scratch);
                }
            }
        }
    };
    if (type <= geo::texture::kCylindrical) {
        std::array<float, 3> lo{};
        std::array<float, 3> hi{};
        if (!group) {
            const math::BBox3<float> box = out.boundingBox();
            lo = {box.min.x, box.min.y, box.min.z};
            hi = {box.max.x, box.max.y, box.max.z};
        } else {
            const float inf = std::numeric_limits<float>::infinity();
            lo = {inf, inf, inf};
            hi = {-inf, -inf, -inf};
            for (int64_t p = 0; p < prims; ++p) {
                if (!group->contains(p)) {
                    continue;
                }
                const geo::PrimitiveInfo info = out.primitiveInfo(p);
                for (int32_t j = 0; j < info.vertexCount; ++j) {
                    const float* q = positions.data() + 3 * out.vertexPoint.get(info.start + j, 0);
                    for (int k = 0; k < 3; ++k) {
                        lo[static_cast<size_t>(k)] = std::min(lo[static_cast<size_t>(k)], q[k]);
                        hi[static_cast<size_t>(k)] = std::max(hi[static_cast<size_t>(k)], q[k]);
                    }
                }
            }
        }
        const geo::texture::ProjectionFrame frame =
            geo::texture::ProjectionFrame::fromBounds(static_cast<int>(type), axis, lo, hi);
        const auto project = [&](int64_t e, int64_t point) {
            const std::array<float, 3> uvw =
                geo::texture::projectPosition(frame, positions.data() + 3 * point);
            std::copy(uvw.begin(), uvw.end(), coords.begin() + 3 * e);
            touched[static_cast<size_t>(e)] = 1;
        };
        if (!vertices) {
            for (int64_t p = 0; p < prims && group; ++p) {
                if (!group->contains(p)) {
                    continue;
                }
                const geo::PrimitiveInfo info = out.primitiveInfo(p);
                for (int32_t j = 0; j < info.vertexCount; ++j) {
                    touched[static_cast<size_t>(out.vertexPoint.get(info.start + j, 0))] = 1;
                }
            }
            geo::parallelForPages(points, [&](int64_t first, int64_t last) {
                for (int64_t p = first; p < last; ++p) {
                    if (!group || touched[static_cast<size_t>(p)]) {
                        project(p, p);
                    }
                }
            });
        } else {
            forPrimitives([&](int64_t p, geo::texture::CurveScratch&) {
                const geo::PrimitiveInfo info = out.primitiveInfo(p);
                for (int32_t j = 0; j < info.vertexCount; ++j) {
                    project(info.start + j, out.vertexPoint.get(info.start + j, 0));
                }
            });
        }
        if (fix) {
            forPrimitives(
                [&](int64_t p, geo::texture::CurveScratch&) { geo::texture::fixSeams(context, p); });
        }
    } else {
        forPrimitives([&](int64_t p, geo::texture::CurveScratch& scratch) {
            geo::texture::primitiveCoordinates(context, p, scratch);
        });
    }

    const uint8_t* only = recreate ? nullptr : touched.data();
    writeTriples(*target, n, only, [&](int64_t e) {
        float* t = coords.data() + 3 * e;
        if (touched[static_cast<size_t>(e)]) {
            const std::array<double, 3> placed = place.apply(t[0], t[1], t[2]);
            for (int c = 0; c < 3; ++c) {
                t[c] = static_cast<float>(placed[static_cast<size_t>(c)]);
            }
        }
        return std::array<double, 3>{t[0], t[1], t[2]};
    });
}

TrackedPtr<NodeBase> makeTexture(const NodeArgs& args) {
    return makeSopNode<Texture>(args);
}

}  // namespace zv
