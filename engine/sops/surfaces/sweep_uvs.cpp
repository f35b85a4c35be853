// The sweep's texture coordinates, index labels and end-caps group.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "geo/sweep/curve_us.h"
#include "geo/sweep/labels.h"
#include "geo/sweep/transfer.h"
#include "geo/sweep/uv_grid.h"
#include "geo/sweep/uv_pages.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/surfaces/sweep.h"

namespace zv {

namespace {

namespace sw = geo::sweep;

constexpr int32_t kTypeInfoNone = 0;
constexpr int32_t kTypeInfoTexture = 13;

// Accepts ASCII letters, digits and underscores with no digit in front: "row_1" passes, "1row" and
// "row-1" do not. The empty test has to come first, since name[0] of an empty view is undefined.
bool validName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// An existing "uv" of 3 or more non-string components.
bool hasInputUv(const geo::Detail& d) {
    // The vertex attribute is looked up first and the first "uv" found settles the answer. A
    // vertex "uv" of two components gives false even when a point "uv" of three exists.
    for (const geo::AttributeOwner o : {geo::AttributeOwner::Vertex, geo::AttributeOwner::Point}) {
        const geo::Attribute* a = d.findAttribute(o, "uv");
        if (a) {
            return a->storage != geo::Storage::String && a->tupleSize >= 3;
        }
    }
    return false;
}

// Two or three float or double components.
bool holdsUvs(const geo::Attribute& a) {
    return (a.storage == geo::Storage::Float || a.storage == geo::Storage::Double) && a.tupleSize >= 2 &&
           a.tupleSize <= 3;
}

// 0 normalised, 1 snapped to whole tiles, 2 raw.
int32_t uvMode(const params::ParmsList& list, const char* normalize, const char* wrap) {
    // Normalising wins: with both toggles on the result is 0 and the wrap toggle is not read.
    if (params::readToggle(list, normalize)) {
        return 0;
    }
    return params::readToggle(list, wrap) ? 1 : 2;
}

}  // namespace

// Replaces whatever "uv" the chosen owner already has with a fresh float attribute of three
// components. Only that owner is touched; a "uv" on the other one stays.
geo::Attribute* Sweep::addUvAttribute(geo::Detail& out, bool pointsOnly) {
    const geo::AttributeOwner owner = pointsOnly ? geo::AttributeOwner::Point : geo::AttributeOwner::Vertex;
    sw::Scratch& scratch = *scratch_;
    if (const geo::Attribute* old = out.findAttribute(owner, "uv")) {
        // The transfer lists hold plain pointers to their destination attributes. Entries that
        // point to the old "uv" must go before it is removed, or later steps would write through
        // dangling pointers.
        for (TrackedVector<sw::AttribPair>* pairs : {&scratch.crossPairs, &scratch.backbonePairs}) {
            std::erase_if(*pairs, [&](const sw::AttribPair& p) { return p.dest == old; });
        }
        // Erasing shifts the entries behind it, so an index into uvSources taken before this call
        // may be stale. The callers get here with uvEntry below 0 and take the new index from
        // size() afterwards.
        std::erase_if(scratch.uvSources, [&](const sw::UvSource& u) { return u.dest == old; });
        out.attributes(owner).remove("uv");
    }
    return out.addAttribute(owner, "uv", geo::Storage::Float, 3, kTypeInfoTexture, nullptr);
}

// Prepares the scratch state that writeUvs reads: the u values, and the uvEntry index of the main
// job in uvSources. Input cross-sections get one u per vertex, a built-in shape one u per column.
// Both u lists are cleared first, so an early return leaves no values from a previous run.
void Sweep::setUpUvs(geo::Detail& out, const sw::Settings& settings, bool computeUvs, bool overrideUvs,
                     bool reversed) {
    sw::Scratch& scratch = *scratch_;
    scratch.crossSectionUs.clear();
    scratch.shapeColumnUs.clear();
    if (!computeUvs) {
        return;
    }
    const geo::Detail* cross = settings.crossSections;
    if (cross) {
        // A usable "uv" on the cross-sections is kept as it is unless the caller asks to override
        // it. No u is computed then and the existing jobs stay unchanged.
        if (!overrideUvs && hasInputUv(*cross)) {
            return;
        }
        // One slot per cross-section vertex, sized before computeCurveUVs receives the list.
        scratch.crossSectionUs.assign(static_cast<size_t>(cross->vertexCount()), 0.0F);
        sw::computeCurveUVs(*cross, scratch.crossList, reversed,
                            params::readToggle(parms(), "lengthweighteduvs"), scratch.crossSectionUs);
        // A carried "uv" that cannot hold texture coordinates gives way to
        // a fresh one rather than leaving the computed u unwritten.
        if (scratch.uvEntry >= 0 &&
            !holdsUvs(*scratch.uvSources[static_cast<size_t>(scratch.uvEntry)].dest)) {
            scratch.uvSources.erase(scratch.uvSources.begin() + scratch.uvEntry);
            // Back to -1 so that the branch below creates the replacement. The rejected attribute
            // itself is still in the output at this point; addUvAttribute removes it if it has the
            // same owner as the new one.
            scratch.uvEntry = -1;
        }
        if (scratch.uvEntry < 0) {
            geo::Attribute* uv = addUvAttribute(out, settings.pointsOnly);
            scratch.uvEntry = static_cast<int64_t>(scratch.uvSources.size());
            // The last value is the destination owner, 0 for points and 1 for vertices, and must
            // match the owner that addUvAttribute chose from the same flag.
            scratch.uvSources.push_back({nullptr, true, nullptr, 1, 0, uv, settings.pointsOnly ? 0 : 1});
        } else {
            sw::UvSource& entry = scratch.uvSources[static_cast<size_t>(scratch.uvEntry)];
            // The carried job keeps its destination but no longer takes its values from the
            // cross-section attribute; the computed u values replace that source.
            entry.cross = nullptr;
            entry.computed = true;
            entry.crossOwner = 1;
        }
        return;
    }
    const int64_t columns = settings.columns;
    // A ribbon has an edge on both sides and needs one value more than it has columns. With 4
    // columns it gets 0, 0.25, 0.5, 0.75 and 1, while the other shapes stop at 0.75.
    const int64_t count = settings.surfaceShape == sw::kShapeRibbon ? columns + 1 : columns;
    for (int64_t i = 0; i < count; ++i) {
        scratch.shapeColumnUs.push_back(static_cast<double>(i) / static_cast<double>(columns));
    }
    // An entry that already exists is left as it is; writeUvs hands it the column values through
    // uvEntry.
    if (scratch.uvEntry < 0) {
        geo::Attribute* uv = addUvAttribute(out, settings.pointsOnly);
        scratch.uvEntry = static_cast<int64_t>(scratch.uvSources.size());
        scratch.uvSources.push_back({nullptr, false, nullptr, 0, 0, uv, settings.pointsOnly ? 0 : 1});
    }
}

// Runs each job in uvSources against the finished output, so setUpUvs must have run and the output
// must have its final point and vertex counts. Settings shared by the jobs go into s, those of a
// single job into in.
void Sweep::writeUvs(geo::Detail& out, const sw::Settings& settings, bool reversed) {
    const sw::Scratch& scratch = *scratch_;
    const params::ParmsList& list = parms();
    const bool lengthWeighted = params::readToggle(list, "lengthweighteduvs");
    sw::UvSettings s;
    s.output = &out;
    s.backbones = settings.backbones;
    s.swapRowsColumns = settings.swapRowsColumns;
    // In this copy order a backbone vertex carries one row for each cross-section. The lower bound
    // of 1 covers an empty list, as with a built-in shape.
    s.rowsPerVertex = settings.copyOrder == sw::kOrderAll
                          ? std::max<int64_t>(static_cast<int64_t>(scratch.crossList.size()), 1)
                          : 1;
    s.capRows = settings.capDivisions;
    // Without length weighting, or without a main job, the mode toggles are not consulted and both
    // modes keep the defaults of UvSettings.
    if (lengthWeighted && scratch.uvEntry >= 0) {
        s.uMode = uvMode(list, "normalizeu", "wrapu");
        s.vMode = uvMode(list, "normalizev", "wrapv");
    }
    // Without backbones both options are on, whatever the toggles say.
    s.useMeshEdgeLengths = !settings.backbones || params::readToggle(list, "usemeshedgelengths");
    s.propScalePerCurve = !settings.backbones || params::readToggle(list, "propscalepercurve");
    const bool flipU = params::readToggle(list, "flipu");
    for (size_t k = 0; k < scratch.uvSources.size(); ++k) {
        const sw::UvSource& job = scratch.uvSources[k];
        const bool vertexOwner = job.destOwner == 1;
        // Jobs whose destination is not two or three components wide are passed over, as are
        // vertex jobs when the output has points only or no vertices.
        if (job.dest->tupleSize < 2 || job.dest->tupleSize > 3 ||
            (vertexOwner && (settings.pointsOnly || out.vertexCount() == 0))) {
            continue;
        }
        // Only the main job gets the column values and the flip; other carried attributes are
        // processed without them.
        const bool main = static_cast<int64_t>(k) == scratch.uvEntry;
        sw::UvJobInputs in;
        in.crossSections = settings.crossSections;
        in.crossSectionUs = &scratch.crossSectionUs;
        in.shapeColumnUs = main && !scratch.shapeColumnUs.empty() ? &scratch.shapeColumnUs : nullptr;
        in.flip = main && flipU;
        in.lengthWeighted = lengthWeighted;
        in.reversed = reversed;
        in.uScale = params::readSingle(list, "uvscale");
        in.vScale = params::readSingle(list, "uvscale", 1);
        const int64_t count = vertexOwner ? out.vertexCount() : out.pointCount();
        sw::prepareUvPages(job.dest, count);
        if (!scratch.pieces.empty()) {
            sw::computePieceUVs(s, scratch, job, in);
        }
        if (job.backbone && settings.backbones) {
            sw::backboneV(scratch, *settings.backbones, job, count);
        }
    }
}

// Returns a single-integer attribute filled with -1, or null when the toggle is off or the name
// cannot be used. Callers must test for null.
geo::Attribute* Sweep::addIndexAttribute(geo::Detail& out, const char* toggle, const char* nameParm,
                                         geo::AttributeOwner owner) {
    const params::ParmsList& list = parms();
    if (!params::readToggle(list, toggle)) {
        return nullptr;
    }
    const params::Parm* p = list.findParm(nameParm);
    const TrackedString& name =
        p && p->type == params::kTypeString && p->size >= 1 ? params::readText(p) : params::emptyText();
    // "P" is refused on points because the type check below would otherwise remove the positions,
    // which are not a single integer.
    if (!validName(name) || (owner == geo::AttributeOwner::Point && name == "P")) {
        return nullptr;
    }
    const geo::Attribute* old = out.findAttribute(owner, name);
    // Only an attribute of another type is removed here. A matching one stays and loses its old
    // values in the reset below, so elements that get no label read -1 in either case.
    if (old && (old->storage != geo::Storage::Int || old->tupleSize != 1)) {
        out.attributes(owner).remove(name);
    }
    const double minusOne = -1;
    geo::Attribute* a = out.addAttribute(owner, name, geo::Storage::Int, 1, kTypeInfoNone, &minusOne);
    const int64_t count = owner == geo::AttributeOwner::Point ? out.pointCount() : out.primitiveCount();
    a->reset(count, kTypeInfoNone, &minusOne);
    return a;
}

void Sweep::writeLabels(geo::Detail& out, const sw::Settings& settings) {
    const sw::Scratch& scratch = *scratch_;
    const struct {
        const char* toggle;
        const char* name;
        sw::PointLabel kind;
    } pointLabels[] = {
        {"addptrow", "ptrowattrib", sw::PointLabel::Row},
        {"addptcol", "ptcolattrib", sw::PointLabel::Column},
        {"addcurvenum", "curvenumattrib", sw::PointLabel::CurveNumber},
        {"addcrosssectionnum", "crosssectionnumattrib", sw::PointLabel::CrossNumber},
    };
    for (const auto& label : pointLabels) {
        if (geo::Attribute* a =
                addIndexAttribute(out, label.toggle, label.name, geo::AttributeOwner::Point)) {
            // Taking the int alternative is valid because addIndexAttribute returns nothing but
            // Int storage; std::get would throw on another one.
            sw::writePointLabels(std::get<geo::PageAttribute<int>>(a->values), scratch, settings, label.kind);
        }
    }
    const struct {
        const char* toggle;
        const char* name;
        bool column;
    } primLabels[] = {{"addprimrow", "primrowattrib", false}, {"addprimcol", "primcolattrib", true}};
    for (const auto& label : primLabels) {
        if (geo::Attribute* a =
                addIndexAttribute(out, label.toggle, label.name, geo::AttributeOwner::Primitive)) {
            sw::primCellValues(std::get<geo::PageAttribute<int>>(a->values), scratch,
                               settings.swapRowsColumns, label.column);
        }
    }
    if (!params::readToggle(parms(), "addendcapsgroup")) {
        return;
    }
    const TrackedString& name = params::readText(parms(), "endcapsgroup");
    // The group can come back null, and then no cells are added.
    if (geo::ElementGroup* group = out.addGroup(geo::AttributeOwner::Primitive, name, false, false)) {
        sw::addCapCellsToGroup(*group, scratch, settings);
    }
}

}  // namespace zv
