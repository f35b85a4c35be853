/*
 * Runs the ray operation: prepares the collision polygons in the scratch, selects the points of
 * out, searches their hits, then imports and writes results. The scratch carries everything
 * between the steps, so its hierarchy must stand before the search and its hit buffers must be
 * filled before any import or output reads them. Both selections, which can fail on a bad pattern,
 * are resolved before out is touched. Output attributes are created one after another, while their
 * values are queued and written together at the end.
 */
#include "geo/ray/ray.h"

#include <algorithm>
#include <string_view>

#include <tbb/parallel_invoke.h>

#include "core/cook_stop_work.h"
#include "core/group_type_selection.h"
#include "core/type_info.h"
#include "core/valid_name.h"
#include "geo/normals/normals.h"
#include "geo/ray/hit_writers.h"
#include "geo/ray/pending_writes.h"

namespace zv::geo::ray {

namespace {

// Collision geometry of more primitives is refused.
constexpr int32_t kMaxPrimitives = 536870911;

// Fills the scratch's collision list, corners, measures and hierarchy.
const char* prepareCollision(Scratch& s, const Detail& collision, const TrackedString& pattern,
                             PatternScratch& patterns, TrackedString& error, const CookStop& stop) {
    const int64_t primCount = collision.primitiveCount();
    s.collisionGroup.resize(primCount);
    s.collisionGroup.clear();
    bool all = true;
    if (!selectElements(collision, pattern, GroupTypeParm::Prims, AttributeOwner::Primitive, s.collisionGroup,
                        all, &error, &patterns)) {
        // The returned text lives in error, so the caller must leave that string alone while it
        // still reads the message.
        return error.c_str();
    }
    if (primCount > kMaxPrimitives) {
        return "Too many primitives.";
    }
    // The position copy needs nothing of the collision list.
    bool cornersFit = true;
    // Each task writes only its own results, and cornersFit is read after both have joined.
    tbb::parallel_invoke([&] { s.copyPositions(collision); },
                         [&] { cornersFit = s.listPrims(collision, all); });
    if (!cornersFit) {
        return "Too many vertices.";
    }
    stop.check();
    s.gatherCorners(collision);
    stop.check();
    s.build();
    return nullptr;
}

// The direction attribute: a numeric point attribute of three or more components.
const Attribute* directionAttribute(const Detail& d, std::string_view name) {
    const Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    // Null covers a missing attribute, a string one and one with fewer than three components
    // alike.
    return a && a->storage != Storage::String && a->tupleSize >= 3 ? a : nullptr;
}

// The output point attribute of that name when keep accepts it (its type
// info then set to none unless asked to stay), else a new one.
template <class Keep>
Attribute* outputAttribute(Detail& out, std::string_view name, Storage storage, int tuple, int32_t typeInfo,
                           const double* defaults, Keep&& keep) {
    Attribute* a = out.findAttribute(AttributeOwner::Point, name);
    // A kept attribute comes back untouched, type info included; typeInfo and defaults apply only
    // to a new one, so callers that need other type info set it themselves.
    if (a && keep(*a)) {
        return a;
    }
    if (a) {
        // Removal ends the life of the old attribute, so no queued write may still hold a pointer
        // to it.
        out.attributes(AttributeOwner::Point).remove(name);
    }
    return out.addAttribute(AttributeOwner::Point, name, storage, tuple, typeInfo, defaults);
}

// Adds the hit points to the point group name and takes the processed
// points without a hit out of it.
void writeHitGroup(Detail& out, const Scratch& s, const TrackedString& name, int64_t n,
                   const CookStop& stop) {
    ElementGroup* group = out.groupTables[0].find(name);
    if (!group) {
        group = out.addGroup(AttributeOwner::Point, name, false, false);
    }
    if (!group) {
        return;
    }
    for (int64_t p = 0; p < n; ++p) {
        checkStretch(stop, p);
        // Points outside the search keep whatever membership they had, so a group that already
        // exists is updated and not rebuilt.
        if (s.processed[static_cast<size_t>(p)] == 0) {
            continue;
        }
        if (s.hitPrim[static_cast<size_t>(p)] >= 0) {
            group->add(p);
        } else if (group->contains(p)) {
            group->remove(p);
        }
    }
}

// Writes the hit outputs of the settings, side by side where they target
// different attributes.
void writeOutputs(Detail& out, const Detail& input, const RaySettings& settings, const Scratch& s) {
    // Attribute lookups and replacements happen here in sequence; only the queued value writes are
    // left for the end. Each queued write keeps a bare attribute pointer and a reference to s, so
    // both must last until the queue has run.
    const int64_t n = out.pointCount();
    PendingWrites writes;
    const auto existing = [&](std::string_view name) {
        return out.findAttribute(AttributeOwner::Point, name);
    };
    if (settings.putNormal) {
        const auto floating3 = [](const Attribute& a) {
            return (a.storage == Storage::Float || a.storage == Storage::Double) && a.tupleSize == 3;
        };
        Attribute* N = existing("N");
        if (!N || !floating3(*N)) {
            const double zeros[] = {0, 0, 0};
            // The refusing keep forces replacement: an N of another storage or size is dropped,
            // and the new one starts at zero.
            N = outputAttribute(out, "N", Storage::Float, 3, kTypeInfoNormal, zeros,
                                [](const Attribute&) { return false; });
            // A fresh N first gets the ordinary point normals. They come from input because the
            // points of out may already have moved. Without primitives the zeros stay.
            if (out.primitiveCount() > 0) {
                TrackedVector<double> normals;
                normals::NormalScratch normalScratch;
                normals::computePointNormals(input, normals::kWeightUniform, normals, normalScratch);
                // The flat array holds three doubles per point and is read as vectors, so its size
                // is divided by 3 and the count limited to the points it covers.
                writeVectorArray(*N, reinterpret_cast<const math::Vec3d*>(normals.data()),
                                 std::min<int64_t>(n, static_cast<int64_t>(normals.size() / 3)));
            }
        }
        writes.add(N, [N, &s, n] { writeHitNormals(*N, s, n); });
    }
    if (settings.putDist) {
        const double zero = 0;
        writes.runIfTargeted(existing("dist"));
        Attribute* dist = outputAttribute(
            out, "dist", Storage::Float, 1, kTypeInfoNone, &zero,
            [](const Attribute& a) { return a.storage == Storage::Float && a.tupleSize == 1; });
        // A kept attribute may carry another type info, which would misdescribe a plain distance.
        dist->typeInfo = kTypeInfoNone;
        writes.add(dist, [dist, &s, n] { writeHitDistances(*dist, s, n); });
    }
    if (!settings.hitGroup.empty() && isValidName(settings.hitGroup)) {
        writeHitGroup(out, s, settings.hitGroup, n, settings.search.stop);
    }
    // "P" is never a target: it holds the positions just found.
    const auto usable = [](const TrackedString& name) {
        return isValidName(name) && name != "P";
    };
    if (!settings.primNum.empty() && usable(settings.primNum)) {
        const double none = -1;
        // Output names may coincide. With primNum set to "dist", the Float attribute queued above
        // is replaced by an Int one, so its pending write has to finish before the removal.
        writes.runIfTargeted(existing(settings.primNum));
        Attribute* a =
            outputAttribute(out, settings.primNum, Storage::Int, 1, kTypeInfoNone, &none,
                            [](const Attribute& a) { return a.storage == Storage::Int && a.tupleSize == 1; });
        a->typeInfo = kTypeInfoNone;
        writes.add(a, [a, &s, n] { writeHitPrims(*a, s, n); });
    }
    if (!settings.primUvw.empty() && usable(settings.primUvw)) {
        const double zeros[] = {0, 0, 0};
        // This name can also match an earlier output: "N" as a three-float attribute is kept and
        // then written twice, so the earlier write must run first for the coordinates to win.
        writes.runIfTargeted(existing(settings.primUvw));
        Attribute* a = outputAttribute(
            out, settings.primUvw, Storage::Float, 3, kTypeInfoNone, zeros,
            [](const Attribute& a) { return a.storage == Storage::Float && a.tupleSize == 3; });
        a->typeInfo = kTypeInfoNone;
        writes.add(a, [a, &s, n] { writeHitUvw(*a, s, n); });
    }
    writes.run();
}

}  // namespace

const char* rayPoints(Detail& out, const Detail& input, const Detail& collision, const RaySettings& settings,
                      Scratch& s, ElementGroup& points, PatternScratch& patterns, TrackedString& error) {
    // Only the address is stored, so collision must stay alive while the scratch is used.
    s.collisionGeometry = &collision;
    const CookStop& stop = settings.search.stop;
    if (const char* failure = prepareCollision(s, collision, settings.collision, patterns, error, stop)) {
        return failure;
    }
    const int64_t n = out.pointCount();
    points.resize(n);
    points.clear();
    bool all = true;
    // pointEntity only decides how the pattern is read; a primitive pattern still yields points,
    // as the owner argument is Point.
    if (!selectElements(out, settings.group,
                        settings.pointEntity ? GroupTypeParm::Points : GroupTypeParm::Prims,
                        AttributeOwner::Point, points, all, &error, &patterns)) {
        return error.c_str();
    }
    // The settings are const, so the search works on a copy that receives the selection and the
    // direction attribute. Both are valid for this call only.
    PointHitSettings search = settings.search;
    search.everyPoint = all;
    search.group = &points;
    // The minimum distance method and a fixed vector need no attribute, so dirAttrib keeps its
    // incoming value there.
    if (search.method == kMethodProject && search.dirSource != kDirVector) {
        search.dirAttrib = directionAttribute(
            out, search.dirSource == kDirNormal ? std::string_view("N") : settings.dirAttrib);
    }
    // The search writes every point's hit buffers.
    s.sizeHits(n);
    if (n > 0) {
        search.P = &out.positions();
        findAllPointHits(s, search, n);
    }
    stop.check();
    // Imports come before the outputs, so the lookups in writeOutputs also see imported attributes
    // and take over those of the same name.
    if (settings.importAttributes) {
        importAttributes(out, s, settings.imports, stop);
    }
    if (settings.importGroups) {
        importGroups(out, s, settings.imports, stop);
    }
    writeOutputs(out, input, settings, s);
    return nullptr;
}

}  // namespace zv::geo::ray
