/*
 * Applies one texture projection or generator to a geometry and stores the placed result in a
 * named attribute. project sends the modify-source type to modifySource, which places existing
 * values. A projection of the whole geometry into a new attribute, without seam fix, goes straight
 * to its pages through projectIntoPages. The rest works on a float buffer with a touched mark per
 * element: startingCoordinates fills it, ElementRun overwrites the group's elements with raw
 * values, and a final pass places the touched ones. Starting values must be read before
 * replaceTarget removes the attributes that hold them.
 */
#include "geo/texture/texture_project.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/page_attribute.h"
#include "core/type_info.h"
#include "core/unfilled_vector.h"

namespace zv::geo::texture {

namespace {

bool isReal(const Attribute* a) {
    return a && (a->storage == Storage::Float || a->storage == Storage::Double);
}

// An attribute with fewer than three components counts as missing here, both for modifySource and
// for choosing the class.
Attribute* coordinateAttribute(Detail& d, AttributeOwner owner, std::string_view name) {
    Attribute* a = d.findAttribute(owner, name);
    return isReal(a) && a->tupleSize >= 3 ? a : nullptr;
}

// Writes three components of the elements that write(e) accepts, through the
// store's compare-and-set write.
template <class Value>
void writeTriples(Attribute& a, int64_t n, const uint8_t* select, Value&& value) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t e = first; e < last; ++e) {
                    if (select && !select[e]) {
                        continue;
                    }
                    // value runs once for each written element and before any component is stored.
                    // Both matter: project's callback places its buffer in place, so a second call
                    // would place it twice, and modifySource's callback reads the attribute that
                    // is being written.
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
UnfilledVector<float> packedPositions(const Detail& d) {
    const int64_t points = d.pointCount();
    UnfilledVector<float> positions(static_cast<size_t>(3 * points));
    // "P" must exist and be stored as floats; std::get throws for another type.
    const auto& P = std::get<PageAttribute<float>>(d.P()->values);
    parallelForPages(points, [&](int64_t first, int64_t last) {
        P.copyVec3Range(first, last, positions.data() + 3 * first, 3);
    });
    return positions;
}

// The placed projections of count packed position triples into packed
// triples.
void placedProjections(const ProjectionFrame& frame, const Placement& place, const float* positions,
                       int64_t count, float* out) {
    for (int64_t i = 0; i < count; ++i, positions += 3, out += 3) {
        const std::array<float, 3> uvw = projectPosition(frame, positions);
        // Adding 0.0f changes nothing but -0, which becomes +0. Infinite and NaN triples skip the
        // shortcut, because infinity times a zero factor is NaN and a plain copy would keep the
        // infinity.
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
void forPositionRuns(const PageAttribute<float>& P, int64_t first, int64_t last, Body&& body) {
    std::array<float, 3 * kPageSize> local;
    for (int64_t b = first; b < last;) {
        // The run ends at the next page boundary after b or at last. With a page mask of 1023, b =
        // 1500 and last = 5000 give e = 2048, and the next run starts at the first point of a
        // page.
        const int64_t e = std::min((b | kPageMask) + 1, last);
        if (P.tupleSize() == 3 && e <= P.size() && !isConstantSlot(P.slot(b >> kPageShift))) {
            body(b, e, PageAttribute<float>::pageValues(P.slot(b >> kPageShift)) + 3 * (b & kPageMask));
        } else {
            P.copyVec3Range(b, e, local.data(), 3);
            // The pointer is good only during the call: the next run may overwrite local, so body
            // must not keep it.
            body(b, e, static_cast<const float*>(local.data()));
        }
        b = e;
    }
}

// The placed projection of every point straight into the pages of a new
// float triple attribute; on vertices, each point is projected once and its
// vertices take its triple.
void projectIntoPages(const Detail& d, PageAttribute<float>& store, bool vertices,
                      const ProjectionFrame& frame, const Placement& place) {
    const int64_t points = d.pointCount();
    const auto& P = std::get<PageAttribute<float>>(d.P()->values);
    if (!vertices) {
        parallelForPages(points, [&](int64_t first, int64_t last) {
            store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
                forPositionRuns(P, b, e, [&](int64_t rb, int64_t re, const float* positions) {
                    // values points at the first element of the page that holds b, not at b
                    // itself, so the offset within the page is added. Input runs are cut at the
                    // same boundaries, so none straddles two output pages.
                    placedProjections(frame, place, positions, re - rb, values + 3 * (rb & kPageMask));
                });
            });
        });
        return;
    }
    // Projecting per point first saves repeated trigonometry for vertices that share a point. This
    // pass must end before the vertex pass reads placed.
    UnfilledVector<float> placed(static_cast<size_t>(3 * points));
    parallelForPages(points, [&](int64_t first, int64_t last) {
        forPositionRuns(P, first, last, [&](int64_t b, int64_t e, const float* positions) {
            placedProjections(frame, place, positions, e - b, placed.data() + 3 * b);
        });
    });
    parallelForPages(d.vertexCount(), [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t v = b; v < e; ++v) {
                const float* from = placed.data() + 3 * d.vertexPoint.get(v, 0);
                float* to = values + 3 * (v & kPageMask);
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        });
    });
}

