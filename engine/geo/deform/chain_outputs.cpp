/*
 * Turns the working attributes of a chain into the outputs asked for by name, and strips the
 * working names. The two writers read "__curve_num_chain" and "__index", so they have to run
 * before removeWorkingNames, which deletes both. Each writer collects its values in a buffer
 * before it finds or creates the output attribute. The removals are driven by the name lists at
 * the top.
 */
#include "geo/deform/chain_outputs.h"

#include "core/page_values.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_pieces.h"

namespace zv::geo::deform {

namespace {

// A working name that is absent from these lists survives removeWorkingNames and shows up in the
// result.
constexpr const char* kPointNames[] = {"__class",       "__chunklen",  "__fuse_match_attrib",
                                       "__guide_geo",   "__modfactor", "__tangent",
                                       "__type",        "__curvelen",  "__upos",
                                       "__rigid_piece", "__index",     "__curve_num_chain"};
constexpr const char* kPrimitiveNames[] = {"__class",          "__class_str_unique", "__class_bbox_width",
                                           "__class_raw",      "__weight",           "__class_bbox_offset",
                                           "__curve_num_chain"};
constexpr const char* kGroupNames[] = {"__pts",        "__prims",    "__tmp_group",  "__rigid_group",
                                       "__fuse_group", "__fuse_end", "__fuse_start", "__bounds_group"};

// Component 0 truncated toward zero, saturating.
int32_t truncated(const Attribute& attribute, int64_t element) {
    return fromDouble<int>(attributeValueAsDouble(attribute, element));
}

}  // namespace

void writeCurveNumbers(Detail& chain, std::string_view name, const TrackedVector<int64_t>& numbers) {
    if (name.empty()) {
        return;
    }
    const int64_t count = chain.pointCount();
    // Starts at 0, which is what a point keeps when its curve number falls outside the list.
    TrackedVector<int64_t> values(static_cast<size_t>(count), 0);
    if (const Attribute* curve = chain.findAttribute(AttributeOwner::Point, "__curve_num_chain")) {
        for (int64_t p = 0; p < count; ++p) {
            const int32_t c = truncated(*curve, p);
            // With numbers {4, 9}, curve 1 gives 9, while curves -1 and 2 leave the 0.
            if (c >= 0 && static_cast<size_t>(c) < numbers.size()) {
                values[static_cast<size_t>(p)] = numbers[static_cast<size_t>(c)];
            }
        }
    }
    // The source has been read completely by now, so the result also holds when name is
    // "__curve_num_chain" itself.
    Attribute* out = findOrCreateIntAttribute(chain, AttributeOwner::Point, name);
    for (int64_t p = 0; p < count; ++p) {
        out->setFromDouble(p, 0, static_cast<double>(values[static_cast<size_t>(p)]));
    }
}

void writeSpotIndices(Detail& chain, std::string_view name) {
    const Attribute* index = chain.findAttribute(AttributeOwner::Point, "__index");
    if (!index || name.empty() || name == "__index") {
        return;
    }
    const int64_t count = chain.pointCount();
    TrackedVector<int32_t> values(static_cast<size_t>(count));
    for (int64_t p = 0; p < count; ++p) {
        values[static_cast<size_t>(p)] = truncated(*index, p);
    }
    Attribute* out = findOrCreateIntAttribute(chain, AttributeOwner::Point, name);
    for (int64_t p = 0; p < count; ++p) {
        out->setFromDouble(p, 0, values[static_cast<size_t>(p)]);
    }
}

void removeWorkingNames(Detail& chain) {
    for (const char* name : kPointNames) {
        chain.attributes(AttributeOwner::Point).remove(name);
    }
    for (const char* name : kPrimitiveNames) {
        chain.attributes(AttributeOwner::Primitive).remove(name);
    }
    // The owner's value also serves as the index of its group table.
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive}) {
        for (const char* name : kGroupNames) {
            chain.groupTables[static_cast<size_t>(owner)].remove(name);
        }
    }
}

void removeUnreadWorkingGroups(Detail& library, bool bending, bool fusing) {
    for (const char* name : kGroupNames) {
        const std::string_view group(name);
        // Comparing as string_view compares the text, not the pointers. With bending set and
        // fusing clear, "__rigid_group" stays on points and primitives and "__fuse_group" goes
        // from both.
        if ((bending && group == "__rigid_group") || (fusing && group == "__fuse_group")) {
            continue;
        }
        for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive}) {
            library.groupTables[static_cast<size_t>(owner)].remove(name);
        }
    }
}

}  // namespace zv::geo::deform
