/*
 * Moves attribute values from one element class to another, such as from points to primitives, and
 * combines them by a chosen method. The cook collects the names that match a pattern, builds the
 * relations between the two classes once, and then for each name fills a separate target attribute
 * and hands it to finishPromoted() to be put into the output. The relations and piece entries live
 * in a scratch object that later cooks reuse. Requests with nothing to do end early with the plain
 * copy of the input.
 */
#include "sops/attributes/attrib_promote.h"

#include <algorithm>
#include <string>

#include "core/name_pattern.h"
#include "core/valid_name.h"
#include "geo/attributes/promote_attribute.h"
#include "geo/attributes/promote_relations.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/attributes/attrib_owner.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kInName = "inname";
constexpr const char* kInClass = "inclass";
constexpr const char* kOutClass = "outclass";
constexpr const char* kUsePiece = "usepieceattrib";
constexpr const char* kPieceAttrib = "pieceattrib";
constexpr const char* kMethod = "method";
constexpr const char* kUseOutName = "useoutname";
constexpr const char* kOutName = "outname";
constexpr const char* kDeleteIn = "deletein";
constexpr const char* kTemporaryName = "__gu_attribpromote_tmpattribute__";

constexpr MenuEntry kMethodMenu[] = {
    {0, "max", "Maximum"},
    {1, "min", "Minimum"},
    {2, "mean", "Average"},
    {3, "mode", "Mode"},
    {4, "median", "Median"},
    {5, "sum", "Sum"},
    {6, "sumsquare", "Sum of Squares"},
    {7, "rms", "Root Mean Square"},
    {8, "first", "First Match"},
    {9, "last", "Last Match"},
    {10, "array", "Array of All"},
};

constexpr int64_t kMaxElements = 2147483647;

struct CookParms {
    int64_t inClass = 0;
    int64_t outClass = 0;
    int32_t method = 0;
    bool usePieces = false;
    TrackedString inName;
    TrackedString pieceAttrib;
    bool useOutName = false;
    TrackedString outName;
    bool deleteIn = false;
};

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kInName, "Original Name", TrackedString()));
    addMenu(list, kInClass, "Original Class", sops::attributes::kClassMenu, 2);
    addMenu(list, kOutClass, "New Class", sops::attributes::kClassMenu, 2);
    params::ParmHandle usePiece = params::addToggleParm(list, kUsePiece, "Use Piece Attribute", 0);
    usePiece.tmpl->joinNext = true;
    usePiece.tmpl->labelNone = true;
    // Each pair of braces is an alternative, so detail on either side disables the toggle. This
    // mirrors the test for r.pieces in cook().
    usePiece.disableWhen("{ outclass == detail } { inclass == detail }");
    list.add(params::Template(params::kTypeString, 1, kPieceAttrib, "Piece Attribute", TrackedString("name")))
        .disableWhen("{ usepieceattrib == 0 } { outclass == detail } { inclass == detail }");
    addMenu(list, kMethod, "Promotion Method", kMethodMenu, 2);
    params::addToggleParm(list, kUseOutName, "Change New Name", 0);
    list.add(params::Template(params::kTypeString, 1, kOutName, "New Name", TrackedString()))
        .disableWhen("{ useoutname == 0 }");
    params::addToggleParm(list, kDeleteIn, "Delete Original", 1)
        .disableWhen(
            "{ useoutname == 0 inclass == point outclass == vertex } { useoutname == 0 inclass == vertex "
            "outclass == point }");
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    // Both classes are limited to 0 to 3 because ownerOfClass() uses them as an index, and the
    // method is limited to the entries of kMethodMenu.
    c.inClass = params::readMenu(list, kInClass, 0, 3);
    c.outClass = params::readMenu(list, kOutClass, 0, 3);
    c.method = static_cast<int32_t>(params::readMenu(list, kMethod, 0, 10));
    c.usePieces = params::readToggle(list, kUsePiece);
    c.inName = params::readText(list, kInName);
    c.pieceAttrib = params::readText(list, kPieceAttrib);
    c.useOutName = params::readToggle(list, kUseOutName);
    c.outName = params::readText(list, kOutName);
    c.deleteIn = params::readToggle(list, kDeleteIn);
    return c;
}

