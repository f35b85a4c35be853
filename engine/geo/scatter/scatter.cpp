/*
 * Turns a geometry into scattered points in stages that hand their results on through the scratch.
 * The chosen primitives are numbered as slots, each slot gets a weight or count, and the counts
 * become ranges from which points are generated, then optionally relaxed and shuffled. Only after
 * that is the output reset and filled: positions first, then carried attributes and groups, then
 * the scatter's own attributes. The shuffle order is worked out in a task running beside
 * generation and relaxation, and is joined before it is read. Every failure text is returned
 * before the output is reset.
 */
#include "geo/scatter/scatter.h"

#include <algorithm>
#include <string_view>

#include <oneapi/tbb/task_group.h>

#include "core/attribute.h"
#include "core/page_attribute.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/scatter/budget.h"
#include "geo/scatter/generate.h"
#include "geo/scatter/output_reset.h"
#include "geo/scatter/relax.h"

namespace zv::geo::scatter {

namespace {

// What an output attribute is created with, and what an existing one of the same name must match
// exactly to be reused.
struct OutputAttribSpec {
    Storage storage;
    int tupleSize;
};

// By OutputAttrib.
constexpr OutputAttribSpec kOutputSpecs[] = {
    {Storage::Int, 1}, {Storage::Float, 3}, {Storage::Float, 1}, {Storage::Float, 1}, {Storage::Int, 1},
};

// A numeric attribute of that owner and name, or null.
const Attribute* numericAttribute(const Detail& d, AttributeOwner owner, std::string_view name,
                                  int64_t minTuple = 1) {
    const Attribute* a = d.findAttribute(owner, name);
    // The tuple size is a minimum: a texture attribute asked for with 2 components may have 3.
    // Strings are refused whatever their size.
    return a && a->storage != Storage::String && a->tupleSize >= minTuple ? a : nullptr;
}

// The primitives of the pattern, every one for an empty pattern; false with
// the pattern's message.
bool selectPrimitives(const Detail& d, const TrackedString& pattern, PatternScratch* patterns,
                      ElementGroup& group, TrackedString& message) {
    // The group belongs to the scratch and may still hold the last cook's members, so it is fitted
    // to this geometry and emptied before anything is selected.
    group.resize(d.primitiveCount());
    group.clear();
    if (pattern.empty()) {
        group.setRange(0, d.primitiveCount(), true);
        return true;
    }
    return parseElementPattern(d, AttributeOwner::Primitive, pattern, group, &message, patterns);
}

// The selected primitives with two or more vertices, ascending; none when
// that is every primitive.
void listSelected(const Detail& src, ElementGroup& group, TrackedVector<int64_t>& selected, bool& all) {
    selected.clear();
    const int64_t count = src.primitiveCount();
    // When all holds, slot and primitive numbers agree and no list is needed. One primitive with
    // fewer than two vertices is enough to need it: of 4 selected primitives where number 2 has a
    // single vertex, selected becomes 0, 1, 3 and slot 2 stands for primitive 3. An ordered group
    // also takes the list, which is still ascending because it is built by testing membership.
    all = !group.ordered && group.memberCount() == count;
    for (int64_t p = 0; all && p < count; ++p) {
        all = src.primitiveInfo(p).vertexCount >= 2;
    }
    if (all) {
        return;
    }
    for (int64_t p = 0; p < count; ++p) {
        if (group.contains(p) && src.primitiveInfo(p).vertexCount >= 2) {
            selected.push_back(p);
        }
    }
}

NormalSource normalSource(const Detail& src, bool none) {
    NormalSource n;
    n.detail = &src;
    if (none) {
        return n;
    }
    // Vertex normals win over point normals. isVertex records which was found, as the two are
    // indexed by different elements.
    n.N = numericAttribute(src, AttributeOwner::Vertex, "N", 3);
    n.isVertex = n.N != nullptr;
    if (!n.N) {
        n.N = numericAttribute(src, AttributeOwner::Point, "N", 3);
    }
    return n;
}

// The output point attribute of entry k, kept when it already has the
// entry's storage and size.
Attribute* outputAttribute(Detail& out, const OutputAttribSpec& spec, const TrackedString& name) {
    Attribute* a = out.findAttribute(AttributeOwner::Point, name);
    // A match is possible when two enabled outputs share a name: the later entry then writes over
    // the earlier one's values if storage and size agree, and replaces the attribute if not.
    // Either way the later entry wins.
    if (a && a->storage == spec.storage && a->tupleSize == spec.tupleSize) {
        a->typeInfo = 0;
        return a;
    }
    if (a) {
        out.attributes(AttributeOwner::Point).remove(name);
    }
    return out.addAttribute(AttributeOwner::Point, name, spec.storage, spec.tupleSize, 0, nullptr);
}

template <class T>
PageAttribute<T>& store(Attribute& a) {
    // std::get throws when T is not the type held, so each case that calls this must name the type
    // given by its row in kOutputSpecs.
    return std::get<PageAttribute<T>>(a.values);
}

// The texture, density, area, count and seed attributes that the mode
// uses. Returns the failure text, or null.
const char* findModeAttributes(const Detail& src, const ScatterSettings& c, InputSurface& surface,
                               PrimContext& prims, const Attribute*& countAttribute, TrackedString& message) {
    if (c.mode == kTextureSpace) {
        surface.uv = numericAttribute(src, AttributeOwner::Vertex, c.uvAttrib, 2);
        if (!surface.uv) {
            // Point coordinates are only a fallback, and the flag must change with them so that
            // they are looked up by point instead of by vertex.
            surface.uv = numericAttribute(src, AttributeOwner::Point, c.uvAttrib, 2);
            surface.uvIsVertex = false;
        }
        if (!surface.uv) {
            // The text is built in message and the returned pointer leads into it, so it is valid
            // only while the caller leaves message alone. The other failures here return literals.
            message = "Couldn't find texture attribute (";
            message += c.uvAttrib;
            message += ") for mapping from texture space to geometry.";
            return message.c_str();
        }
    }
    if (c.mode == kByDensity && c.useDensityAttrib) {
        // The first owner holding a numeric attribute of that name wins, from vertex down to
        // detail. Finding none is no failure, unlike a missing area or count attribute.
        for (AttributeOwner owner : {AttributeOwner::Vertex, AttributeOwner::Point, AttributeOwner::Primitive,
                                     AttributeOwner::Detail}) {
            if (const Attribute* a = numericAttribute(src, owner, c.densityAttrib)) {
                prims.density = {a, owner};
                break;
            }
        }
    }
    if (c.mode == kByDensity && c.useAreaAttrib) {
        prims.area = numericAttribute(src, AttributeOwner::Primitive, c.areaAttrib);
        if (!prims.area) {
            return "Invalid primitive area attribute specified.  It must be a numeric primitive attribute.";
        }
    }
    if (c.mode == kCountPerPrimitive) {
        countAttribute = numericAttribute(src, AttributeOwner::Primitive, c.primCountAttrib);
        if (!countAttribute) {
            return "Invalid point count per primitive attribute specified.  It must be a numeric primitive "
                   "attribute.";
        }
    }
    // A missing seed attribute is no failure either; primSeed is then null.
    if (c.mode != kTextureSpace && c.overridePrimSeed) {
        prims.primSeed = numericAttribute(src, AttributeOwner::Primitive, c.primSeedAttrib);
    }
    return nullptr;
}

// Each enabled output attribute, in table order.
void writeOutputAttributes(Detail& out, const ScatterSettings& c, const PointSources& points,
                           const DensityContext& density) {
    for (int k = 0; k < kOutputAttribCount; ++k) {
        if (!c.outputEnabled[static_cast<size_t>(k)]) {
            continue;
        }
        // The attribute is made before the point count is looked at, so an empty scatter still
        // yields the same set of attributes.
        Attribute& a = *outputAttribute(out, kOutputSpecs[k], c.outputNames[static_cast<size_t>(k)]);
        if (points.count <= 0) {
            continue;
        }
        switch (k) {
            case kPrimNumAttrib:
                writePrimNumber(store<int>(a), points);
                break;
            case kPrimUvwAttrib:
                writePrimUVW(store<float>(a), points);
                break;
            case kDensityAttrib:
                writeDensity(store<float>(a), points, density, c.radiusInTextureSpace);
                break;
            case kRadiusAttrib:
                writeRadius(store<float>(a), points, density, c.radiusInTextureSpace, c.radius);
                break;
            case kIdAttrib:
                writeId(store<int>(a), points);
                break;
            default:
                break;
        }
    }
}

// Waits for a task group however the scope ends; on the way out of a
// failure the group's own failure gives way to the one under way.
struct WaitOnExit {
    tbb::task_group& group;
    ~WaitOnExit() {
        // A destructor that throws during unwinding ends the program, so the group's exception is
        // swallowed. After a normal run the group has already been waited for, and this wait finds
        // nothing to do.
        try {
            group.wait();
        } catch (...) {
        }
    }
};

}  // namespace

const char* scatterPoints(Detail& out, const ScatterInput& input, const ScatterSettings& c, ScatterScratch& s,
                          TrackedString& message) {
    const Detail* src = input.detail;
    // Curves are replaced by polygons in a detail owned by the scratch. From here on src is that
    // copy, so element numbers, attributes and groups are all read from it and not from
    // input.detail.
    if (src->hasCurveData()) {
        s.curveDetail = makeTracked<Detail>(input.strings);
        curve::convertToPolygons(*s.curveDetail, *src, &sampleCurve, true);
        src = s.curveDetail.get();
    }
    if (c.mode == kTextureSpace && c.useDensityTexture) {
        return "Density textures are not supported.";
    }

    if (!selectPrimitives(*src, c.group, input.patterns, s.primitiveGroup, message)) {
        return message.c_str();
    }
    bool all = false;
    listSelected(*src, s.primitiveGroup, s.selected, all);
    const int64_t slotCount = all ? src->primitiveCount() : static_cast<int64_t>(s.selected.size());

    InputSurface surface;
    surface.detail = src;
    surface.positions = &std::get<PageAttribute<float>>(src->P()->values);
    // Null means that a slot is its own primitive number. Otherwise the surface borrows the list,
    // so s.selected must not be resized for the rest of the cook.
    surface.primitiveMap = all ? nullptr : s.selected.data();
    tabulateSurface(surface, slotCount, s.slotRecords, s.vertexPositions);
    PrimContext prims;
    // Held by address, so the texture attribute that findModeAttributes sets on the surface
    // afterwards is seen through prims too.
    prims.surface = &surface;
    prims.seedWord = c.seedWord;
    const Attribute* countAttribute = nullptr;
    if (const char* failure = findModeAttributes(*src, c, surface, prims, countAttribute, message)) {
        return failure;
    }

    // Weighing and counting write through a bare pointer, so there must be one entry per slot
    // beforehand.
    s.weights.resize(static_cast<size_t>(slotCount));
    s.ranges.clear();
    // Room for one range per slot and the closing entry added further down.
    s.ranges.reserve(static_cast<size_t>(slotCount) + 1);
    int64_t n = 0;
    double forcedDensity = 0;
    const CookStop& stop = input.stop;
    // The shuffle's order needs only the seed and the point count: once the
    // count is known and every per-point array holds it, the order is found
    // beside the draws, the generation and the relaxation. A forced total
    // is known before its draws; they leave it or give no points at all.
    const bool relaxRequested = c.relax && c.relaxIterations > 0;
    tbb::task_group shuffling;
    // Declared after the group and therefore destroyed before it, so that the group is never
    // destroyed with its task still running, even when a stage throws.
    const WaitOnExit shufflingDone{shuffling};
    auto sizeAndShuffle = [&](int64_t count) {
        s.pointPrim.resize(static_cast<size_t>(count));
        s.pointU.resize(static_cast<size_t>(count));
        s.pointV.resize(static_cast<size_t>(count));
        if (c.randomizeOrder && count >= 2) {
            // Without relaxation the generator writes into these records while the task works on
            // the same ShuffleBuffers, so they get their size before the task starts. With
            // relaxation they are packed only after the task has been joined.
            if (!relaxRequested) {
                s.shuffle.points.resize(static_cast<size_t>(count));
            }
            // seedWord and count are copied because count is a parameter that is gone once this
            // lambda returns, while the task may run later. The scratch and the stop outlive the
            // wait and can be held by reference.
            shuffling.run([&s, &stop, seedWord = c.seedWord, count] {
                shuffleOrder(seedWord, count, s.shuffle, stop);
            });
        }
    };
    if (c.forcedTotal) {
        weighPrimitives(prims, slotCount, s.weights.data(), stop);
        // A total above the limit is cut down, not refused: 5000 points under a limit of 2000 give
        // 2000.
        const int64_t total = c.useLimit ? std::min(c.limit, c.npts) : c.npts;
        if (slotCount > 0) {
            // Comes before the distribution, which is handed s.pointPrim and runs while the order
            // is being found.
            sizeAndShuffle(total);
        }
        n = slotCount > 0 ? distributeForcedTotal(s.weights, total, c.seedWord, s.pointPrim, s.ranges,
                                                  forcedDensity, stop)
                          : 0;
    } else {
        // countAttribute has an effect only on this branch, when no total is forced.
        countPoints(prims, countAttribute, c.densityScale, slotCount, s.weights.data(), stop);
        n = budgetCounts(s.weights, c.useLimit, c.limit, s.ranges);
        // A negative total reports failure. No task has been started on this branch yet, so
        // returning here has nothing to wait for.
        if (n < 0) {
            return "Too many points to scatter.";
        }
        sizeAndShuffle(n);
    }
    // Closes the list one past the last slot and point: 3 slots with 6 points end in {3, 6}.
    // rangeCount leaves this entry out. Both numbers are stored in 32 bits.
    s.ranges.push_back({static_cast<int32_t>(slotCount), static_cast<int32_t>(n)});
    const auto rangeCount = static_cast<int64_t>(s.ranges.size()) - 1;
    // Changes nothing when the arrays already hold n points. It matters when a forced total gives
    // none: the arrays may then have the size of the total or of an earlier cook, and are emptied.
    s.pointPrim.resize(static_cast<size_t>(n));
    s.pointU.resize(static_cast<size_t>(n));
    s.pointV.resize(static_cast<size_t>(n));
    GenerationInput generation;
    // prims is copied here, so its attributes must have been found by now.
    generation.primitives = prims;
    generation.ranges = s.ranges.data();
    generation.rangeCount = rangeCount;
    generation.chunkCount = chunkCountFor(rangeCount);
    generation.stop = stop;
    // The list of buffers only grows, so a cook with fewer chunks does not throw away the capacity
    // of the others.
    if (s.chunkBuffers.size() < static_cast<size_t>(generation.chunkCount)) {
        s.chunkBuffers.resize(static_cast<size_t>(generation.chunkCount));
    }
    // Shuffled without relaxation, the points are generated with their
    // positions straight into the records that the shuffle moves.
    const bool shuffled = c.randomizeOrder && n >= 2;
    const bool relaxing = relaxRequested && n >= 2;
    // Bare pointers, taken after the last resize of these arrays.
    PointArrays arrays{s.pointPrim.data(), s.pointU.data(), s.pointV.data()};
    if (shuffled && !relaxing) {
        arrays.placed = s.shuffle.points.data();
    }

    DensityContext density;
    density.mode = c.mode;
    density.surface = &surface;
    // Borrowed like the surface. Both relaxation and the density and radius outputs read through
    // this context, so s.ranges has to stay as it is until the end.
    density.ranges = s.ranges.data();
    density.rangeCount = rangeCount;
    density.densityScale = c.densityScale;
    density.forcedTotal = c.forcedTotal;
    density.forcedDensity = forcedDensity;
    density.density = prims.density;

    generatePoints(generation, s.chunkBuffers, arrays);
    if (relaxing) {
        RelaxSettings relax;
        relax.iterations = c.relaxIterations;
        relax.radius = c.radius;
        // With a count asked for on each primitive, a point drifting to a neighbour would make
        // both counts wrong.
        relax.ownPrimitive = c.mode == kCountPerPrimitive;
        relax.stop = stop;
        // Texture space and the geometric setting both ignore any normal attribute on the input.
        relaxPoints(s, surface, slotCount, density,
                    normalSource(*src, c.mode == kTextureSpace || c.geometricNormals), relax);
    }
    // Joins the task on every path and rethrows what it threw. s.shuffle must not be read as a
    // finished order before this.
    shuffling.wait();
    const PointSources points{&surface, s.pointPrim.data(), s.pointU.data(), s.pointV.data(), n, stop};
    if (shuffled && relaxing) {
        // Relaxation has moved the points, so their records can be packed only now.
        packPoints(points, s.shuffle);
    }

    // The last look at the stop before out is changed; a stop noticed later leaves out partly
    // written.
    stop.check();
    resetOutput(out, n);
    if (shuffled) {
        // The three point arrays go along because the transfers below look up output point i at
        // index i, so from here on they must be in shuffled order too.
        writeShuffledPoints(out.positions(), s.shuffle, s.pointPrim.data(), s.pointU.data(), s.pointV.data(),
                            n);
    } else {
        writeOutputPositions(out.positions(), points);
    }
    stop.check();

    TrackedVector<TrackedString> excluded;
    for (size_t k = 0; k < c.outputNames.size(); ++k) {
        if (c.outputEnabled[k]) {
            // Names the scatter writes itself are kept out of the attribute transfer, so an input
            // attribute called the same is not carried over first.
            excluded.push_back(c.outputNames[k]);
        }
    }
    buildTransferList(s.transferList, *src, c.transferPatterns, excluded);
    transferAttributes(out, s.transferList, points, s.valueBuffer);
    stop.check();
    transferGroups(out, *src, c.transferPatterns, points);
    copyDetailAttributes(out, *src, c.detailAsDetail, s.valueBuffer);

    writeOutputAttributes(out, c, points, density);
    return nullptr;
}

}  // namespace zv::geo::scatter
