/*
 * Runs the skin from input geometry to finished output. Curves are converted to polygons, cross
 * sections are selected and formed into sets, and the sets become grids. After that the output is
 * cut down or extended to its base, sized once for all grids, and filled with primitives, vertices
 * and attributes placed after the base. The lists passed between these steps live in SkinScratch.
 * Output is left alone until the grids exist, so an earlier failure or exception leaves it holding
 * first.
 */
#include "geo/skin/skin_surface.h"

#include <algorithm>
#include <limits>

#include "core/build_subset.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/merge/merge_details.h"
#include "geo/skin/select_cross_sections.h"
#include "geo/skin/skin_base.h"
#include "geo/skin/skin_transfer.h"

namespace zv::geo::skin {

namespace {

// Primitive and sample numbers are kept as int32_t, which bounds each element count.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
constexpr const char* kTooMany = "Too many elements.";
constexpr const char* kUnskinnable = "Some primitive types in the source geometry cannot be skinned. ";

bool fitsElements(const Detail& d) {
    return d.pointCount() <= kMaxElements && d.vertexCount() <= kMaxElements &&
           d.primitiveCount() <= kMaxElements;
}

// Whether every listed primitive has at least two vertices.
bool skinnable(const Detail& source, const TrackedVector<int32_t>& prims) {
    // An empty selection passes this test; it ends later as a skin without sets, not as a failure.
    return std::all_of(prims.begin(), prims.end(),
                       [&](int32_t p) { return source.primitiveInfo(p).vertexCount >= 2; });
}

// source, or its curves turned into polygons in converted when it has any.
const Detail* polygonSource(const Detail& source, StringsTable* strings, TrackedPtr<Detail>& converted) {
    if (!source.hasCurveData()) {
        return &source;
    }
    // The returned pointer then refers to the detail owned by converted, so it is valid only while
    // that is neither reset nor replaced.
    converted = makeTracked<Detail>(strings);
    curve::convertToPolygons(*converted, source, curve::kThirteenStepsPerSpan, false);
    return converted.get();
}

// The sets of U cross sections, each of at least two.
void formSets(SkinScratch& s, SetOperation op, int64_t step, bool twoDirection) {
    s.sets.clear();
    const int64_t count = static_cast<int64_t>(s.uPrims.size());
    const auto at = [&](int64_t i) {
        return s.uPrims[static_cast<size_t>(i)];
    };
    if (op == SetOperation::Groups && !twoDirection) {
        // Five sections with a step of 2 give 0 1, then 2 3, then 4 alone, which the final erase
        // drops. The step must be at least 1 or first would not advance.
        for (int64_t first = 0; first < count; first += step) {
            auto& set = s.sets.emplace_back();
            for (int64_t i = first; i < std::min(first + step, count); ++i) {
                set.push_back(at(i));
            }
        }
    } else if (op == SetOperation::Skip && !twoDirection && count >= 2 * step) {
        // Set number first takes each step-th section from there on: five sections with a step of
        // 2 give 0 2 4 and 1 3. The test for 2 * step sections gives each set at least two; with
        // fewer, all sections form one set below.
        for (int64_t first = 0; first < std::min(step, count); ++first) {
            auto& set = s.sets.emplace_back();
            for (int64_t i = first; i < count; i += step) {
                set.push_back(at(i));
            }
        }
    } else {
        // Two-direction skins always land here, because the V sections run across the whole list
        // of U sections.
        s.sets.emplace_back(s.uPrims);
    }
    std::erase_if(s.sets, [](const TrackedVector<int32_t>& set) { return set.size() < 2; });
}

// output becomes first without the primitives the skin consumes, or with
// second's V cross sections added when they are kept.
void buildBase(Detail& output, const Detail& first, const Detail* second, bool twoDirection, bool keep,
               SkinScratch& s) {
    // Marks are set by primitive number, so a section listed twice is harmless. The numbers were
    // selected in the polygon source but index first here, which relies on the conversion keeping
    // primitive numbers.
    if (!keep) {
        s.skinnedPrims.assign(static_cast<size_t>(first.primitiveCount()), 0);
        for (const auto& set : s.sets) {
            for (const int32_t p : set) {
                s.skinnedPrims[static_cast<size_t>(p)] = 1;
            }
        }
        // V sections are consumed from first only when they came from it; with a second input
        // their numbers mean primitives of second.
        if (!second && twoDirection) {
            for (const int32_t p : s.vPrims) {
                s.skinnedPrims[static_cast<size_t>(p)] = 1;
            }
        }
        planKeptPrimitives(s.plan, first, s.skinnedPrims);
        buildSubset(output, first, s.plan);
        if (second && twoDirection) {
            addMissingAttributes(output, *second, s.attribDefaults);
        }
    } else if (second && twoDirection) {
        // Only the V sections of second are cut out and appended, not its other primitives. Output
        // is both the merge target and its first source, so the copy of first stays in front.
        planCrossSections(s.plan, *second, s.vPrims);
        Detail sections(s.strings);
        buildSubset(sections, *second, s.plan);
        const Detail* sources[] = {&output, &sections};
        mergeDetails(output, sources, 2);
    }
}

}  // namespace

const char* skinSurface(Detail& output, const Detail& first, const Detail* second,
                        const SkinSettings& settings, SkinScratch& s, PatternScratch& patterns,
                        TrackedString& error) {
    // Checked once on the inputs and again after conversion, because turning curves into polygons
    // can raise the counts.
    if (!fitsElements(first) || (second && !fitsElements(*second))) {
        return kTooMany;
    }
    const Detail* uSource = polygonSource(first, s.strings, s.uSource);
    const Detail* secondSource = second ? polygonSource(*second, s.strings, s.vSource) : nullptr;
    if (!fitsElements(*uSource) || (secondSource && !fitsElements(*secondSource))) {
        return kTooMany;
    }
    const auto select = [&](const Detail& source, const TrackedString& pattern,
                            TrackedVector<int32_t>& out) -> const char* {
        if (!selectCrossSections(source, pattern, s.selection, patterns, error, out)) {
            return error.c_str();
        }
        return skinnable(source, out) ? nullptr : kUnskinnable;
    };
    if (const char* failure = select(*uSource, settings.uPattern, s.uPrims)) {
        return failure;
    }
    // Without a second input, a V pattern selects from the same geometry as the U pattern, and an
    // empty one means there are no V sections.
    const Detail* vSource = second ? secondSource : (settings.vPattern.empty() ? nullptr : uSource);
    s.vPrims.clear();
    if (vSource) {
        if (const char* failure = select(*vSource, settings.vPattern, s.vPrims)) {
            return failure;
        }
    }
    // A single V section cannot span a grid, so it is dropped and the skin falls back to one
    // direction. Its selection and vertex count have still been checked above.
    const bool twoDirection = s.vPrims.size() >= 2 && s.uPrims.size() >= 2;
    if (!twoDirection) {
        s.vPrims.clear();
    }
    formSets(s, settings.sets, settings.step, twoDirection);
    // Nothing to skin counts as success: output keeps its copy of first, even when primitives are
    // not to be kept.
    if (s.sets.empty()) {
        return nullptr;
    }

    TrackedVector<Grid> grids(s.sets.size());
    skinSets({s.sets, s.vPrims, twoDirection, *uSource, twoDirection ? vSource : nullptr, settings.wrap},
             grids);
    buildBase(output, first, second, twoDirection, settings.keepPrimitives, s);

    // Read after buildBase, so these counts are where the new elements start.
    const int64_t oldPoints = output.pointCount();
    const int64_t oldVertices = output.vertexCount();
    const int64_t oldPrims = output.primitiveCount();
    // Each list has one entry more than there are grids: grids of 12 and 20 points give 0, 12, 32,
    // and grid g owns the range from entry g up to entry g + 1.
    s.pointOffsets.assign(1, 0);
    s.vertexOffsets.assign(1, 0);
    s.primOffsets.assign(1, 0);
    for (Grid& grid : grids) {
        const ElementCounts counts = layOutGrid(grid, settings.connectivity);
        s.pointOffsets.push_back(s.pointOffsets.back() + counts.points);
        s.vertexOffsets.push_back(s.vertexOffsets.back() + counts.vertices);
        s.primOffsets.push_back(s.primOffsets.back() + counts.primitives);
    }
    // The sums are 64-bit, so they can be compared before output is resized. The base has already
    // changed output by now, hence the copy back from first.
    if (oldPoints + s.pointOffsets.back() > kMaxElements ||
        oldVertices + s.vertexOffsets.back() > kMaxElements ||
        oldPrims + s.primOffsets.back() > kMaxElements) {
        output = first;
        return kTooMany;
    }
    output.setPointCount(oldPoints + s.pointOffsets.back());
    output.setVertexAndPrimitiveCounts(oldVertices + s.vertexOffsets.back(), oldPrims + s.primOffsets.back());
    const SkinLayout layout{grids,     s.pointOffsets, s.vertexOffsets, s.primOffsets,
                            oldPoints, oldVertices,    oldPrims,        settings.connectivity};
    if (oldPrims + s.primOffsets.back() > 0) {
        writeSkinPrimitives(output, layout);
    }
    if (oldVertices + s.vertexOffsets.back() > 0) {
        writeSkinVertices(output, layout);
    }
    // Attributes come from uSource because the grids' samples carry its point and vertex numbers.
    // V sections therefore shape the positions but pass on no attribute values.
    transferSkinAttributes(output, *uSource, layout, s.blendValues);
    return nullptr;
}

}  // namespace zv::geo::skin