void modifySource(Detail& out, const ElementGroup* group, const Placement& place, std::string_view name) {
    // A vertex attribute wins over a point one of the same name; with neither, nothing changes.
    AttributeOwner owner = AttributeOwner::Vertex;
    Attribute* target = coordinateAttribute(out, owner, name);
    if (!target) {
        owner = AttributeOwner::Point;
        target = coordinateAttribute(out, owner, name);
    }
    if (!target) {
        return;
    }
    const bool vertices = owner == AttributeOwner::Vertex;
    const int64_t n = vertices ? out.vertexCount() : out.pointCount();
    // Without a group everything starts selected. With one, marks are set first and values placed
    // later, so a point reached through several vertices is placed once. A point shared with a
    // primitive outside the group changes for that one too.
    TrackedVector<uint8_t> selected(static_cast<size_t>(n), group ? 0 : 1);
    if (group) {
        for (int64_t p = 0; p < out.primitiveCount(); ++p) {
            if (!group->contains(p)) {
                continue;
            }
            const PrimitiveInfo info = out.primitiveInfo(p);
            for (int32_t j = 0; j < info.vertexCount; ++j) {
                const int64_t v = info.start + j;
                selected[static_cast<size_t>(vertices ? v : out.vertexPoint.get(v, 0))] = 1;
            }
        }
    }
    const bool isDouble = target->storage == Storage::Double;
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

// The attribute of the target class and the one of the other class that
// share the target's name.
struct Target {
    AttributeOwner owner;
    AttributeOwner otherOwner;
    // Null when the class has no such attribute. replaceTarget may remove what these point to, so
    // project goes on with the attribute it returns.
    Attribute* same;
    Attribute* other;
};

// Both attributes of the name removed ("P" kept) and a fresh float triple
// made in the target class.
Attribute* replaceTarget(Detail& out, std::string_view name, const Target& t) {
    // The point "P" is spared because positions and bounds are still read from it after this call
    // when project writes pages directly.
    if (t.other && name != "P") {
        out.attributes(t.otherOwner).remove(name);
    }
    if (t.same && !(t.owner == AttributeOwner::Point && name == "P")) {
        out.attributes(t.owner).remove(name);
    }
    return out.addAttribute(t.owner, name, Storage::Float, 3, kTypeInfoTexture, nullptr);
}

// The first three components of a's element from into coords at e.
void copyComponents(const Attribute& a, int64_t e, int64_t from, TrackedVector<float>& coords) {
    // A two-component source fills u and v and leaves w at the buffer's initial 0; components past
    // the third are dropped.
    for (int64_t c = 0; c < std::min<int64_t>(a.tupleSize, 3); ++c) {
        coords[static_cast<size_t>(3 * e + c)] = static_cast<float>(a.getAsDouble(from, c));
    }
}

// Per point the mean of the vertex values of `vertex` over the point's
// vertices; points without vertices keep their coordinates.
void averageOverPoints(const Detail& out, const Attribute& vertex, TrackedVector<float>& coords) {
    const int64_t points = out.pointCount();
    TrackedVector<double> sums(static_cast<size_t>(3 * points), 0.0);
    TrackedVector<int64_t> counts(static_cast<size_t>(points), 0);
    const int64_t t = std::min<int64_t>(vertex.tupleSize, 3);
    // Runs on one thread since vertices of different primitives add to the same point. Two
    // vertices with u 0.2 and 0.4 on one point give 0.6 / 2 = 0.3.
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        const int64_t p = out.vertexPoint.get(v, 0);
        for (int64_t c = 0; c < t; ++c) {
            sums[static_cast<size_t>(3 * p + c)] += vertex.getAsDouble(v, c);
        }
        ++counts[static_cast<size_t>(p)];
    }
    for (int64_t p = 0; p < points; ++p) {
        for (int64_t c = 0; counts[static_cast<size_t>(p)] > 0 && c < t; ++c) {
            coords[static_cast<size_t>(3 * p + c)] =
                static_cast<float>(sums[static_cast<size_t>(3 * p + c)] / counts[static_cast<size_t>(p)]);
        }
    }
}

