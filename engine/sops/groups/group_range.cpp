/*
 * Creates groups from numeric ranges, one for each enabled and named instance of the "numrange"
 * multiparm. cook copies the input, then for each instance readInstance turns the numbered
 * parameters into a RangeInstance with bounded values, and cookRangeInstance applies it to the
 * output. The instances run in order on the same output and share one scratch object. A failing
 * instance ends the cook, so those after it do not run.
 */
#include "sops/groups/group_range.h"

#include <algorithm>
#include <cstdint>

#include "geo/groups/range_instance.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr MenuEntry kGroupTypeMenu[] = {
    {0, "points", "Points"}, {1, "prims", "Primitives"}, {2, "vertices", "Vertices"}};
constexpr MenuEntry kMethodMenu[] = {{0, "absolute", "Start/End"},
                                     {1, "relative", "Relative to Start/End"},
                                     {2, "length", "Start and Length"},
                                     {3, "partition", "Equal Partitions"}};
constexpr MenuEntry kCollisionMenu[] = {
    {0, "edges", "Edges"}, {1, "points", "Points"}, {2, "prims", "Primitives"}, {3, "vertices", "Vertices"}};

void declareParms(params::ParmsList& list) {
    params::beginMultiparm(list, "numrange", "Number of Ranges", 1, 1);
    params::addToggleParm(list, "enable#", "Enable", 1).hideLabel().joinNext();
    params::addStringParm(list, "groupname#", "Group Name", "group#").disableWhen("{ enable# == 0 }");
    params::addStringParm(list, "group#", "Base Group", "");
    addMenu(list, "grouptype#", "Group Type", kGroupTypeMenu, 1);
    addMenu(list, "mergeop#", "Merge Method", params::kGroupMerge, 0);
    addMenu(list, "method#", "Range Type", kMethodMenu, 1);
    params::addIntParm(list, "start#", "Start", 0).setRange(0, 10, 0, 0).hideWhen("{ method# == partition }");
    // Both tests in the braces have to hold, since any method differs from at least one of the
    // two. Length and partition differ from both, so they hide End.
    params::addIntParm(list, "end#", "End", 0)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ method# != absolute method# != relative }");
    params::addIntParm(list, "length#", "Length", 1).setRange(0, 10, 0, 0).hideWhen("{ method# != length }");
    params::addIntParm(list, "partition#", "Partition", 0)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ method# != partition }");
    params::addIntParm(list, "numpartition#", "Number of Partitions", 1)
        .setRange(1, 10, 0, 0)
        .hideWhen("{ method# != partition }");
    params::addToggleParm(list, "invert#", "Invert Range", 0);
    params::addFolderParm(list, "folder0_#", "Range Filter", params::kFolderCollapsible);
    params::addIntParm(list, "selectamount#", "Select", 1).setRange(0, 10, 0, 0).joinNext();
    params::addIntParm(list, "selecttotal#", "of", 1).setRange(1, 10, 0, 0);
    params::addIntParm(list, "selectoffset#", "Offset", 0).setRange(0, 10, 0, 0);
    list.endFolder();
    params::addFolderParm(list, "folder1_#", "Connectivity", params::kFolderSimple);
    params::addToggleParm(list, "connectedgeo#", "Affect Disconnected Geometry Separately", 0);
    params::addToggleParm(list, "useattrib#", "useattrib#", 0).hideLabel().joinNext();
    params::addStringParm(list, "attrib#", "Connectivity Attribute", "").disableWhen("{ useattrib# == 0 }");
    const double tol[] = {0};
    params::addFloatParm(list, "tol#", "Connectivity Attribute Tolerance", tol, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ useattrib# == 0 }");
    params::addToggleParm(list, "usecolgroup#", "usecolgroup#", 0).hideLabel().joinNext();
    params::addStringParm(list, "colgroup#", "Collision Group", "").disableWhen("{ usecolgroup# == 0 }");
    addMenu(list, "colgrouptype#", "Collision Group Type", kCollisionMenu, 0)
        .disableWhen("{ usecolgroup# == 0 }");
    params::addToggleParm(list, "colallowonbnd#", "Keep Elements Along Collision Group Boundary", 1)
        .disableWhen("{ usecolgroup# == 0 }");
    params::addToggleParm(list, "usepartnum#", "Only Affect One Connected Region", 0);
    params::addToggleParm(list, "keeponlypartnum#", "Remove Other Regions", 1)
        .disableWhen("{ usepartnum# == 0 }");
    params::addIntParm(list, "partnum#", "Connected Region", 0)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ usepartnum# == 0 }");
    list.endFolder();
    list.endMultiparm();
}

// The parameters of one instance, by template name.
struct InstanceParms {
    // Held by reference, so the list must outlive this object; cook makes a new one for each pass
    // of its loop.
    const params::ParmsList& list;
    int32_t instance;

    // Takes the template name with its # and finds the parameter of this instance, so p("start#")
    // with instance 2 looks up the second range's start.
    const params::Parm* operator()(const char* name) const {
        return params::findInstanceParm(list, name, instance);
    }
};

// Converts one instance into plain settings. Values are read whether or not the interface
// currently hides them, so the fields of all four range methods are filled and s.method tells
// which was chosen. The name comes from the caller, which has already sanitized it.
gg::RangeInstance readInstance(const InstanceParms& p, const TrackedString& name) {
    gg::RangeInstance r;
    r.name = name;
    r.baseGroup = params::readText(p("group#"));
    // Out-of-range types still map to a class: -1 gives points like 0, and 7 gives vertices like
    // 2.
    const int32_t type = params::readInt32(p("grouptype#"));
    r.pieces.owner = type <= 0 ? geo::AttributeOwner::Point
                               : (type == 1 ? geo::AttributeOwner::Primitive : geo::AttributeOwner::Vertex);
    // The clamp keeps the cast within the four menu entries, whose order must match
    // GroupMergeMode.
    r.mode = static_cast<gg::GroupMergeMode>(std::clamp(params::readInt32(p("mergeop#")), 0, 3));
    gg::RangeSettings& s = r.range;
    s.method = std::clamp(params::readInt32(p("method#")), 0, 3);
    s.start = params::readInt32(p("start#"));
    s.end = params::readInt32(p("end#"));
    s.length = params::readInt32(p("length#"));
    s.partition = params::readInt32(p("partition#"));
    s.numPartitions = params::readInt32(p("numpartition#"));
    s.invert = params::readToggle(p("invert#"));
    // A negative amount becomes 0. Together with total this describes the filter "amount of
    // total", for example 2 of 5.
    s.amount = std::max(params::readInt32(p("selectamount#")), 0);
    const int32_t total = params::readInt32(p("selecttotal#"));
    // Totals below 2 become 1, so the filter is not handed a zero or negative group size: 0 and -3
    // both give 1, while 5 stays 5.
    s.total = total >= 2 ? total : 1;
    s.offset = params::readInt32(p("selectoffset#"));
    s.usePartNumber = params::readToggle(p("usepartnum#"));
    // The toggle says to remove the other regions and the field says to keep them, so the value is
    // inverted: the default of 1 gives false.
    s.keepOthers = params::readInt32(p("keeponlypartnum#")) == 0;
    s.partNumber = params::readInt32(p("partnum#"));
    gg::PieceSettings& pieces = r.pieces;
    pieces.useAttrib = params::readToggle(p("useattrib#"));
    pieces.useCollision = params::readToggle(p("usecolgroup#"));
    // A connectivity attribute or a collision group has a meaning only between connected pieces,
    // so either one turns piecewise handling on even when connectedgeo# is off.
    r.connected = params::readToggle(p("connectedgeo#")) || pieces.useAttrib || pieces.useCollision;
    pieces.attrib = params::readText(p("attrib#"));
    // A negative tolerance is read as 0, so -0.1 acts like the default.
    pieces.tolerance = std::max(static_cast<double>(params::readSingle(p("tol#"))), 0.0);
    pieces.collisionType = std::clamp(params::readInt32(p("colgrouptype#")), 0, 3);
    pieces.keepOnBoundary = params::readToggle(p("colallowonbnd#"));
    pieces.collisionGroup = params::readText(p("colgroup#"));
    return r;
}

}  // namespace

