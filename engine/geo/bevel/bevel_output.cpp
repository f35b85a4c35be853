/*
 * Turns the finished plan in BevelScratch into output geometry. prepareOutput comes first: it
 * strips from out what the input lacks and sets the element counts, which the page writes of
 * assembleOutput rely on. assembleOutput then fills the topology tables in parallel, corrects
 * copied primitives one by one, and pulls attributes and groups from the input through small
 * source lambdas that name the input elements behind each output element. Planned positions,
 * textures, normals, edge groups and output groups follow in that order.
 */
#include "geo/bevel/bevel_output.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/cook_stop_work.h"
#include "core/element_source.h"
#include "core/interpolation.h"
#include "core/page_attribute.h"
#include "core/valid_name.h"
#include "geo/bevel/bevel_normals.h"
#include "geo/bevel/bevel_texture.h"

namespace zv::geo::bevel {

namespace {

constexpr AttributeOwner kOwners[] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                      AttributeOwner::Primitive, AttributeOwner::Detail};

// Without a string table the result is an empty name, which the callers then look up like any
// other.
std::string nameOf(const StringsTable* strings, int32_t id) {
    std::string name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

// Marks an element that takes nothing from the input: all four index slots hold -1.
ElementSource noSource() {
    ElementSource s;
    s.indices[0] = s.indices[1] = s.indices[2] = s.indices[3] = -1;
    return s;
}

// Linear mix of two input elements: t = 0.25 gives a the weight 0.75 and b the weight 0.25.
ElementSource blend(int32_t a, int32_t b, float t) {
    ElementSource s = singleSource(a);
    s.indices[1] = b;
    s.weights[0] = 1.0f - t;
    s.weights[1] = t;
    s.count = 2;
    return s;
}

// Fillet vertices at t = 0 take vertexA alone, so vertexB is not read there. Patch vertices use
// negative numbers as flags: no vertexA means no source at all, and no vertexB means vertexA
// alone.
ElementSource vertexSource(const VertexSource& v) {
    switch (v.kind) {
        case kFilletVertex:
            return v.t == 0 ? singleSource(v.vertexA) : blend(v.vertexA, v.vertexB, v.t);
        case kPatchVertex:
            if (v.vertexA < 0) {
                return noSource();
            }
            return v.vertexB < 0 ? singleSource(v.vertexA) : blend(v.vertexA, v.vertexB, v.t);
        default:
            return singleSource(v.vertexA);
    }
}

}  // namespace

void prepareOutput(Detail& out, const Detail& in, const BevelScratch& s) {
    for (const AttributeOwner owner : kOwners) {
        AttributeSet& set = out.attributeSets[static_cast<size_t>(owner)];
        // Names are gathered first and removed afterwards, because removing inside the loop would
        // change the live list being walked.
        std::vector<std::string> gone;
        for (const TrackedPtr<Attribute>& a : set.live) {
            const std::string name = nameOf(a->strings, a->nameId);
            if (!(owner == AttributeOwner::Point && name == "P") && !in.findAttribute(owner, name)) {
                gone.push_back(name);
            }
        }
        for (const std::string& name : gone) {
            set.remove(name);
        }
    }
    for (size_t owner = 0; owner < out.groupTables.size(); ++owner) {
        GroupTable& table = out.groupTables[owner];
        std::vector<std::string> gone;
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            const std::string name = nameOf(g->strings, g->nameId);
            if (!in.groupTables[owner].find(name)) {
                gone.push_back(name);
            }
        }
        for (const std::string& name : gone) {
            table.remove(name);
        }
    }
    // Edge groups store pairs of point numbers, and the plan renumbers points, so none can stay.
    // carryInputEdgeGroups rebuilds them from the input with the new numbers.
    std::vector<std::string> edgeGroups;
    for (const TrackedPtr<EdgeGroup>& g : out.edgeGroups.live) {
        edgeGroups.push_back(nameOf(out.strings(), g->nameId()));
    }
    for (const std::string& name : edgeGroups) {
        out.edgeGroups.remove(name);
    }
    out.setPointCount(static_cast<int64_t>(s.pointSource.size()));
    out.setVertexAndPrimitiveCounts(static_cast<int64_t>(s.vertexPoint.size()),
                                    static_cast<int64_t>(s.outputPolygons.size()));
    out.clearCurves();
}

