/*
 * Bends the selected points of a detail, carries its attributes along, and measures the box from
 * which a capture region is set up. bendGeometry works in a fixed order: it resolves the group
 * pattern and checks the capture name before it touches the detail, then bends the points, then
 * uses the Jacobians gathered on the way to transform attributes, and recomputes normals last
 * because they depend on the moved points. BendScratch holds the selections and Jacobians that
 * pass between these steps. fitCaptureRegion stands apart and only reads the detail.
 */
#include "geo/deform/bend.h"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "core/group_type_selection.h"
#include "geo/deform/deform_attribs.h"

namespace zv::geo::deform {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
}

// ASCII letters, digits and underscores, not starting with a digit, and not "P".
bool validCaptureName(const TrackedString& name) {
    // name[0] is read without a length test, so the name must not be empty; bendGeometry calls
    // this only when one is set.
    return name != "P" && !isDigit(name[0]) && std::all_of(name.begin(), name.end(), isNameCharacter);
}

// The point group type of the group pattern: 1 to 4 as they are, larger
// values 4, a guess otherwise (points when nothing gives a hint).
GroupTypeParm groupTypeOf(const Detail& d, int64_t type, const TrackedString& pattern) {
    // Zero and negative types fall through to the guess below; a type of 7 becomes 4.
    if (type >= 1) {
        return static_cast<GroupTypeParm>(std::min<int64_t>(type, 4));
    }
    bool edges = false;
    bool hint = false;
    guessGroupClass(d, pattern, AttributeOwner::Point, edges, &hint);
    return hint ? GroupTypeParm::Guess : GroupTypeParm::Points;
}

// The float attribute of one component that receives the capture values.
Attribute* captureAttribute(Detail& d, const TrackedString& name) {
    AttributeSet& points = d.attributes(AttributeOwner::Point);
    Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    // An attribute that already fits is reused, so points outside the selection keep their old
    // capture values. One of another storage or size is removed first, and its values are lost.
    if (a && a->storage == Storage::Float && a->tupleSize == 1) {
        a->typeInfo = 0;
        return a;
    }
    if (a) {
        points.remove(name);
    }
    return points.create(name, Storage::Float, 1, 0, nullptr);
}

}  // namespace

const char* bendGeometry(Detail& d, const BendDeformSettings& settings, BendScratch& s,
                         PatternScratch& patterns, TrackedString& error) {
    const int64_t n = d.pointCount();
    const GroupTypeParm type = groupTypeOf(d, settings.groupType, settings.group);
    s.points.resize(n);
    s.points.clear();
    bool all = true;
    if (!selectElements(d, settings.group, type, AttributeOwner::Point, s.points, all, &error, &patterns)) {
        return error.c_str();
    }

    Attribute* capture = nullptr;
    if (!settings.captureName.empty()) {
        // Has to come before captureAttribute, which may remove or create an attribute, so that a
        // rejected name leaves the detail unchanged.
        if (!validCaptureName(settings.captureName)) {
            return "Invalid attribute name.";
        }
        capture = captureAttribute(d, settings.captureName);
    }

    const std::string attribs(settings.attributes.c_str());
    const bool jacobians = deformattribs::needsJacobians(d, attribs);
    if (jacobians) {
        // Nine floats for each point. bendPoints fills only the selected ones and the others stay
        // zero matrices, which is why the partial case below passes the selection on.
        s.jacobians.assign(static_cast<size_t>(9 * n), 0.0f);
    }
    if (n > 0) {
        BendLoop loop;
        loop.group = all ? nullptr : &s.points;
        loop.capture = capture;
        loop.jacobians = jacobians ? s.jacobians.data() : nullptr;
        bendPoints(d, settings.bend, loop);
    }

    if (jacobians && all) {
        deformattribs::transformAttributes(d, attribs, s.jacobians.data(), nullptr, nullptr,
                                           settings.keepLength);
    } else if (jacobians) {
        // Vertex attributes need a selection of their own, built from the same pattern and type as
        // the points.
        s.vertices.resize(d.vertexCount());
        s.vertices.clear();
        bool allVertices = true;
        selectElements(d, settings.group, type, AttributeOwner::Vertex, s.vertices, allVertices, nullptr,
                       &patterns);
        deformattribs::transformAttributes(d, attribs, s.jacobians.data(), &s.points, &s.vertices,
                                           settings.keepLength);
    }
    // A pattern that happens to list every point is not partial, so the member count is tested as
    // well as the flag.
    if (!all && s.points.memberCount() < n && settings.updateNormals) {
        deformattribs::recomputeAffectedNormals(d, attribs, s.points, s.normalPoints, s.normals,
                                                s.normalScratch, true);
    }
    return nullptr;
}

bool fitCaptureRegion(const Detail& d, const ElementGroup* selected, CaptureRegion& region) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so it stays that way when no point is counted, and the test after
    // the loop catches it. A NaN coordinate fails both comparisons and leaves the bounds alone.
    math::Vec3<float> lo{kInf, kInf, kInf};
    math::Vec3<float> hi{-kInf, -kInf, -kInf};
    const auto& positions = std::get<PageAttribute<float>>(d.P()->values);
    const int64_t n = std::min(d.pointCount(), positions.size());
    for (int64_t i = 0; i < n; ++i) {
        if (selected && !selected->contains(i)) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const float v = positions.get(i, c);
            lo[c] = std::min(lo[c], v);
            hi[c] = std::max(hi[c], v);
        }
    }
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) {
        return false;
    }
    const math::Vec3<float> extent = hi - lo;
    int axis = 2;
    // Ties favour y over x and x over z: extents (4, 4, 2) pick y, (4, 2, 4) pick x, and z wins
    // only when strictly longest. A single point gives axis y and length 0.
    if (extent.x > extent.y && extent.z <= extent.x) {
        axis = 0;
    } else if (extent.x <= extent.y && extent.z <= extent.y) {
        axis = 1;
    }
    region.length = extent[axis];
    for (int c = 0; c < 3; ++c) {
        // For a box from (2, 0, 0) to (10, 2, 2) the axis is x and the length 8, so the origin
        // becomes (6 - 4, 1, 1) = (2, 1, 1), the middle of the low end.
        const double centre = (static_cast<double>(lo[c]) + hi[c]) * 0.5;
        region.origin[c] = c == axis ? centre - region.length * 0.5 : centre;
        region.dir[c] = c == axis ? 1 : 0;
        region.up[c] = axis == 1 ? (c == 2 ? 1 : 0) : (c == 1 ? 1 : 0);
    }
    region.upControl = axis == 1 ? 2 : 1;
    return true;
}

}  // namespace zv::geo::deform
