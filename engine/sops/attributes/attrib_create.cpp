/*
 * Adds or updates attributes on a copy of the input, one for each enabled and named instance of a
 * multiparm. All instances are first read into a list whose entries hold a skip mark, a stored
 * failure or a complete request. The cook then walks that list in order, lets applyCreateRequest()
 * provide the attribute and writes values to all elements or to the selected group. Later
 * instances therefore work on geometry that earlier ones have already changed, and a stored
 * failure is raised only when its turn comes.
 */
#include "sops/attributes/attrib_create.h"

#include <algorithm>

#include "core/valid_name.h"
#include "geo/attributes/create_attribute.h"
#include "nodes/group_selection.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/attributes/attrib_owner.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

// The '#' in the names below stands for the instance number, so "name#" is "name2" and "default#v"
// is "default2v" for the second instance.
constexpr const char* kNumAttr = "numattr";
constexpr const char* kEnable = "enable#";
constexpr const char* kName = "name#";
constexpr const char* kExisting = "existing#";
constexpr const char* kClass = "class#";
constexpr const char* kType = "type#";
constexpr const char* kSize = "size#";
constexpr const char* kDefault = "default#v";
constexpr const char* kWriteValues = "writevalues#";
constexpr const char* kValue = "value#v";
constexpr const char* kStringValue = "string#";

// This condition is true while the instance's toggle is off, which is why it is passed to
// disableWhen.
constexpr const char* kEnabled = "{ enable# == 0 }";

constexpr MenuEntry kExistingMenu[] = {
    {0, "error", "Generate error on mis-matched attribute"},
    {1, "warn", "Generate warning on mis-matched attribute"},
    {2, "replace", "Replace existing attribute"},
    {3, "better", "Use the better type, size and precision"},
};
// Only values 0 to 3 can be created; readInstance() turns 4 to 8 into a stored failure. Value 3
// has the token "index" but makes a string attribute.
constexpr MenuEntry kTypeMenu[] = {
    {0, "float", "Float"},
    {1, "int", "Integer"},
    {2, "vector", "Vector"},
    {3, "index", "String"},
    {4, "floatarray", "Float Array"},
    {5, "intarray", "Integer Array"},
    {6, "stringarray", "String Array"},
    {7, "dict", "Dictionary"},
    {8, "dictarray", "Dictionary Array"},
};

// These values must equal the first four numbers of kTypeMenu, and kString must stay the highest
// one, because readInstance() rejects everything above it.
enum ValueType : int64_t { kFloat = 0, kInt = 1, kVector = 2, kString = 3 };

// One instance as read at cook time; skipped instances have no request.
struct Instance {
    // Starts as true so that readInstance() can return an untouched Instance for one that is
    // switched off or has no name.
    bool skip = true;
    const char* failure = nullptr;  // a literal failure of this instance
    ga::CreateRequest request;
};

using CookParms = TrackedVector<Instance>;

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, "");
    params::beginMultiparm(list, kNumAttr, "Number of Attributes", 1, 1);
    params::ParmHandle enable = params::addToggleParm(list, kEnable, "Enable", 1);
    enable.tmpl->joinNext = true;
    enable.tmpl->labelNone = true;
    list.add(params::Template(params::kTypeString, 1, kName, "Name", TrackedString("attribute#")))
        .disableWhen(kEnabled);
    addMenu(list, kExisting, "Existing Name", kExistingMenu, 3).disableWhen(kEnabled);
    addMenu(list, kClass, "Class", sops::attributes::kClassMenu, 2).disableWhen(kEnabled);
    addMenu(list, kType, "Type", kTypeMenu, 0).disableWhen(kEnabled);
    const int one[] = {1};
    params::addIntParm(list, kSize, "Size", one, 1)
        .setRange(1, 4, 0, 0)
        .disableWhen(kEnabled)
        .hideWhen("{ type# == vector } { type# == index }");
    const double zeros[] = {0, 0, 0, 0};
    params::addFloatParm(list, kDefault, "Default", zeros, 4)
        .setRange(0, 10, 0, 0)
        .disableWhen(kEnabled)
        .hideWhen(
            "{ type# == index } { type# == floatarray } { type# == intarray } { type# == stringarray } "
            "{ type# == dict } { type# == dictarray }");
    params::addToggleParm(list, kWriteValues, "Write Values", 1)
        .disableWhen(kEnabled)
        .hideWhen(
            "{ type# == floatarray } { type# == intarray } { type# == stringarray } { type# == dict } "
            "{ type# == dictarray }");
    params::addFloatParm(list, kValue, "Value", zeros, 4)
        .setRange(0, 10, 0, 0)
        .disableWhen(kEnabled)
        .hideWhen("{ writevalues# == 0 } { type# != float type# != int type# != vector }");
    list.add(params::Template(params::kTypeString, 1, kStringValue, "String", TrackedString()))
        .disableWhen(kEnabled)
        .hideWhen("{ writevalues# == 0 } { type# != index }");
    params::addSeparatorParm(list, "numattr_spacerparm#");
    list.endMultiparm();
}

