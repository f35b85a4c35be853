/*
 * Writes the refined level into an output detail, next to the primitives that pass through
 * unrefined. writeRefinedMesh plans the layout, copies the input, resizes it and fills attributes
 * and groups from source elements, then rebuilds the vertex and primitive tables. Pass-through
 * elements come first and refined ones after them, so the index arithmetic here is a test against
 * a pass-through count and a shift by it. The evaluated point channels and refined vertex channels
 * are written after the general copy, which would otherwise overwrite them.
 */
#include "geo/subdivide/output.h"

#include <algorithm>
#include <utility>

#include "core/interpolation.h"
#include "core/valid_name.h"
#include "geo/subdivide/output_layout.h"
#include "geo/subdivide/output_values.h"

namespace zv::geo::subdivide {

namespace {

// Edge groups do not survive; the legacy order keeps their names, empty.
void resetEdgeGroups(const Detail& in, bool keepNames, Detail& out) {
    // The output starts as a copy of the input, so its groups are moved to the retired list, from
    // the back, until none is live.
    while (!out.edgeGroups.live.empty()) {
        out.edgeGroups.retired.push_back(std::move(out.edgeGroups.live.back()));
        out.edgeGroups.live.pop_back();
    }
    if (!keepNames || !in.strings()) {
        return;
    }
    TrackedString name;
    for (const auto& group : in.edgeGroups.live) {
        name.clear();
        // Skips internal groups, names that do not resolve or are not valid, and a name the output
        // already has.
        if (group->internal() || !in.strings()->get(group->nameId(), name) || !isValidName(name) ||
            out.edgeGroups.find(name)) {
            continue;
        }
        out.edgeGroups.create(name, false);
    }
}

// Whether the refined channels rewrite every component of every vertex
// attribute on the refined vertices.
bool channelsCoverVertexValues(const Detail& in, const TrackedVector<FVar>& fvars) {
    // One attribute that is not floating point, or has no channel of its name and size, is enough
    // to say no, since its refined values would then be left unwritten. With no attributes at all
    // the answer is yes.
    const AttributeSet& attributes = in.attributes(AttributeOwner::Vertex);
    TrackedString name;
    for (const auto& a : attributes.live) {
        name.clear();
        if (!attributes.strings || !attributes.strings->get(a->nameId, name)) {
            return false;
        }
        const auto covers = [&](const FVar& fvar) {
            return fvar.name == name && fvar.tupleSize == a->tupleSize;
        };
        if ((a->storage != Storage::Float && a->storage != Storage::Double) ||
            std::none_of(fvars.begin(), fvars.end(), covers)) {
            return false;
        }
    }
    return true;
}

// Vertex values are copied up to vertexValuesEnd; the refined channels
// write the rest.
void transfer(const Detail& in, const Level& level, const OutputLayout& layout, int64_t vertexValuesEnd,
              Detail& out) {
    // Each of these turns an output index into the source element the layout names for it, so this
    // step copies values; the smoothed ones come later from the channels.
    const auto points = [&](int64_t i) {
        return singleSource(layout.pointSource(level, i));
    };
    const auto vertices = [&](int64_t i) {
        return singleSource(layout.vertexSource(in, level, i));
    };
    const auto primitives = [&](int64_t i) {
        return singleSource(layout.primitiveSource(level, i));
    };
    out.setPointCount(layout.pointTotal());
    interpolateAttributes(out, in, AttributeOwner::Point, layout.pointTotal(), points);
    interpolateGroups(out, in, AttributeOwner::Point, layout.pointTotal(), points);
    out.clearCurves();
    out.setVertexAndPrimitiveCounts(layout.vertexTotal(), layout.primitiveTotal());
    interpolateAttributes(out, in, AttributeOwner::Vertex, vertexValuesEnd, vertices);
    // Groups run to the full vertex total even where the attributes stop early, because the
    // refined channels carry attribute values and no group membership.
    interpolateGroups(out, in, AttributeOwner::Vertex, layout.vertexTotal(), vertices);
    interpolateAttributes(out, in, AttributeOwner::Primitive, layout.primitiveTotal(), primitives);
    interpolateGroups(out, in, AttributeOwner::Primitive, layout.primitiveTotal(), primitives);
}

// Pass-through vertices use the renumbered pass-through points, refined ones
// the refined points after them.
void writeVertexPoints(const Detail& in, const Level& level, const OutputLayout& layout, Detail& out) {
    const int64_t passVertices = layout.passVertexCount();
    const int64_t passPoints = layout.passPointCount();
    parallelForPages(layout.vertexTotal(), [&](int64_t first, int64_t last) {
        out.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                if (i < passVertices) {
                    // values is one page's buffer, so the index within it is the low bits of i.
                    values[i & kPageMask] =
                        layout.passPointIndex[in.vertexPoint.get(layout.vertexSource(in, level, i), 0)];
                } else {
                    const int corner = layout.refinedCorner(level, i - passVertices);
                    // refinedPointIndex counts from 0 among the emitted points: with 10
                    // pass-through points, an index of 3 becomes output point 13.
                    values[i & kPageMask] = passPoints + layout.refinedPointIndex[level.faceVerts[corner]];
                }
            }
        });
    });
}

