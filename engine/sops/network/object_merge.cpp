/*
 * Merges the output of operators found by path into one detail. Cook reads the parms into a
 * CookParms, works out the transform into the target object, then resolves each enabled source
 * through NodeLookup. A match whose geometry needs no change is merged straight from its own
 * output; otherwise it is copied, cut to its group, moved, and given groups and paths first. One
 * mergeDetails call at the end joins them in the order found. Along the way references_ collects
 * the nodes read, while referencedSops answers from the parms alone, without a cook.
 */
#include "sops/network/object_merge.h"

#include <algorithm>
#include <charconv>

#include "core/math/mat4.h"
#include "geo/merge/merge_details.h"
#include "geo/merge/merge_piece.h"
#include "geo/transform/geo_transform.h"
#include "nodes/node_lookup.h"
#include "nodes/object_node.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

// The working storage of one cook.
struct ObjectMergeScratch {
    // The copies made of sources that a filter, transform, group or path
    // attribute changes.
    TrackedVector<TrackedPtr<geo::Detail>> pieces;
    // What is merged, in order: those copies and the other sources themselves.
    TrackedVector<const geo::Detail*> piecePointers;
    // Matches of the path being resolved; cleared and refilled for each enabled source.
    NodeLookup::FoundList found;
    geo::PieceScratch piece;
    XformScratch xform;
    geo::PatternScratch patterns;
};

namespace {

constexpr const char* kCount = "numobj";
// The # marks a name of a multiparm instance; readSources puts the number in with
// params::instanceName, counting from 1.
constexpr const char* kEnable = "enable#";
constexpr const char* kPath = "objpath#";
constexpr const char* kGroup = "group#";
constexpr const char* kExpand = "expand#";
constexpr const char* kXformType = "xformtype";
constexpr const char* kXformPath = "xformpath";
constexpr const char* kInvert = "invertxform";
constexpr const char* kPointGroups = "createptgroups";
constexpr const char* kPointPrefix = "ptgroupprefix";
constexpr const char* kPrimGroups = "createprimgroups";
constexpr const char* kPrimPrefix = "primgroupprefix";
constexpr const char* kVerbose = "verbosegroups";
constexpr const char* kSuffixFirst = "suffixfirstgroup";
constexpr const char* kPointPath = "createptstring";
constexpr const char* kPrimPath = "createprimstring";
constexpr const char* kPathAttribute = "pathattrib";
constexpr const char* kPack = "pack";

constexpr const char* kSelfMessage = "Cannot use oneself as the source of an object merge.";

constexpr MenuEntry kXformTypes[] = {
    {0, "none", "None"},
    {1, "local", "Into This Object"},
    {2, "object", "Into Specified Object"},
};
constexpr MenuEntry kDisplayAs[] = {
    {0, "full", "Full Geometry"}, {1, "points", "Point Cloud"}, {2, "box", "Bounding Box"},
    {3, "centroid", "Centroid"},  {4, "hidden", "Hidden"},
};

struct Source {
    bool enabled = false;
    TrackedString path;
    TrackedString group;
    bool expand = false;
};

struct CookParms {
    bool pack = false;
    TrackedVector<Source> sources;
    int xformType = 0;
    TrackedString xformPath;
    bool invert = false;
    bool pointGroups = false;
    bool primGroups = false;
    TrackedString pointPrefix;
    TrackedString primPrefix;
    bool verbose = false;
    bool suffixFirst = false;
    bool pointPath = false;
    bool primPath = false;
    TrackedString pathAttribute;
};

void addPathString(params::ParmsList& list, const char* name, const char* label, const char* filter) {
    params::Template path(params::kTypeString, 1, name, label, TrackedString());
    path.setTag("opfilter", filter);
    path.setTag("oprelative", ".");
    list.add(std::move(path));
}

void declareParms(params::ParmsList& list) {
    params::beginMultiparm(list, kCount, "Number of Objects", 1, 1);
    params::addToggleParm(list, kEnable, "Enable Merge #", 1);
    addPathString(list, kPath, "Object #", "!!SOP!!");
    params::addStringParm(list, kGroup, "Group #", "");
    params::addToggleParm(list, kExpand, "Expand Group #", 0);
    list.endMultiparm();
    params::addSeparatorParm(list, "_separator");
    // The default is 2, into a specified object, but the path below starts empty, and cook then
    // leaves the sources where they are.
    addMenu(list, kXformType, "Transform", kXformTypes, 2);
    addPathString(list, kXformPath, "Transform Object", "!!OBJ!!");
    params::addToggleParm(list, kInvert, "Invert Transform", 0);
    params::addToggleParm(list, kPointGroups, "Create Point Groups", 0);
    params::addStringParm(list, kPointPrefix, "Point Group Prefix", "_ptgrp_");
    params::addToggleParm(list, kPrimGroups, "Create Primitive Groups", 0);
    params::addStringParm(list, kPrimPrefix, "Primitive Group Prefix", "_primgrp_");
    params::addToggleParm(list, kVerbose, "Verbose Group Names", 0);
    params::addToggleParm(list, kSuffixFirst, "Add Suffix to First Group", 1);
    params::addToggleParm(list, kPointPath, "Create Per-Point Path", 0);
    params::addToggleParm(list, kPrimPath, "Create Per-Primitive Path", 0);
    params::addStringParm(list, kPathAttribute, "Path Attribute", "objname");
    params::addToggleParm(list, kPack, "Pack Geometry Before Merging", 0);
    addMenu(list, "pivot", "Pivot Location", params::kPivot, 1);
    addMenu(list, "viewportlod", "Display As", kDisplayAs, 0);
    params::addToggleParm(list, "addpath", "Add Path Attribute", 1);
}

// The instances of the multiparm; only the enabled ones are read further.
TrackedVector<Source> readSources(const params::ParmsList& list) {
    // The cap keeps the cast to int32_t below in range; with the 64-bit counter the loop still
    // ends at a count of INT32_MAX. A count of 0 or less gives an empty list.
    const int64_t count = std::min<int64_t>(params::readInt(list, kCount), INT32_MAX);
    TrackedVector<Source> sources;
    for (int64_t i = 1; i <= count; ++i) {
        const auto n = static_cast<int32_t>(i);
        Source s;
        s.enabled = params::readToggle(list, params::instanceName(kEnable, n).c_str());
        if (s.enabled) {
            s.path = params::readText(list, params::instanceName(kPath, n).c_str());
            s.group = params::readText(list, params::instanceName(kGroup, n).c_str());
            s.expand = params::readToggle(list, params::instanceName(kExpand, n).c_str());
        }
        sources.push_back(std::move(s));
    }
    return sources;
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.pack = params::readToggle(list, kPack);
    p.sources = readSources(list);
    p.xformType = static_cast<int>(params::readMenu(list, kXformType, 0, 2));
    p.xformPath = params::readText(list, kXformPath);
    p.invert = params::readToggle(list, kInvert);
    p.pointGroups = params::readToggle(list, kPointGroups);
    p.primGroups = params::readToggle(list, kPrimGroups);
    p.pointPrefix = params::readText(list, kPointPrefix);
    p.primPrefix = params::readText(list, kPrimPrefix);
    p.verbose = params::readToggle(list, kVerbose);
    p.suffixFirst = params::readToggle(list, kSuffixFirst);
    p.pointPath = params::readToggle(list, kPointPath);
    p.primPath = params::readToggle(list, kPrimPath);
    p.pathAttribute = params::readText(list, kPathAttribute);
    return p;
}

TrackedString invalidSop(std::string_view path) {
    TrackedString text("Invalid sop specified: \"");
    text.append(path).append("\".");
    return text;
}

// 24 characters hold the 20 digits of the largest 64-bit value. std::to_chars writes no
// terminating zero, so the string is built from both ends of the range.
TrackedString decimal(size_t k) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    return TrackedString(digits, end);
}

}  // namespace

