/*
 * Builds one piece of an object merge and labels it with groups and a path attribute. filterPiece
 * either copies the source whole or evaluates the pattern into a primitive selection, lets
 * planSubset turn that into index lists, and has buildSubset make the piece from them. The scratch
 * carries the selection, mask and plan between these steps and is reset on each filtered call.
 * makeGroupName prepares names that addWholeGroup can take, and the labelling functions work on a
 * piece already built.
 */
#include "geo/merge/merge_piece.h"

#include <algorithm>
#include <limits>

#include "core/build_subset.h"
#include "core/group_type_selection.h"
#include "core/valid_name.h"

namespace zv::geo {

namespace {

// The plan stores element indices as int32_t, so counts above this cannot be represented.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// Marks the points of the selected primitives and lays out the subset.
void planSubset(const Detail& source, const ElementGroup& selection, bool all, PieceScratch& scratch) {
    const int64_t points = source.pointCount();
    const int64_t prims = source.primitiveCount();
    // With all set the bits are not consulted. A primitive beyond the end of the bits counts as
    // unselected.
    const auto selected = [&](int64_t p) {
        return all || (p < selection.bits.size() && selection.contains(p));
    };
    // Points are marked first and numbered afterwards, so a point shared by several primitives is
    // kept once and the kept points stay in source order.
    scratch.keepMask.assign(static_cast<size_t>(points), 0);
    for (int64_t p = 0; p < prims; ++p) {
        if (!selected(p)) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = source.vertexPoint.get(info.start + v, 0);
            if (point >= 0 && point < points) {
                scratch.keepMask[static_cast<size_t>(point)] = 1;
            }
        }
    }
    SubsetPlan& plan = scratch.plan;
    plan.clear();
    // Keeping points 1 and 3 of four gives pointMap {-1, 0, -1, 1} and pointSources {1, 3}.
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (int64_t i = 0; i < points; ++i) {
        if (scratch.keepMask[static_cast<size_t>(i)]) {
            plan.pointMap[static_cast<size_t>(i)] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(i));
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        if (!selected(p)) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(p);
        SubsetPrimitive record;
        record.source = static_cast<int32_t>(p);
        // Taken before this primitive's vertices are appended, so it is the position of its first
        // one in the new vertex list.
        record.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
        record.vertexCount = info.vertexCount;
        record.closed = info.closed;
        plan.primitives.push_back(record);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = source.vertexPoint.get(info.start + v, 0);
            plan.vertexSources.push_back(static_cast<int32_t>(info.start + v));
            // A vertex with no valid point stays in the primitive and keeps -1 as its point.
            plan.vertexPoints.push_back(
                point >= 0 && point < points ? plan.pointMap[static_cast<size_t>(point)] : -1);
        }
    }
}

}  // namespace

bool filterPiece(Detail& piece, const Detail& source, std::string_view group, bool expand,
                 PieceScratch& scratch, PatternScratch& patterns, TrackedString& error) {
    // The whole copy needs no plan, so it also skips the element limit below.
    if (group.empty()) {
        piece = source;
        return true;
    }
    if (source.pointCount() > kMaxElements || source.vertexCount() > kMaxElements ||
        source.primitiveCount() > kMaxElements) {
        error = "Too many elements.";
        return false;
    }
    bool isEdge = false;
    bool named = false;
    const AttributeOwner owner = guessGroupClass(source, group, AttributeOwner::Primitive, isEdge, &named);
    scratch.selection.reset();
    ElementGroup& selection = scratch.selection.emplace(source.strings(), "", AttributeOwner::Primitive,
                                                        source.primitiveCount(), false, false);
    bool all = false;
    // When this is skipped, the selection stays empty and the plan comes out with no primitives
    // and no points.
    if (!named || owner == AttributeOwner::Primitive || expand) {
        if (!selectElements(source, group, GroupTypeParm::Guess, AttributeOwner::Primitive, selection, all,
                            &error, &patterns)) {
            return false;
        }
    }
    planSubset(source, selection, all, scratch);
    buildSubset(piece, source, scratch.plan);
    return true;
}

// "2" and "a b" give "_2a_b". The test works on bytes, so a multi-byte character becomes several
// underscores. Two empty parts give an empty name, which addWholeGroup ignores.
TrackedString makeGroupName(std::string_view prefix, std::string_view suffix) {
    TrackedString name;
    name.reserve(prefix.size() + suffix.size() + 1);
    name.append(prefix).append(suffix);
    for (char& c : name) {
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            c = '_';
        }
    }
    if (!name.empty() && name.front() >= '0' && name.front() <= '9') {
        name.insert(name.begin(), '_');
    }
    return name;
}

void addWholeGroup(Detail& piece, AttributeOwner owner, std::string_view name) {
    if (name.empty()) {
        return;
    }
    const bool points = owner == AttributeOwner::Point;
    // Table 0 holds the point groups and table 2 the primitive groups. An owner other than Point
    // is looked up and sized as primitives.
    GroupTable& table = piece.groupTables[points ? 0 : 2];
    ElementGroup* group = table.find(name);
    if (!group) {
        group = piece.addGroup(owner, name, false, false);
    }
    if (group) {
        group->setRange(0, points ? piece.pointCount() : piece.primitiveCount(), true);
    }
}

void addPathAttribute(Detail& piece, AttributeOwner owner, std::string_view name, std::string_view path) {
    if (!isValidName(name) || (owner == AttributeOwner::Point && name == "P")) {
        return;
    }
    AttributeSet& set = piece.attributes(owner);
    // Removing first lets the new attribute take the name even when the old one had another
    // storage or tuple size.
    set.remove(name);
    Attribute* attribute = set.create(name, Storage::String, 1, 0, nullptr);
    if (!attribute) {
        return;
    }
    // The path is added once and its id is written to all elements, since a string attribute
    // stores ids as ints.
    const int32_t id = attribute->addString(path);
    auto& ids = std::get<PageAttribute<int>>(attribute->values);
    ids.fillRange(0, std::min(set.elementCount, ids.size()), id);
    // The values were written directly into the store, so its data id is renewed after the write.
    ids.renewDataId();
}

}  // namespace zv::geo