GroupRange::GroupRange(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

GroupRange::~GroupRange() = default;

void GroupRange::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void GroupRange::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    // The lower bound of 0 makes the loop below do nothing for a negative count, and the upper one
    // keeps the cast within int32_t.
    const int32_t n = static_cast<int32_t>(params::readMenu(list, "numrange", 0, INT32_MAX));
    for (int32_t i = 1; i <= n; ++i) {
        const InstanceParms p{list, i};
        if (!params::readToggle(p("enable#"))) {
            continue;
        }
        const TrackedString name = params::readText(p("groupname#"));
        // An unnamed range is skipped without a message; the ranges after it still run.
        if (name.empty()) {
            continue;
        }
        // The name is sanitized here and the cook goes on with the result, so an unusual name does
        // not end it.
        gg::RangeInstance r = readInstance(p, gg::sanitizeGroupName(name));
        r.stop = cookStop(*this);
        // Made inside the loop, so a cook with no enabled, named range allocates nothing. Later
        // instances and later cooks reuse it until releaseCookBuffers.
        if (!scratch_) {
            scratch_ = makeTracked<Scratch>();
        }
        // Each call works on the output left by the ranges before it, so their groups are already
        // there when a later range fails.
        if (!gg::cookRangeInstance(writableOutput(), r, *scratch_, &usePatternScratch(), errorText())) {
            failCook(errorText().c_str());
        }
    }
    // The cook is counted once, after the last range, however many instances ran.
    countCook();
}

TrackedPtr<NodeBase> makeGroupRange(const NodeArgs& args) {
    return makeSopNode<GroupRange>(args);
}

}  // namespace zv
