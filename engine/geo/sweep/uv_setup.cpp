/*
 * Decides where the sweep output's texture coordinates come from and then fills them. setUpUvs
 * works on the shared scratch: it computes u per cross-section vertex or per shape column, and
 * uvEntry names the one source that is to receive it. writeUvs reads that state, so it must run
 * after setUpUvs. It goes through the sources in turn and gives the flip and the column u to the
 * uvEntry source alone.
 */
#include "geo/sweep/uv_setup.h"

#include <algorithm>

#include "geo/sweep/curve_us.h"
#include "geo/sweep/transfer.h"
#include "geo/sweep/uv_grid.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

namespace {

constexpr int32_t kTypeInfoTexture = 13;

// An existing "uv" of 3 or more non-string components.
bool hasInputUv(const Detail& d) {
    // The vertex attribute is looked up first, and the first "uv" found settles the answer: a
    // vertex "uv" of two components gives false even if the points hold one of three.
    for (const AttributeOwner o : {AttributeOwner::Vertex, AttributeOwner::Point}) {
        const Attribute* a = d.findAttribute(o, "uv");
        if (a) {
            return a->storage != Storage::String && a->tupleSize >= 3;
        }
    }
    return false;
}

// Two or three float or double components.
bool holdsUvs(const Attribute& a) {
    return (a.storage == Storage::Float || a.storage == Storage::Double) && a.tupleSize >= 2 &&
           a.tupleSize <= 3;
}

// Replaces the output's "uv" (vertex, point on a points surface) by a fresh
// float one of three components and drops the pairs of the old.
Attribute* addUvAttribute(Detail& out, bool pointsOnly, Scratch& scratch) {
    const AttributeOwner owner = pointsOnly ? AttributeOwner::Point : AttributeOwner::Vertex;
    if (const Attribute* old = out.findAttribute(owner, "uv")) {
        // Pairs and sources that point at the old attribute go first, so that none of them still
        // refers to it once it is removed.
        for (TrackedVector<AttribPair>* pairs : {&scratch.crossPairs, &scratch.backbonePairs}) {
            std::erase_if(*pairs, [&](const AttribPair& p) { return p.dest == old; });
        }
        std::erase_if(scratch.uvSources, [&](const UvSource& u) { return u.dest == old; });
        out.attributes(owner).remove("uv");
    }
    return out.addAttribute(owner, "uv", Storage::Float, 3, kTypeInfoTexture, nullptr);
}

}  // namespace

void setUpUvs(Detail& out, const Settings& settings, const UvRequest& request, Scratch& scratch) {
    // Cleared before any return, so that u values of an earlier run cannot reach writeUvs, which
    // takes a non-empty shapeColumnUs as the sign to use it.
    scratch.crossSectionUs.clear();
    scratch.shapeColumnUs.clear();
    if (!request.compute) {
        return;
    }
    const Detail* cross = settings.crossSections;
    if (cross) {
        // The "uv" already held wins here, and both u arrays stay empty.
        if (!request.overrideExisting && hasInputUv(*cross)) {
            return;
        }
        scratch.crossSectionUs.assign(static_cast<size_t>(cross->vertexCount()), 0.0F);
        computeCurveUVs(*cross, scratch.crossList, request.reversed, request.lengthWeighted,
                        scratch.crossSectionUs);
        // A carried "uv" that cannot hold texture coordinates gives way to
        // a fresh one rather than leaving the computed u unwritten.
        if (scratch.uvEntry >= 0 &&
            !holdsUvs(*scratch.uvSources[static_cast<size_t>(scratch.uvEntry)].dest)) {
            scratch.uvSources.erase(scratch.uvSources.begin() + scratch.uvEntry);
            scratch.uvEntry = -1;
        }
        if (scratch.uvEntry < 0) {
            Attribute* uv = addUvAttribute(out, settings.pointsOnly, scratch);
            // Taken after addUvAttribute, which may have erased sources and shortened the list.
            scratch.uvEntry = static_cast<int64_t>(scratch.uvSources.size());
            scratch.uvSources.push_back({nullptr, true, nullptr, 1, 0, uv, settings.pointsOnly ? 0 : 1});
        } else {
            UvSource& entry = scratch.uvSources[static_cast<size_t>(scratch.uvEntry)];
            // The carried source keeps its destination and backbone but now takes u from
            // crossSectionUs. That array holds one value per cross-section vertex, hence owner 1.
            entry.cross = nullptr;
            entry.computed = true;
            entry.crossOwner = 1;
        }
        return;
    }
    const int64_t columns = settings.columns;
    // A ribbon also needs the u of its far edge: 4 columns give 0, 0.25, 0.5, 0.75 and 1, while
    // other shapes stop at 0.75.
    const int64_t count = settings.surfaceShape == kShapeRibbon ? columns + 1 : columns;
    for (int64_t i = 0; i < count; ++i) {
        scratch.shapeColumnUs.push_back(static_cast<double>(i) / static_cast<double>(columns));
    }
    if (scratch.uvEntry < 0) {
        Attribute* uv = addUvAttribute(out, settings.pointsOnly, scratch);
        scratch.uvEntry = static_cast<int64_t>(scratch.uvSources.size());
        scratch.uvSources.push_back({nullptr, false, nullptr, 0, 0, uv, settings.pointsOnly ? 0 : 1});
    }
}