// The coordinates the elements start from: the kept attribute's values, or
// the other class's converted. True when the target must be made anew.
bool startingCoordinates(const Detail& out, const Target& t, bool vertices, int64_t n,
                         TrackedVector<float>& coords) {
    // Values of the target class win over those of the other. A real attribute with one or two
    // components still supplies its values but returns true, as it cannot hold w and has to be
    // replaced by a triple.
    if (isReal(t.same)) {
        parallelForPages(n, [&](int64_t first, int64_t last) {
            for (int64_t e = first; e < last; ++e) {
                copyComponents(*t.same, e, e, coords);
            }
        });
        return t.same->tupleSize < 3;
    }
    if (isReal(t.other)) {
        if (vertices) {
            parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t v = first; v < last; ++v) {
                    copyComponents(*t.other, v, out.vertexPoint.get(v, 0), coords);
                }
            });
        } else {
            averageOverPoints(out, *t.other, coords);
        }
    }
    return true;
}

// The bounds of the whole geometry, or of the points of the group's
// primitives.
void projectionBounds(const Detail& out, const ElementGroup* group, const float* positions,
                      std::array<float, 3>& lo, std::array<float, 3>& hi) {
    if (!group) {
        const math::BBox3<float> box = out.boundingBox();
        lo = {box.min.x, box.min.y, box.min.z};
        hi = {box.max.x, box.max.y, box.max.z};
        return;
    }
    // The infinite start lets the first point set both corners. A group without points leaves lo
    // above hi, which goes unused, since the same group then selects no element to project.
    const float inf = std::numeric_limits<float>::infinity();
    lo = {inf, inf, inf};
    hi = {-inf, -inf, -inf};
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        if (!group->contains(p)) {
            continue;
        }
        const PrimitiveInfo info = out.primitiveInfo(p);
        for (int32_t j = 0; j < info.vertexCount; ++j) {
            const float* q = positions + 3 * out.vertexPoint.get(info.start + j, 0);
            for (int k = 0; k < 3; ++k) {
                lo[static_cast<size_t>(k)] = std::min(lo[static_cast<size_t>(k)], q[k]);
                hi[static_cast<size_t>(k)] = std::max(hi[static_cast<size_t>(k)], q[k]);
            }
        }
    }
}

// The element-by-element run of one projection or generator over the
// coordinate buffer.
class ElementRun {
public:
    // Keeps a pointer and references only, so the geometry, group and context must outlive the
    // run. The const methods still write through the context's pointers.
    ElementRun(const Detail& out, const ElementGroup* group, const GeneratorContext& context)
        : out_(out), group_(group), context_(context) {}