// Pass-through primitives keep their counts and closed flags; emitted faces
// are closed polygons; kept curves get their curve data back.
void writePrimitiveTables(const Detail& in, const OutputLayout& layout, Detail& out) {
    const int64_t passVertices = layout.passVertexCount();
    const int64_t passPrims = layout.passPrimCount();
    parallelForPages(layout.primitiveTotal(), [&](int64_t first, int64_t last) {
        out.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                // emittedStart counts from 0 at the first emitted face; with 20 pass-through
                // vertices, a start of 8 becomes 28.
                values[k & kPageMask] = k < passPrims ? layout.passVertexStart[k]
                                                      : passVertices + layout.emittedStart[k - passPrims];
            }
        });
        out.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                values[k & kPageMask] = k < passPrims ? in.primVertexCount.get(layout.passPrims[k], 0)
                                                      : layout.emittedStart[k - passPrims + 1] -
                                                            layout.emittedStart[k - passPrims];
            }
        });
        out.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                values[k & kPageMask] =
                    k < passPrims ? (in.primClosed.get(layout.passPrims[k], 0) != 0 ? 1 : 0) : 1;
            }
        });
    });
    if (in.hasCurveData()) {
        for (int64_t k = 0; k < passPrims; ++k) {
            // k is the output number, passPrims[k] the input number of the same primitive.
            out.copyCurveInfo(k, in, layout.passPrims[k]);
        }
    }
}

// Points made on edges and faces leave every point group.
void trimPointGroups(const OutputLayout& layout, int levelZeroPoints, Detail& out) {
    const int64_t first = layout.passPointCount();
    for (const auto& group : out.groupTables[static_cast<size_t>(AttributeOwner::Point)].live) {
        for (int64_t i = first; i < out.pointCount(); ++i) {
            // A split keeps the numbers of its parent's points, so level points below
            // levelZeroPoints descend from control points. With a cube's 8 points, level point 7
            // keeps its groups and level point 8 leaves them.
            if (layout.refinedPoints[i - first] >= levelZeroPoints && group->contains(i)) {
                group->remove(i);
            }
        }
    }
}

}  // namespace

void writeRefinedMesh(const Detail& in, const Level& level, const PointData& data,
                      const TrackedVector<FVar>& fvars, const OutputSettings& settings, Detail& out) {
    OutputLayout layout;
    planOutput(in, level, settings, layout);
    out = in;
    resetEdgeGroups(in, settings.legacyEdgeOrder, out);
    // If the channels rewrite all refined vertex values, copying stops after the pass-through
    // vertices, as anything further would be overwritten.
    const int64_t vertexValuesEnd =
        channelsCoverVertexValues(in, fvars) ? layout.passVertexCount() : layout.vertexTotal();
    transfer(in, level, layout, vertexValuesEnd, out);
    writeVertexPoints(in, level, layout, out);
    writePrimitiveTables(in, layout, out);
    if (settings.legacyEdgeOrder && settings.depth != 0) {
        resetRefinedIntegers(layout, out);
        trimPointGroups(layout, settings.levelZeroPoints, out);
    }
    for (const PointChannel& channel : data.channels) {
        writeEvaluatedChannel(layout, data, channel, out);
    }
    for (const FVar& fvar : fvars) {
        writeRefinedFVar(level, layout, fvar, out);
    }
    if (data.normalsSkipped) {
        // Comes last since it works from out alone, which by now holds the final points and
        // tables.
        writeNormals(out);
    }
}

}  // namespace zv::geo::subdivide