void writeUvs(Detail& out, const Settings& settings, const UvRequest& request, const Scratch& scratch) {
    UvSettings s;
    s.output = &out;
    s.backbones = settings.backbones;
    s.swapRowsColumns = settings.swapRowsColumns;
    // With kOrderAll this is the number of listed cross sections, but 1 when none is listed.
    s.rowsPerVertex = settings.copyOrder == kOrderAll
                          ? std::max<int64_t>(static_cast<int64_t>(scratch.crossList.size()), 1)
                          : 1;
    s.capRows = settings.capDivisions;
    // Unless both conditions hold, the modes keep the defaults of UvSettings.
    if (request.lengthWeighted && scratch.uvEntry >= 0) {
        s.uMode = request.uMode;
        s.vMode = request.vMode;
    }
    s.useMeshEdgeLengths = !settings.backbones || request.useMeshEdgeLengths;
    s.propScalePerCurve = request.propScalePerCurve;
    for (size_t k = 0; k < scratch.uvSources.size(); ++k) {
        const UvSource& job = scratch.uvSources[k];
        const bool vertexOwner = job.destOwner == 1;
        // Skips destinations that do not have two or three components, and vertex destinations
        // when the output has no vertices to fill.
        if (job.dest->tupleSize < 2 || job.dest->tupleSize > 3 ||
            (vertexOwner && (settings.pointsOnly || out.vertexCount() == 0))) {
            continue;
        }
        const bool main = static_cast<int64_t>(k) == scratch.uvEntry;
        UvJobInputs in;
        in.crossSections = settings.crossSections;
        in.crossSectionUs = &scratch.crossSectionUs;
        in.shapeColumnUs = main && !scratch.shapeColumnUs.empty() ? &scratch.shapeColumnUs : nullptr;
        in.flip = main && request.flipU;
        in.lengthWeighted = request.lengthWeighted;
        in.reversed = request.reversed;
        in.uScale = request.uScale;
        in.vScale = request.vScale;
        const int64_t count = vertexOwner ? out.vertexCount() : out.pointCount();
        // Comes before both writers below, so the destination is prepared even when there are no
        // pieces.
        prepareUvPages(job.dest, count);
        if (!scratch.pieces.empty()) {
            computePieceUVs(s, scratch, job, in);
        }
        // Runs after computePieceUVs, so where both write a value the one from the backbone
        // attribute stands.
        if (job.backbone && settings.backbones) {
            backboneV(scratch, *settings.backbones, job, count);
        }
    }
}

}  // namespace zv::geo::sweep
