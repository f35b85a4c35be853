#include "sops/groups/group_range.h"

#include <algorithm>
#include <cstdint>

#include "geo/groups/range_instance.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr MenuEntry kGroupTypeMenu[] = {
    {0, "points", "Points"}, {1, "prims", "Primitives"}, {2, "vertices", "Vertices"}};
constexpr MenuEntry kMergeMenu[] = {{0, "replace", "Replace Existing"},
                                    {1, "union", "Union with Existing"},
                                    {2, "intersect", "Intersect with Existing"},
                                    {3, "subtract", "Subtract from Existing"}};
constexpr MenuEntry kMethodMenu[] = {{0, "absolute", "Start/End"},
                                     {1, "relative", "Relative to Start/End"},
                                     {2, "length", "Start and Length"},
                                     {3, "partition", "Equal Partitions"}};
constexpr MenuEntry kCollisionMenu[] = {
    {0, "edges", "Edges"}, {1, "points", "Points"}, {2, "prims", "Primitives"}, {3, "vertices", "Vertices"}};

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

params::ParmHandle addInt(params::ParmsList& list, const char* name, const char* label, int value, double min,
                          double max) {
    const int defaults[] = {value};
    return params::addIntParm(list, name, label, defaults, 1).setRange(min, max, 0, 0);
}

params::ParmHandle join(params::ParmHandle h) {
    h.tmpl->joinNext = true;
    return h;
}

params::ParmHandle hiddenLabel(params::ParmHandle h) {
    h.tmpl->labelNone = true;
    return join(h);
}