// The names of the source owner's attributes that the pattern selects.
TrackedVector<TrackedString> sourceNames(const geo::AttributeSet& set, const TrackedString& pattern) {
    // Names are copied out instead of keeping attribute pointers, because the attribute set can
    // change while cook() promotes them one by one.
    TrackedVector<TrackedString> names;
    std::string name;
    for (const auto& a : set.live) {
        if (set.strings && set.strings->get(a->nameId, name) &&
            geo::matchAttribPattern(pattern, name, false)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace

AttribPromote::AttribPromote(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

AttribPromote::~AttribPromote() = default;

void AttribPromote::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void AttribPromote::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    geo::Detail& out = writableOutput();
    ga::PromoteRequest r;
    // Class 0 is detail, where pieces play no part, so the toggle is ignored if either side is
    // detail.
    r.pieces = c.usePieces && c.inClass != 0 && c.outClass != 0;
    // Promoting a class to itself does something only with pieces: point to point is a no-op
    // without them but goes on with them.
    if (c.inClass == c.outClass && !r.pieces) {
        countCook();
        return;
    }
    r.from = sops::attributes::ownerOfClass(c.inClass);
    r.to = sops::attributes::ownerOfClass(c.outClass);
    r.method = c.method;
    r.deleteSource = c.deleteIn;
    r.stop = cookStop(*this);
    TrackedVector<TrackedString> names = sourceNames(out.attributes(r.from), c.inName);
    if (names.empty()) {
        countCook();
        return;
    }
    TrackedString newName;
    if (c.useOutName) {
        if (c.outName.empty()) {
            countCook();
            return;
        }
        // An invalid new name does not fail the cook; the fixed temporary name takes its place.
        newName = isValidName(c.outName) ? c.outName : TrackedString(kTemporaryName);
        // One new name can serve only one attribute, so just the first match in set order is kept.
        // The list is not empty here, thanks to the check above.
        names.resize(1);
    }
    // This test comes after the early exits, so the array method fails only when there is
    // something to promote.
    if (c.method == ga::kPromoteArray) {
        failCook("Array of All is not supported: array attributes are not available.");
    }
    const geo::Attribute* piece = nullptr;
    if (r.pieces) {
        // The piece attribute is looked up on the target class, not on the source class. If it is
        // missing, the copy goes out unchanged without an error, whereas a float or double one
        // fails.
        piece = out.findAttribute(r.to, c.pieceAttrib);
        if (!piece) {
            countCook();
            return;
        }
        if (piece->storage == geo::Storage::Float || piece->storage == geo::Storage::Double) {
            failCook("Invalid piece attribute type.");
        }
    }
    if (!scratch_) {
        scratch_ = makeTracked<ga::PromoteScratch>();
    }
    if (std::max({out.pointCount(), out.vertexCount(), out.primitiveCount()}) > kMaxElements) {
        failCook("Too many elements.");
    }
    // The relations depend on the two classes and not on an attribute, so one build serves all the
    // names in the loop.
    ga::buildRelations(out, r.from, r.to, *scratch_);
    if (piece) {
        ga::buildPieceEntries(*piece, out.attributes(r.to).elementCount, *scratch_);
    }
    for (const TrackedString& name : names) {
        // Looked up afresh for each name, since finishing an earlier one may have changed the set;
        // a name that is gone is skipped.
        const geo::Attribute* source = out.findAttribute(r.from, name);
        if (!source) {
            continue;
        }
        const TrackedString& outName = c.useOutName ? newName : name;
        TrackedVector<double> defaults;
        if (source->storage != geo::Storage::String) {
            // The visit widens the defaults to double whatever numeric type the attribute stores.
            // String attributes skip it, and the empty list then becomes a null pointer below.
            std::visit(
                [&](const auto& store) {
                    for (const auto v : store.defaults()) {
                        defaults.push_back(static_cast<double>(v));
                    }
                },
                source->values);
        }
        // The target copies the source's storage, tuple size and type info but takes its element
        // count from the target class. It stays outside the output while it is filled, so the
        // source pointer remains valid.
        geo::Attribute target(out.strings(), outName, source->storage, source->tupleSize, source->typeInfo,
                              out.attributes(r.to).elementCount,
                              defaults.empty() ? nullptr : defaults.data());
        if (source->storage == geo::Storage::String && target.strings) {
            for (const int32_t id : source->stringIds) {
                // The insert succeeds only for an id that the target does not hold yet, so each
                // distinct string gets one added reference. If id 5 is already there, the count
                // for 5 is left alone.
                if (target.stringIds.insert(id).second) {
                    target.strings->addRef(id);
                }
            }
        }
        ga::fillPromoted(out, *source, target, r, *scratch_);
        // This call may change the output's attributes, so source must not be used after it.
        ga::finishPromoted(out, name, outName, target, r);
    }
    countCook();
}

TrackedPtr<NodeBase> makeAttribPromote(const NodeArgs& args) {
    return makeSopNode<AttribPromote>(args);
}

}  // namespace zv
