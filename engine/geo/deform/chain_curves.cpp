/*
 * Extracts the primitives matched by a pattern as the curves of a chain and numbers them from 0.
 * The selection travels as a temporary primitive group on a copy of the input, which therefore
 * stays unchanged. On success, numbers holds the input indices of the selected primitives in
 * ascending order.
 */
#include "geo/deform/chain_curves.h"

#include "core/cook_stop_work.h"
#include "geo/deform/chain_pieces.h"

namespace zv::geo::deform {

bool extractChainCurves(Detail& curves, const Detail& input, std::string_view pattern,
                        TrackedVector<int64_t>& numbers, PatternScratch* scratch, TrackedString& error,
                        const CookStop& stop) {
    Detail copy(input.strings());
    copy = input;
    // A failed selection returns before numbers or curves is touched.
    if (!selectIntoGroup(copy, AttributeOwner::Primitive, pattern, "__chain_curves", scratch, error)) {
        return false;
    }
    const ElementGroup& selected = *copy.groupTables[2].find("__chain_curves");
    numbers.clear();
    for (int64_t p = 0; p < copy.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (selected.contains(p)) {
            numbers.push_back(p);
        }
    }
    extractPrimitiveGroup(curves, copy, selected, stop);
    // The temporary group is removed from the result so that it does not show up among the curves'
    // own groups.
    curves.groupTables[2].remove("__chain_curves");
    Attribute* num = findOrCreateIntAttribute(curves, AttributeOwner::Primitive, "__curve_num_chain");
    for (int64_t p = 0; p < curves.primitiveCount(); ++p) {
        checkStretch(stop, p);
        // Numbers count within the extracted curves, not the input: selecting primitives 1 and 4
        // puts 1, 4 in numbers, while two extracted curves carry 0 and 1.
        num->setFromDouble(p, 0, static_cast<double>(p));
    }
    return true;
}

}  // namespace zv::geo::deform