    // body(p, scratch) for every primitive of the group: in parallel over
    // vertices, in order over points (whose values several primitives share).
    template <class Body>
    void forPrimitives(Body&& body) const {
        const int64_t prims = out_.primitiveCount();
        const auto inGroup = [&](int64_t p) {
            return !group_ || group_->contains(p);
        };
        // Each vertex belongs to one primitive, so tasks write separate elements, and each range
        // has its own scratch. Points can be shared: there the loop stays serial, and the last
        // primitive to write a point decides its value.
        if (context_.vertexClass) {
            tbb::parallel_for(
                tbb::blocked_range<int64_t>(0, prims),
                [&](const tbb::blocked_range<int64_t>& r) {
                    CurveScratch scratch;
                    for (int64_t p = r.begin(); p < r.end(); ++p) {
                        if (inGroup(p)) {
                            body(p, scratch);
                        }
                    }
                },
                tbb::auto_partitioner());
        } else {
            CurveScratch scratch;
            for (int64_t p = 0; p < prims; ++p) {
                if (inGroup(p)) {
                    body(p, scratch);
                }
            }
        }
    }

    // The projection of the elements of the group through the bounds of
    // its points, then the seam fix when active.
    void project(int axis) const {
        std::array<float, 3> lo{};
        std::array<float, 3> hi{};
        projectionBounds(out_, group_, context_.positions, lo, hi);
        const ProjectionFrame frame = ProjectionFrame::fromBounds(context_.type, axis, lo, hi);
        const auto projectOne = [&](int64_t e, int64_t point) {
            const std::array<float, 3> uvw = projectPosition(frame, context_.positions + 3 * point);
            std::copy(uvw.begin(), uvw.end(), context_.coords + 3 * e);
            context_.touched[e] = 1;
        };
        if (!context_.vertexClass) {
            // Marks go first, on one thread, because primitives share points; the parallel loop
            // then projects each marked point once. Without a group nothing is marked and every
            // point is projected, including those no primitive uses.
            markGroupPoints();
            parallelForPages(out_.pointCount(), [&](int64_t first, int64_t last) {
                for (int64_t p = first; p < last; ++p) {
                    if (!group_ || context_.touched[p]) {
                        projectOne(p, p);
                    }
                }
            });
        } else {
            forPrimitives([&](int64_t p, CurveScratch&) {
                const PrimitiveInfo info = out_.primitiveInfo(p);
                for (int32_t j = 0; j < info.vertexCount; ++j) {
                    projectOne(info.start + j, out_.vertexPoint.get(info.start + j, 0));
                }
            });
        }
        // Runs as a separate pass because the fix compares all u values of a primitive, and a
        // later projection of a shared point would undo its shift.
        if (context_.fixSeams) {
            forPrimitives([&](int64_t p, CurveScratch&) { fixSeams(context_, p); });
        }
    }

    // primitiveCoordinates applies the seam fix itself, primitive by primitive, so no second pass
    // follows.
    void generate() const {
        forPrimitives([&](int64_t p, CurveScratch& scratch) { primitiveCoordinates(context_, p, scratch); });
    }

private:
    // Marks the points of the group's primitives.
    void markGroupPoints() const {
        for (int64_t p = 0; p < out_.primitiveCount() && group_; ++p) {
            if (!group_->contains(p)) {
                continue;
            }
            const PrimitiveInfo info = out_.primitiveInfo(p);
            for (int32_t j = 0; j < info.vertexCount; ++j) {
                context_.touched[out_.vertexPoint.get(info.start + j, 0)] = 1;
            }
        }
    }

    const Detail& out_;
    const ElementGroup* group_;
    const GeneratorContext& context_;
};

bool usesVertices(Detail& out, const ProjectSettings& settings) {
    // A coordClass of 1 forces points and 2 or more forces vertices; 0 or less decides by content.
    // Then a usable vertex attribute selects vertices, and so do the polar, cylindrical, rows and
    // columns and face types, whose coordinates can differ between primitives that share a point.
    if (settings.coordClass > 0) {
        return settings.coordClass >= 2;
    }
    return coordinateAttribute(out, AttributeOwner::Vertex, settings.name) != nullptr ||
           (settings.type >= kPolar && settings.type <= kFace);
}

}  // namespace