void assembleOutput(Detail& out, const Detail& in, BevelScratch& s, const OutputGroupNames& groups,
                    bool pointBevel, const CookStop& stop) {
    const auto polygons = static_cast<int64_t>(s.outputPolygons.size());
    parallelForPages(polygons, [&](int64_t first, int64_t last) {
        stop.check();
        out.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                // The callback gets the values of a single page, so the global index i is masked
                // down to its slot in that page.
                values[i & kPageMask] = s.outputPolygons[static_cast<size_t>(i)].firstVertex;
            }
        });
        out.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = s.outputPolygons[static_cast<size_t>(i)].vertexCount;
            }
        });
        out.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            // Polygons are all written as closed here; the serial loop below reopens the copied
            // ones whose input primitive was open, so it has to run after this.
            std::fill(values + (b & kPageMask), values + (b & kPageMask) + (e - b), 1);
        });
    });
    const auto vertices = static_cast<int64_t>(s.vertexPoint.size());
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        stop.check();
        out.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t v = b; v < e; ++v) {
                values[v & kPageMask] = s.vertexPoint[static_cast<size_t>(v)];
            }
        });
    });
    stop.check();
    for (int64_t i = 0; i < polygons; ++i) {
        checkStretch(stop, i);
        const OutputPolygon& p = s.outputPolygons[static_cast<size_t>(i)];
        if (p.kind != kCopied) {
            continue;
        }
        if (!in.primitiveInfo(p.sourcePrim).closed) {
            out.setPrimitive(i, p.firstVertex, p.vertexCount, false);
        }
        out.copyCurveInfo(i, in, p.sourcePrim);
    }

    const auto points = static_cast<int64_t>(s.pointSource.size());
    const auto pointSource = [&](int64_t i) {
        return singleSource(s.pointSource[static_cast<size_t>(i)]);
    };
    // The flag is tested before indexing because vertexSources is sized and filled only when
    // vertex sources are needed.
    const auto vertexSourceOf = [&](int64_t i) {
        return s.needVertexSources ? vertexSource(s.vertexSources[static_cast<size_t>(i)]) : noSource();
    };
    const auto primSource = [&](int64_t i) {
        return singleSource(s.outputPolygons[static_cast<size_t>(i)].sourcePrim);
    };
    stop.check();
    interpolateAttributes(out, in, AttributeOwner::Point, points, pointSource);
    if (s.needVertexSources) {
        stop.check();
        interpolateAttributes(out, in, AttributeOwner::Vertex, vertices, vertexSourceOf);
    }
    stop.check();
    interpolateAttributes(out, in, AttributeOwner::Primitive, polygons, primSource);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); });
    stop.check();
    // Points flagged in pointNoGroups still took their attributes from pointSource above, but join
    // none of the input's point groups.
    interpolateGroups(out, in, AttributeOwner::Point, points, [&](int64_t i) {
        return s.pointNoGroups[static_cast<size_t>(i)] ? noSource() : pointSource(i);
    });
    if (s.needVertexSources) {
        stop.check();
        interpolateGroups(out, in, AttributeOwner::Vertex, vertices, vertexSourceOf);
    }
    stop.check();
    interpolateGroups(out, in, AttributeOwner::Primitive, polygons, primSource);

    auto& P = std::get<PageAttribute<float>>(out.P()->values);
    // The positions are handed over as one flat run of floats beginning at the first x. An empty
    // plan has no element 0 to take the address of, hence the null pointer.
    const float* triples = points > 0 ? &s.pointPosition[0].x : nullptr;
    parallelForPages(points, [&](int64_t first, int64_t last) {
        stop.check();
        // The end is rounded up to a whole page so that a partly filled last page is stored too.
        P.storeVec3Pages(triples, points, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
    stop.check();
    reweightTextures(out, in, s);
    stop.check();
    updateNormals(out, s);
    stop.check();
    carryInputEdgeGroups(out, in, s);
    addOutputGroups(out, s, groups, pointBevel);
}

void carryInputEdgeGroups(Detail& out, const Detail& in, const BevelScratch& s) {
    // Maps an input point to its output number, or to -1 when it is out of range, has no output
    // point or was moved by the bevel.
    const auto kept = [&](int64_t p) {
        if (p < 0 || p >= static_cast<int64_t>(s.pointOutput.size())) {
            return -1;
        }
        const int32_t o = s.pointOutput[static_cast<size_t>(p)];
        return o >= 0 && !s.pointMoved[static_cast<size_t>(o)] ? o : -1;
    };
    for (const TrackedPtr<EdgeGroup>& from : in.edgeGroups.live) {
        std::string name;
        // The find test also means that of two input groups with the same name the first one wins.
        if (!in.strings() || !in.strings()->get(from->nameId(), name) || !isValidName(name) ||
            out.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* to = out.edgeGroups.create(name, from->internal());
        if (!to) {
            continue;
        }
        from->forEachEdge([&](int64_t a, int64_t b) {
            const int32_t pa = kept(a);
            const int32_t pb = kept(b);
            // An edge needs both ends kept. A group whose edges all fail this test still exists in
            // out, but empty.
            if (pa >= 0 && pb >= 0) {
                to->add(pa, pb);
            }
        });
    }
}

}  // namespace zv::geo::bevel
