/*
 * Writes the row, column, curve and cross-section labels of a sweep as attributes and collects the
 * cap cells in a group. For each usable name addIndexAttribute first readies values of -1, and the
 * point or primitive writer then puts the numbers in, so an element it passes over keeps -1.
 * Labels are handled one after another, so where two share a name and an owner the later one
 * starts afresh.
 */
#include "geo/sweep/write_labels.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "geo/sweep/labels.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

namespace {

constexpr int32_t kTypeInfoNone = 0;

bool validName(std::string_view name) {
    // An empty name fails here, which is how a label that was not asked for gets skipped.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Component 0 of every position -1, the others kept.
void resetFirstComponents(PageAttribute<float>& positions, int64_t count) {
    // Done once before the parallel loop, so that the writers inside it only have to set values.
    makePagesPrivate(positions, count);
    parallelForPages(count, [&](int64_t first, int64_t last) {
        PrivateWriter<float> writer(positions);
        for (int64_t p = first; p < last; ++p) {
            writer.set(p, 0, -1.0F);
        }
    });
}

// The integer label of that name, every element -1; for the point label
// "P" the positions, component 0 of every point -1. Null when badly named.
Attribute* addIndexAttribute(Detail& out, const TrackedString& name, AttributeOwner owner) {
    if (!validName(name)) {
        return nullptr;
    }
    if (owner == AttributeOwner::Point && name == "P") {
        resetFirstComponents(out.positions(), out.pointCount());
        return out.P();
    }
    const Attribute* old = out.findAttribute(owner, name);
    // An attribute of another storage or size has to make way, because writeLabels fetches the
    // values as int pages with std::get.
    if (old && (old->storage != Storage::Int || old->tupleSize != 1)) {
        out.attributes(owner).remove(name);
    }
    const double minusOne = -1;
    Attribute* a = out.addAttribute(owner, name, Storage::Int, 1, kTypeInfoNone, &minusOne);
    // An owner other than Point is counted as primitives.
    const int64_t count = owner == AttributeOwner::Point ? out.pointCount() : out.primitiveCount();
    a->reset(count, kTypeInfoNone, &minusOne);
    return a;
}

}  // namespace

void writeLabels(Detail& out, const Settings& settings, const LabelRequest& request, const Scratch& scratch) {
    constexpr PointLabel kPointLabels[] = {PointLabel::Row, PointLabel::Column, PointLabel::CurveNumber,
                                           PointLabel::CrossNumber};
    for (const PointLabel kind : kPointLabels) {
        const TrackedString& name = request.pointLabels[static_cast<size_t>(kind)];
        Attribute* a = addIndexAttribute(out, name, AttributeOwner::Point);
        // Float values come back only for the point label "P", where the positions themselves are
        // returned.
        if (a && a->storage == Storage::Float) {
            writePointLabels(std::get<PageAttribute<float>>(a->values), scratch, settings, kind);
        } else if (a) {
            writePointLabels(std::get<PageAttribute<int>>(a->values), scratch, settings, kind);
        }
    }
    for (size_t k = 0; k < request.primitiveLabels.size(); ++k) {
        if (Attribute* a = addIndexAttribute(out, request.primitiveLabels[k], AttributeOwner::Primitive)) {
            // Index 1 is the column label and index 0 the row label.
            primCellValues(std::get<PageAttribute<int>>(a->values), scratch, settings.swapRowsColumns,
                           k == 1);
        }
    }
    if (!request.endCaps) {
        return;
    }
    if (ElementGroup* group = out.addGroup(AttributeOwner::Primitive, request.endCapsGroup, false, false)) {
        addCapCellsToGroup(*group, scratch, settings);
    }
}

}  // namespace zv::geo::sweep