void declareParms(params::ParmsList& list) {
    params::beginMultiparm(list, "numrange", "Number of Ranges", 1, 1);
    hiddenLabel(params::addToggleParm(list, "enable#", "Enable", 1));
    addString(list, "groupname#", "Group Name", "group#").disableWhen("{ enable# == 0 }");
    addString(list, "group#", "Base Group", "");
    addMenu(list, "grouptype#", "Group Type", kGroupTypeMenu, 1);
    addMenu(list, "mergeop#", "Merge Method", kMergeMenu, 0);
    addMenu(list, "method#", "Range Type", kMethodMenu, 1);
    addInt(list, "start#", "Start", 0, 0, 10).hideWhen("{ method# == partition }");
    addInt(list, "end#", "End", 0, 0, 10).hideWhen("{ method# != absolute method# != relative }");
    addInt(list, "length#", "Length", 1, 0, 10).hideWhen("{ method# != length }");
    addInt(list, "partition#", "Partition", 0, 0, 10).hideWhen("{ method# != partition }");
    addInt(list, "numpartition#", "Number of Partitions", 1, 1, 10).hideWhen("{ method# != partition }");
    params::addToggleParm(list, "invert#", "Invert Range", 0);
    params::addFolderParm(list, "folder0_#", "Range Filter", params::kFolderCollapsible);
    join(addInt(list, "selectamount#", "Select", 1, 0, 10));
    addInt(list, "selecttotal#", "of", 1, 1, 10);
    addInt(list, "selectoffset#", "Offset", 0, 0, 10);
    list.endFolder();
    params::addFolderParm(list, "folder1_#", "Connectivity", params::kFolderSimple);
    params::addToggleParm(list, "connectedgeo#", "Affect Disconnected Geometry Separately", 0);
    hiddenLabel(params::addToggleParm(list, "useattrib#", "useattrib#", 0));
    addString(list, "attrib#", "Connectivity Attribute", "").disableWhen("{ useattrib# == 0 }");
    const double tol[] = {0};
    params::addFloatParm(list, "tol#", "Connectivity Attribute Tolerance", tol, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ useattrib# == 0 }");
    hiddenLabel(params::addToggleParm(list, "usecolgroup#", "usecolgroup#", 0));
    addString(list, "colgroup#", "Collision Group", "").disableWhen("{ usecolgroup# == 0 }");
    addMenu(list, "colgrouptype#", "Collision Group Type", kCollisionMenu, 0)
        .disableWhen("{ usecolgroup# == 0 }");
    params::addToggleParm(list, "colallowonbnd#", "Keep Elements Along Collision Group Boundary", 1)
        .disableWhen("{ usecolgroup# == 0 }");
    params::addToggleParm(list, "usepartnum#", "Only Affect One Connected Region", 0);
    params::addToggleParm(list, "keeponlypartnum#", "Remove Other Regions", 1)
        .disableWhen("{ usepartnum# == 0 }");
    addInt(list, "partnum#", "Connected Region", 0, 0, 10).disableWhen("{ usepartnum# == 0 }");
    list.endFolder();
    list.endMultiparm();
}

// The parameters of one instance, by template name.
class InstanceParms {
public:
    InstanceParms(const params::ParmsList& list, int32_t instance) : list_(list), instance_(instance) {}

    // The parameter of the template name with every "#" replaced by the
    // instance number, or null.
    const params::Parm* find(const char* name) const {
        return list_.findParm(params::instanceName(name, instance_).c_str());
    }
    bool has(const char* name) const {
        const params::Parm* p = find(name);
        return p && params::isIntegerValued(p->type) && p->size > 0;
    }
    int32_t integer(const char* name, int32_t fallback) const {
        if (!has(name)) {
            return fallback;
        }
        return static_cast<int32_t>(
            std::clamp<int64_t>(params::ParmAccess(find(name)).evalInt(0), INT32_MIN, INT32_MAX));
    }
    bool toggle(const char* name, bool fallback) const {
        return has(name) ? integer(name, 0) != 0 : fallback;
    }
    double floatValue(const char* name) const {
        const params::Parm* p = find(name);
        return p && p->type == params::kTypeFloat && p->size > 0 ? static_cast<float>(p->evalNumeric(0))
                                                                 : 0.0;
    }
    TrackedString text(const char* name) const { return params::ParmAccess(find(name)).evalString(0); }

private:
    const params::ParmsList& list_;
    int32_t instance_;
};

gg::RangeInstance readInstance(const InstanceParms& p, const TrackedString& name) {
    gg::RangeInstance r;
    r.name = name;
    r.baseGroup = p.text("group#");
    const int32_t type = p.integer("grouptype#", 0);
    r.pieces.owner = type <= 0 ? geo::AttributeOwner::Point
                               : (type == 1 ? geo::AttributeOwner::Primitive : geo::AttributeOwner::Vertex);
    r.mode = static_cast<gg::GroupMergeMode>(std::clamp(p.integer("mergeop#", 0), 0, 3));
    gg::RangeSettings& s = r.range;
    s.method = std::clamp(p.integer("method#", 0), 0, 3);
    s.start = p.integer("start#", 0);
    s.end = p.integer("end#", 0);
    s.length = p.integer("length#", 0);
    s.partition = p.integer("partition#", 0);
    s.numPartitions = p.integer("numpartition#", 0);
    s.invert = p.toggle("invert#", false);
    s.amount = std::max(p.integer("selectamount#", 0), 0);
    const int32_t total = p.integer("selecttotal#", 1);
    s.total = total >= 2 ? total : 1;
    s.offset = p.integer("selectoffset#", 0);
    s.usePartNumber = p.toggle("usepartnum#", false);
    s.keepOthers = p.integer("keeponlypartnum#", 0) == 0;
    s.partNumber = p.integer("partnum#", 0);
    gg::PieceSettings& pieces = r.pieces;
    pieces.useAttrib = p.toggle("useattrib#", false);
    pieces.useCollision = p.toggle("usecolgroup#", false);
    r.connected = p.toggle("connectedgeo#", pieces.useAttrib) || pieces.useAttrib || pieces.useCollision;
    pieces.attrib = p.text("attrib#");
    pieces.tolerance = std::max(p.floatValue("tol#"), 0.0);
    pieces.collisionType = std::clamp(p.integer("colgrouptype#", 0), 0, 3);
    pieces.keepOnBoundary = p.toggle("colallowonbnd#", false);
    pieces.collisionGroup = p.text("colgroup#");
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
    const int32_t n = static_cast<int32_t>(
        std::clamp<int64_t>(params::ParmAccess(list, "numrange").evalInt(0), 0, INT32_MAX));
    for (int32_t i = 1; i <= n; ++i) {
        const InstanceParms p(list, i);
        if (!p.toggle("enable#", false)) {
            continue;
        }
        const TrackedString name = p.text("groupname#");
        if (name.empty()) {
            continue;
        }
        const gg::RangeInstance r = readInstance(p, gg::sanitizeGroupName(name));
        if (!scratch_) {
            scratch_ = makeTracked<Scratch>();
        }
        if (!patternScratch()) {
            patternScratch() = makeTracked<geo::PatternScratch>();
        }
        if (!gg::cookRangeInstance(writableOutput(), r, *scratch_, patternScratch().get(), errorText())) {
            failCook(errorText().c_str());
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makeGroupRange(const NodeArgs& args) {
    return makeSopNode<GroupRange>(args);
}

}  // namespace zv