// Steps 1 to 9 and the reads of steps 12, 15 and 17 of one instance.
Instance readInstance(const params::ParmsList& list, int32_t i) {
    Instance in;
    auto parm = [&](const char* name) {
        return params::findInstanceParm(list, name, i);
    };
    const TrackedString& name = params::readText(parm(kName));
    if (!params::readToggle(parm(kEnable)) || name.empty()) {
        return in;
    }
    in.skip = false;
    // The failure is stored and not raised here, so that an error in an earlier instance is
    // reported first.
    if (!isValidName(name)) {
        in.failure = "Invalid attribute name.";
        return in;
    }
    ga::CreateRequest& r = in.request;
    r.name = name;
    // The bounds 0 and 3 match the range that ownerOfClass() may use as an index into its table.
    r.owner = sops::attributes::ownerOfClass(params::readMenu(parm(kClass), 0, 3));
    // Negative types count as 0, so -2 makes a float attribute, while 4 goes into the failure
    // branch.
    const int64_t type = std::max<int64_t>(params::readInt(parm(kType)), 0);
    if (type > kString) {
        in.failure = "Array and dictionary attributes are not supported yet.";
        return in;
    }
    r.policy = static_cast<int32_t>(params::readMenu(parm(kExisting), 0, 3));
    // The size is at least 1. The range of 1 to 4 given in declareParms does not cap it here.
    const int64_t size = std::max<int64_t>(params::readInt(parm(kSize)), 1);
    r.storage = type == kInt      ? geo::Storage::Int
                : type == kString ? geo::Storage::String
                                  : geo::Storage::Float;
    // The size parameter counts only for float and integer attributes: a vector with size 2 still
    // gets 3 components, and a string gets 1.
    r.tupleSize = type == kVector ? 3 : type == kString ? 1 : size;
    r.floatKind = type == kFloat || type == kVector;
    r.vector = type == kVector;
    // Both parameters are declared with four components, so four are read whatever the tuple size
    // is.
    for (int32_t k = 0; k < 4; ++k) {
        r.defaults[static_cast<size_t>(k)] = params::readSingle(parm(kDefault), k);
        r.values[static_cast<size_t>(k)] = params::readSingle(parm(kValue), k);
    }
    r.writeValues = params::readToggle(parm(kWriteValues));
    r.text = params::readText(parm(kStringValue));
    return in;
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    const int64_t count = params::readInt(list, kNumAttr);
    // Instances are numbered from 1, as in their parameter names. A count of 0 gives an empty
    // list, and the output is then the plain copy.
    for (int64_t i = 1; i <= count; ++i) {
        c.push_back(readInstance(list, static_cast<int32_t>(i)));
    }
    return c;
}

}  // namespace

AttribCreate::AttribCreate(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

void AttribCreate::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    geo::Detail& out = writableOutput();
    for (size_t i = 0; i < c.size(); ++i) {
        const Instance& in = c[i];
        if (in.skip) {
            continue;
        }
        if (in.failure) {
            failCook(in.failure);
        }
        const ga::CreateRequest& r = in.request;
        // The index passed here starts at 0, one below the instance number in the parameter names.
        // A null result means that the reason is in errorText().
        geo::Attribute* a = ga::applyCreateRequest(out, r, static_cast<int64_t>(i), errorText());
        if (!a) {
            failCook(errorText().c_str());
        }
        if (!ga::writesValues(*a, r)) {
            continue;
        }
        const int64_t count = out.attributes(r.owner).elementCount;
        // The detail class takes no group selection, so its values are written directly.
        if (r.owner == geo::AttributeOwner::Detail) {
            ga::writeValueRange(*a, r, 0, count);
            continue;
        }
        // The selection is built anew for each instance, because the class, and with it the
        // element count, can differ from one to the next.
        geo::ElementGroup selection(nullptr, {}, r.owner, count, false, true);
        bool all = true;
        if (!evalGroupSelection(*this, r.owner, selection, all, &errorText())) {
            failCook(errorText().c_str());
        }
        // When the group covers everything, the whole range is written and the selection is not
        // consulted.
        if (all) {
            ga::writeValueRange(*a, r, 0, count);
        } else {
            ga::writeSelectedValues(*a, r, selection, count);
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makeAttribCreate(const NodeArgs& args) {
    return makeSopNode<AttribCreate>(args);
}

}  // namespace zv