Placement placementOf(const double scale[3], const double offset[3], double angle) {
    Placement p{};
    for (int i = 0; i < 3; ++i) {
        p.s[i] = scale[i];
        p.o[i] = offset[i];
    }
    const double radians = angle * 3.141592653589793 / 180;
    p.ca = std::cos(radians);
    p.sa = std::sin(radians);
    // An exact test: 0 degrees passes, while 360 does not, since the sine of the rounded 2 pi is
    // about -2.4e-16 and not 0.
    p.identity = p.ca == 1 && p.sa == 0;
    for (int i = 0; i < 3; ++i) {
        // An offset of -0 is refused because -0 + -0 stays -0, while the shortcut in
        // placedProjections adds +0 and would yield +0.
        p.identity = p.identity && p.s[i] == 1 && p.o[i] == 0 && !std::signbit(p.o[i]);
    }
    return p;
}

void project(Detail& out, const ElementGroup* group, const ProjectSettings& settings) {
    const Placement& place = settings.placement;
    const TrackedString& name = settings.name;
    const int type = settings.type;
    if (type == kModifySource) {
        modifySource(out, group, place, name);
        return;
    }
    const bool vertices = usesVertices(out, settings);
    Target t{};
    t.owner = vertices ? AttributeOwner::Vertex : AttributeOwner::Point;
    t.otherOwner = vertices ? AttributeOwner::Point : AttributeOwner::Vertex;
    t.same = out.findAttribute(t.owner, name);
    t.other = out.findAttribute(t.otherOwner, name);
    const int64_t n = vertices ? out.vertexCount() : out.pointCount();
    // Orthographic and face coordinates do not wrap round, so a gap over 0.5 in them is no seam.
    const bool fix = settings.fixSeams && type != kOrthographic && type != kFace;
    const bool keepsTarget = isReal(t.same) && t.same->tupleSize >= 3;
    // The direct route needs all of these: a group would leave elements whose old values must
    // survive, the seam fix needs u in a buffer to compare, and an attribute that already fits is
    // kept and updated rather than replaced.
    if (type <= kCylindrical && !group && !fix && !keepsTarget) {
        // Every element is projected: nothing of the old values survives.
        Attribute* target = replaceTarget(out, name, t);
        const math::BBox3<float> box = out.boundingBox();
        const ProjectionFrame frame = ProjectionFrame::fromBounds(
            type, settings.axis, {box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z});
        projectIntoPages(out, std::get<PageAttribute<float>>(target->values), vertices, frame, place);
        return;
    }

    // Positions are copied before anything is written, so that a target named "P" does not feed
    // its new values back into the projection.
    const UnfilledVector<float> positions = packedPositions(out);
    TrackedVector<float> coords(static_cast<size_t>(3 * n), 0.0f);
    TrackedVector<uint8_t> touched(static_cast<size_t>(n), 0);
    const bool recreate = startingCoordinates(out, t, vertices, n, coords);
    Attribute* target = t.same;
    if (recreate) {
        target = replaceTarget(out, name, t);
    } else if (t.other && name != "P") {
        out.attributes(t.otherOwner).remove(name);
    }

    GeneratorContext context;
    context.detail = &out;
    context.vertexClass = vertices;
    context.type = type;
    context.coords = coords.data();
    context.touched = touched.data();
    context.positions = positions.data();
    context.fixSeams = fix;
    const ElementRun run(out, group, context);
    if (type <= kCylindrical) {
        run.project(settings.axis);
    } else {
        run.generate();
    }

    // A new attribute needs all its elements written, including untouched ones that carry starting
    // values. A kept one gets only the touched elements, so the others hold on to their stored
    // values, with doubles not rounded through float.
    const uint8_t* only = recreate ? nullptr : touched.data();
    writeTriples(*target, n, only, [&](int64_t e) {
        float* c = coords.data() + 3 * e;
        // Placement comes after the seam fix, so the 0.5 test and the shift by 1 act on raw u.
        // Untouched elements of a new attribute take their starting coordinates unplaced.
        if (touched[static_cast<size_t>(e)]) {
            const std::array<double, 3> placed = place.apply(c[0], c[1], c[2]);
            for (int k = 0; k < 3; ++k) {
                c[k] = static_cast<float>(placed[static_cast<size_t>(k)]);
            }
        }
        return std::array<double, 3>{c[0], c[1], c[2]};
    });
}

}  // namespace zv::geo::texture
