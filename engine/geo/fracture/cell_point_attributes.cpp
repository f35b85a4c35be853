/*
 * Carries attributes of the cell points over to other geometry, through an index list that gives
 * each destination element its cell. pointCells builds such a list for points out of a
 * per-primitive one; copyCellPointAttributes matches each wanted attribute on the destination,
 * then copies value by value. An index outside the cells leaves its element untouched.
 */
#include "geo/fracture/cell_point_attributes.h"

#include <algorithm>

#include "core/attribute_match.h"
#include "core/name_pattern.h"
#include "geo/fracture/element_copy.h"

namespace zv::geo::fracture {

void copyCellPointAttributes(const CellAttributeSource& source, Detail& destination, AttributeOwner owner,
                             std::string_view pattern, const TrackedVector<int32_t>& cells) {
    if (pattern.empty() || !source.strings || !source.cellPoints) {
        return;
    }
    const AttributeSet& from = source.cellPoints->attributes(AttributeOwner::Point);
    // The shorter length bounds the copy: 3 cell entries against 5 elements write elements 0 to 2
    // only.
    const int64_t elements =
        std::min<int64_t>(destination.attributes(owner).elementCount, static_cast<int64_t>(cells.size()));
    TrackedVector<double> defaults;
    for (const auto& attribute : from.live) {
        TrackedString name;
        if (!source.strings->get(attribute->nameId, name) || name == "P" ||
            !matchAttribPattern(pattern, name, true)) {
            continue;
        }
        interp_detail::defaultsOf(*attribute, defaults);
        Attribute* to = interp_detail::matchAttribute(destination, owner, name, *attribute, defaults);
        if (!to) {
            continue;
        }
        for (int64_t e = 0; e < elements; ++e) {
            const int32_t c = cells[static_cast<size_t>(e)];
            if (c >= 0 && c < source.cellCount) {
                copyElementValues(*attribute, c, *to, e, source.strings);
            }
        }
    }
}

TrackedVector<int32_t> pointCells(const Detail& pieces, const TrackedVector<int32_t>& primitiveCells) {
    TrackedVector<int32_t> cells(static_cast<size_t>(pieces.pointCount()), -1);
    const int64_t primitives =
        std::min<int64_t>(pieces.primitiveCount(), static_cast<int64_t>(primitiveCells.size()));
    // Ascending order decides ties: a point used by primitive 0 of cell 4 and primitive 1 of cell
    // 7 ends with 7.
    for (int64_t p = 0; p < primitives; ++p) {
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            cells[static_cast<size_t>(pieces.vertexPoint.get(info.start + v, 0))] =
                primitiveCells[static_cast<size_t>(p)];
        }
    }
    return cells;
}

}  // namespace zv::geo::fracture