ObjectMerge::ObjectMerge(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

// Defined here because destroying scratch_ needs the complete ObjectMergeScratch, which the header
// only declares.
ObjectMerge::~ObjectMerge() = default;

// Reads the parms and resolves the paths afresh, so it does not depend on an earlier cook. A node
// matched by two paths is listed twice; transform objects are left out, as cook records those
// itself.
void ObjectMerge::referencedSops(TrackedVector<NodeBase*>& out) const {
    NodeLookup* lookup = nodeLookup();
    if (!lookup) {
        return;
    }
    NodeLookup::FoundList found;
    for (const Source& source : readSources(parms())) {
        if (!source.enabled) {
            continue;
        }
        found.clear();
        lookup->findSops(this, source.path, found);
        for (const NodeLookup::Found& entry : found) {
            // An entry without a node stands for a path that matched nothing, which cook reports
            // as a warning.
            if (entry.node && entry.node != this) {
                out.push_back(entry.node);
            }
        }
    }
}

void ObjectMerge::cook() {
    countCook();
    // Cleared before anything can fail, so that references from the last cook are not taken for
    // those of this one.
    references_.clear();
    const CookParms p = readParms(parms());
    if (p.pack) {
        failCook("Pack Geometry Before Merging is not supported.");
    }
    // Asked for after the packing check, so that failure leaves the output alone; later failures
    // happen with the output already opened for writing.
    geo::Detail& out = writableOutput();
    NodeLookup* lookup = nodeLookup();
    if (!lookup) {
        out = geo::Detail(out.strings());
        return;
    }
    if (!scratch_) {
        scratch_ = makeTracked<ObjectMergeScratch>();
    }
    ObjectMergeScratch& s = *scratch_;
    // Frees the copies of the last cook from last to first; piecePointers points to them and is
    // emptied right after.
    while (!s.pieces.empty()) {
        s.pieces.pop_back();
    }
    s.piecePointers.clear();

    // The inverse of the world transform the sources are brought into.
    math::Mat4 into;
    // Tells whether sources are to be moved at all. Type 1 sets it even when no enclosing object
    // is found; type 2 needs a path, since an empty one leaves it off.
    bool active = p.xformType == 1;
    if (p.xformType == 1) {
        if (NodeBase* object = lookup->objectOf(this)) {
            into = math::inverted(objectWorldTransform(object));
            // Recorded so that a change of the object, which moves the result, counts as a change
            // of something this node reads.
            references_.push_back(object);
        }
    } else if (p.xformType == 2 && !p.xformPath.empty()) {
        NodeBase* object = lookup->findObject(this, p.xformPath);
        if (!object) {
            failCook(invalidSop(p.xformPath).c_str());
        }
        into = math::inverted(objectWorldTransform(object));
        references_.push_back(object);
        active = true;
    }
    XformTarget everything;
    everything.attribs.assign(1, '*');  // not = "*": GCC 12 warns falsely (-Wrestrict) under the sanitizers
    everything.preserveNormalLength = true;

    for (const Source& source : p.sources) {
        if (!source.enabled) {
            continue;
        }
        s.found.clear();
        lookup->findSops(this, source.path, s.found);
        for (const NodeLookup::Found& entry : s.found) {
            if (!entry.node) {
                errorText() = invalidSop(entry.path);
                addNodeMessage(*this, kMessageWarning, errorText());
                continue;
            }
            // A match whose cook is under way gets the same treatment as the node itself. Both are
            // skipped ahead of the line that records a source.
            if (entry.node == this || entry.cooking) {
                addNodeMessage(*this, kMessageWarning, kSelfMessage);
                continue;
            }
            // Recorded even when it turns out to have no geometry, so that the source gaining some
            // later still counts as a change.
            references_.push_back(entry.node);
            const auto* sop = dynamic_cast<const SopNode*>(entry.node);
            const geo::Detail* geometry = sop ? sop->outputGeo(0) : nullptr;
            if (!geometry) {
                continue;
            }
            math::Mat4 m;
            if (active) {
                math::Mat4 world;
                if (NodeBase* object = lookup->objectOf(entry.node)) {
                    world = objectWorldTransform(object);
                    references_.push_back(object);
                }
                // From the source object's space to world space, then into the target's. With
                // objects moved along x only, the source at 5 and the target at 2, points shift by
                // 3; inverting the whole product shifts them by -3.
                m = world * into;
                if (p.invert) {
                    m = math::inverted(m);
                }
            }
            // A source already in the target space counts as not moved, within a tolerance of
            // 1e-12, and so can skip the copy.
            const bool moved = active && !m.isIdentity(1e-12);
            // Position of this piece among those merged so far; disabled sources, refused matches
            // and sources without geometry take no number.
            const size_t k = s.piecePointers.size();
            if (source.group.empty() && !moved && !p.pointGroups && !p.primGroups && !p.pointPath &&
                !p.primPath) {
                // Merged as it is: a copy would hold the same data.
                s.piecePointers.push_back(geometry);
                continue;
            }
            TrackedPtr<geo::Detail> piece = makeTracked<geo::Detail>(out.strings());
            if (!geo::filterPiece(*piece, *geometry, source.group, source.expand, s.piece, s.patterns,
                                  errorText())) {
                failCook(errorText().c_str());
            }
            // Filtering comes first, so only the elements kept are transformed.
            if (moved && !transformDetail(*piece, m, everything, s.xform, errorText(), s.patterns)) {
                failCook(errorText().c_str());
            }
            // The path in verbose mode, otherwise the number of the piece: 0, 1, 2 with
            // suffixFirst on, and an empty suffix, 1, 2 with it off.
            const TrackedString suffix = p.verbose ? entry.path : (k > 0 || p.suffixFirst ? decimal(k) : "");
            if (p.pointGroups) {
                geo::addWholeGroup(*piece, geo::AttributeOwner::Point,
                                   geo::makeGroupName(p.pointPrefix, suffix));
            }
            if (p.primGroups) {
                geo::addWholeGroup(*piece, geo::AttributeOwner::Primitive,
                                   geo::makeGroupName(p.primPrefix, suffix));
            }
            if (p.pointPath) {
                geo::addPathAttribute(*piece, geo::AttributeOwner::Point, p.pathAttribute, entry.path);
            }
            if (p.primPath) {
                geo::addPathAttribute(*piece, geo::AttributeOwner::Primitive, p.pathAttribute, entry.path);
            }
            // The raw pointer is taken before the move empties piece. It stays good as pieces
            // grows, since only the owning pointers move, not the details.
            s.piecePointers.push_back(piece.get());
            s.pieces.push_back(std::move(piece));
        }
    }
    mergeDetails(out, s.piecePointers.data(), static_cast<int>(s.piecePointers.size()));
}

// references_ is kept, as it records what the last cook read; the next cook makes the scratch
// again.
void ObjectMerge::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

TrackedPtr<NodeBase> makeObjectMerge(const NodeArgs& args) {
    return makeSopNode<ObjectMerge>(args);
}

}  // namespace zv
