/*
 * Deletes attributes by name pattern from a copy of the first input, one owner class at a time.
 * For each enabled class the cook builds a single pattern, made of the reference geometry's
 * attribute names, if wanted, followed by the user's text, and hands it to deleteMatching() with
 * the negate flag. The kRows table ties each class to its parameters and drives both the
 * declaration and the reads.
 */
#include "sops/attributes/attrib_delete.h"

#include <array>

#include "geo/attributes/delete_attributes.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kUseReference = "usereference";
constexpr const char* kNegate = "negate";
constexpr const char* kInputLabels[] = {"Geometry to Remove Attributes from", "Reference Geometry"};

struct OwnerRow {
    geo::AttributeOwner owner;
    const char* toggle;
    const char* pattern;
    const char* label;
    const char* condition;
};

// The position of a row is also its index in the arrays of CookParms. Those arrays and the loops
// in readParms() and cook() are fixed at 4, so a new row means changing them as well.
constexpr OwnerRow kRows[] = {
    {geo::AttributeOwner::Point, "doptdel", "ptdel", "Point Attributes", "{ doptdel == 0 }"},
    {geo::AttributeOwner::Vertex, "dovtxdel", "vtxdel", "Vertex Attributes", "{ dovtxdel == 0 }"},
    {geo::AttributeOwner::Primitive, "doprimdel", "primdel", "Primitive Attributes", "{ doprimdel == 0 }"},
    {geo::AttributeOwner::Detail, "dodtldel", "dtldel", "Detail Attributes", "{ dodtldel == 0 }"},
};

struct CookParms {
    bool useReference = false;
    bool negate = false;
    std::array<bool, 4> enabled{};
    std::array<TrackedString, 4> patterns;
};

void declareParms(params::ParmsList& list) {
    params::addToggleParm(list, kUseReference, "Prepend with Attributes from Reference Geometry", 0);
    params::addToggleParm(list, kNegate, "Delete Non Selected", 0);
    for (const OwnerRow& row : kRows) {
        params::ParmHandle toggle = params::addToggleParm(list, row.toggle, row.label, 1);
        toggle.tmpl->joinNext = true;
        toggle.tmpl->labelNone = true;
        list.add(params::Template(params::kTypeString, 1, row.pattern, row.label, TrackedString()))
            .disableWhen(row.condition);
    }
    params::addToggleParm(list, "updatevar", "Update Local Variables", 1);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.useReference = params::readToggle(list, kUseReference);
    c.negate = params::readToggle(list, kNegate);
    for (size_t i = 0; i < 4; ++i) {
        c.enabled[i] = params::readToggle(list, kRows[i].toggle);
        c.patterns[i] = params::readText(list, kRows[i].pattern);
    }
    return c;
}

}  // namespace

AttribDelete::AttribDelete(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

void AttribDelete::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    geo::Detail& out = writableOutput();
    // Without a string table there are no names to match a pattern against, so the copy goes out
    // unchanged.
    if (!out.strings()) {
        return;
    }
    const CookParms c = readParms(parms());
    // The reference stays null when the toggle is off or the second input gives no geometry; the
    // user's pattern then stands alone.
    const geo::Detail* reference = c.useReference ? inputGeo(1) : nullptr;
    for (size_t i = 0; i < 4; ++i) {
        if (!c.enabled[i]) {
            continue;
        }
        const geo::AttributeOwner owner = kRows[i].owner;
        TrackedString pattern;
        if (reference) {
            geo::attributes::appendAttributeNames(reference->attributes(owner), pattern);
        }
        // No separator is added here, so the names appended before must leave the text ready for
        // another term.
        pattern += c.patterns[i];
        // The last argument is true only for points, the class whose "P" has to stay.
        geo::attributes::deleteMatching(out.attributes(owner), pattern, c.negate,
                                        owner == geo::AttributeOwner::Point);
    }
}

TrackedPtr<NodeBase> makeAttribDelete(const NodeArgs& args) {
    return makeSopNode<AttribDelete>(args);
}

}  // namespace zv
