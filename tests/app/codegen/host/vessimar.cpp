/*
 * Rebuilds a network in a Zorvan session by turning the calls of generated scene functions into
 * calls of the C API. Vessimar creates nodes and hands out light handles, whose chained calls then
 * set parameters, animation, connections and geometry through the same builder. A call that does
 * not succeed raises the builder's failure count and the chain goes on, so the count has to be
 * read at the end. Geometry depends on order: mesh or curves records the part, attributes and
 * groups take their element counts from that record, and commit follows them.
 */
#include <cstring>
#include <string>
#include <vector>

#include "demo_scenes.h"

namespace {

// Fetches a string in two steps, its length first and then its characters. A failure gives an
// empty text, so comparing it with a real name simply finds no match.
std::string text(uint32_t session, int32_t handle) {
    int32_t length = 0;
    if (zvGetStringBufLength(session, handle, &length) != ZV_RESULT_SUCCESS || length <= 0) {
        return {};
    }
    std::string out(std::size_t(length), '\0');
    zvGetString(session, handle, out.data(), length);
    // Cuts the text at its terminating zero. Left in, the zero would count as a character and a
    // comparison with the plain name would fail.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Reads the parameters as they are now. An error or a node without parameters gives an empty list,
// which findParm turns into its not-found answer.
std::vector<ZV_ParmInfo> parameters(uint32_t session, ZV_NodeId node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS || info.parmCount <= 0) {
        return {};
    }
    std::vector<ZV_ParmInfo> parms(std::size_t(info.parmCount));
    zvGetParameters(session, node, parms.data(), 0, info.parmCount);
    return parms;
}

// The first parameter of that name; its index is -1 when there is none.
ZV_ParmInfo findParm(uint32_t session, ZV_NodeId node, const char* name) {
    // The list is read again on each lookup, so a spare parameter added earlier in the same chain
    // is found.
    for (const ZV_ParmInfo& parm : parameters(session, node)) {
        if (text(session, parm.nameHandle) == name) {
            return parm;
        }
    }
    // The other fields are zero, and 0 would pass for a valid value index. Callers that use those
    // fields must therefore look at the id first.
    ZV_ParmInfo none{};
    none.id = -1;
    return none;
}

// Gives 0 or 1, so that results can simply be added to the failure count.
int count(ZV_Result result) {
    return result == ZV_RESULT_SUCCESS ? 0 : 1;
}

// The number of elements an attribute has on the part. An owner other than vertex, point or
// primitive, such as detail, has one.
int elementCount(int owner, const ZV_PartInfo& part) {
    switch (owner) {
        case ZV_ATTROWNER_VERTEX:
            return part.vertexCount;
        case ZV_ATTROWNER_POINT:
            return part.pointCount;
        case ZV_ATTROWNER_PRIM:
            return part.faceCount;
        default:
            return 1;
    }
}

// The part set on each node last, for the element counts of attributes and groups.
std::vector<std::pair<ZV_NodeId, ZV_PartInfo>>& pendingParts() {
    // Shared by all builders of the process and keyed by node id. A node's entry is replaced when
    // mesh or curves runs on it again.
    static std::vector<std::pair<ZV_NodeId, ZV_PartInfo>> parts;
    return parts;
}

// A node without a recorded part gives an empty one, so its point, vertex and primitive counts are
// 0.
ZV_PartInfo pendingPart(ZV_NodeId node) {
    for (const auto& [id, part] : pendingParts()) {
        if (id == node) {
            return part;
        }
    }
    return {};
}

// Replaces a known entry in place, so a node has at most one and the first match in pendingPart is
// the current part.
void setPendingPart(ZV_NodeId node, const ZV_PartInfo& part) {
    for (auto& [id, known] : pendingParts()) {
        if (id == node) {
            known = part;
            return;
        }
    }
    pendingParts().emplace_back(node, part);
}

}  // namespace

// Begins with the library's defaults and turns automatic slopes off, so that slopes given later
// stand as written. The incoming value starts equal to the outgoing one, which means no jump at
// the key.
Key::Key(double time, double value) : record(zvKeyframeEx_Create()) {
    record.autoSlope = 0;
    record.time = time;
    record.value = value;
    record.inValue = value;
}

Key& Key::slope(double value) {
    record.slope = value;
    return *this;
}
Key& Key::accel(double value) {
    record.accel = value;
    return *this;
}
// Clears the tie as well, so the two sides may differ: a key of value 2 with inValue(5) arrives at
// 5 and leaves from 2.
Key& Key::inValue(double value) {
    record.inValue = value;
    record.tieValue = 0;
    return *this;
}
// The slope on the incoming side needs its own tie cleared, in the same way as the value.
Key& Key::inSlope(double value) {
    record.inSlope = value;
    record.tieSlope = 0;
    return *this;
}
Key& Key::inAccel(double value) {
    record.inAccel = value;
    record.tieAccel = 0;
    return *this;
}
// Turns back on what the constructor switched off.
Key& Key::autoSlope() {
    record.autoSlope = 1;
    return *this;
}
Key& Key::fn(ZV_KeyframeFunction function, double parameter) {
    record.function = function;
    record.functionParameter = parameter;
    return *this;
}

// The record starts out as zeros, so whatever no setter touches reaches zvAddSpareParm as zero or
// null.
SpareParm::SpareParm(ZV_ParmType type, const char* name, const char* label) : record{} {
    record.type = type;
    record.name = name;
    record.label = label;
}
SpareParm& SpareParm::size(int components) {
    record.size = components;
    return *this;
}
// The record holds four defaults and further values are ignored. Two values for a parameter of
// size 3 leave the third at 0.
SpareParm& SpareParm::defaults(std::initializer_list<double> values) {
    int i = 0;
    for (double value : values) {
        if (i < 4) {
            record.defaults[i++] = value;
        }
    }
    return *this;
}
SpareParm& SpareParm::stringDefaults(std::initializer_list<const char*> values) {
    // The record has four separate string fields and no array; pointers to them let the loop fill
    // them by index.
    const char** slots[4] = {&record.stringDefault0, &record.stringDefault1, &record.stringDefault2,
                             &record.stringDefault3};
    int i = 0;
    for (const char* value : values) {
        if (i < 4) {
            *slots[i++] = value;
        }
    }
    return *this;
}
// The flag marks the range as given, which minimum and maximum alone could not show, since both
// are zero without one.
SpareParm& SpareParm::range(double min, double max, bool minStrict, bool maxStrict) {
    record.hasRange = 1;
    record.min = min;
    record.max = max;
    record.minIsStrict = minStrict;
    record.maxIsStrict = maxStrict;
    return *this;
}
// Copies the pointers into the object's own arrays, because the list itself ends with the calling
// expression. The record is not pointed at the arrays yet: a copy of this object would then still
// refer to the arrays of the one it came from. addSpareParm does it at the last moment.
SpareParm& SpareParm::menu(std::initializer_list<std::pair<const char*, const char*>> items) {
    int i = 0;
    for (const auto& [token, label] : items) {
        if (i < 64) {
            menuTokens[i] = token;
            menuLabels[i] = label;
            ++i;
        }
    }
    // Counts the items that were stored, at most 64, and not the items that were passed.
    record.menuItemCount = i;
    return *this;
}
SpareParm& SpareParm::folder(ZV_PrmScriptType type) {
    record.folderType = type;
    return *this;
}
SpareParm& SpareParm::parent(const char* folderName) {
    parentName = folderName;
    return *this;
}
SpareParm& SpareParm::joinNext() {
    record.joinNext = 1;
    return *this;
}
SpareParm& SpareParm::labelNone() {
    record.labelNone = 1;
    return *this;
}
SpareParm& SpareParm::disableWhen(const char* condition) {
    record.disableWhen = condition;
    return *this;
}
SpareParm& SpareParm::hideWhen(const char* condition) {
    record.hideWhen = condition;
    return *this;
}

void Vessimar::timeline(double start, double end, double fps) {
    // The order in the braces is fps, start, end and differs from the order of the parameters.
    const ZV_TimelineOptions options{fps, start, end};
    failures += count(zvSetTimelineOptions(session_, &options));
}

void Vessimar::time(double seconds) {
    failures += count(zvSetTime(session_, seconds));
}

// Passes 0 where sop passes the id of its network. The id starts at -1, so the handle holds a
// defined value even when no node was made.
Node Vessimar::object(const char* name, const char* type) {
    ZV_NodeId id = -1;
    failures += count(zvCreateNode(session_, 0, type, name, 0, &id));
    return Node(this, id);
}

Node Vessimar::sop(const Node& network, const char* type, const char* name) {
    ZV_NodeId id = -1;
    failures += count(zvCreateNode(session_, network.id(), type, name, 0, &id));
    return Node(this, id);
}

// Creates the node under the network and then compares the name it really got with the wanted one.
Node Vessimar::inputNode(const Node& network, const char* name) {
    // The engine names an input node "input_" and the name it is given; the node keeps the name it had.
    ZV_NodeId id = -1;
    failures += count(zvCreateInputNode(session_, network.id(), &id, name));
    ZV_NodeInfo info{};
    // Renames only when the names differ, so a name that already fits costs no further call and
    // cannot fail.
    if (zvGetNodeInfo(session_, id, &info) == ZV_RESULT_SUCCESS && text(session_, info.nameHandle) != name) {
        failures += count(zvRenameNode(session_, id, name));
    }
    return Node(this, id);
}

// Finds the input by its name and not by its place in the list: input 1 is the child named "1".
// The order in which the children are returned therefore does not matter.
Node Vessimar::subnetInput(const Node& subnet, int input) {
    int32_t children = 0;
    // Composing the list comes first, because it gives the count that sizes the array for the
    // second call.
    zvComposeChildNodeList(session_, subnet.id(), 0, ZV_NODEFLAGS_SUBNET_INPUT, 0, &children);
    std::vector<ZV_NodeId> ids(std::size_t(children > 0 ? children : 0));
    zvGetComposedChildNodeList(session_, subnet.id(), ids.data(), children);
    const std::string wanted = std::to_string(input);
    for (ZV_NodeId id : ids) {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(session_, id, &info) == ZV_RESULT_SUCCESS &&
            text(session_, info.nameHandle) == wanted) {
            return Node(this, id);
        }
    }
    // Without a match the failure is counted here, and the handle with id -1 lets the calling
    // chain go on.
    ++failures;
    return Node(this, -1);
}

Node& Node::display(bool on) {
    builder_->failures += count(zvSetNodeDisplay(builder_->session(), id_, on ? 1 : 0));
    return *this;
}

// Sets one number. The parameter gives the start of its values and the component is added to it:
// with a start of 10, component 2 is written at index 12.
Node& Node::setComponent(const char* parm, int component, double value) {
    const uint32_t s = builder_->session();
    const ZV_ParmInfo info = findParm(s, id_, parm);
    // The component has to be below the size, or the write would land on the values of the next
    // parameter. The id is tested first because the other fields of a missing parameter mean
    // nothing.
    if (info.id < 0 || component >= info.size) {
        ++builder_->failures;
        return *this;
    }
    if (info.floatValueStart >= 0) {
        const float v = float(value);
        builder_->failures += count(zvSetParmFloatValues(s, id_, &v, info.floatValueStart + component, 1));
    } else if (info.intValueStart >= 0) {
        // The conversion drops the fraction, so 2.7 is stored as 2.
        const int32_t v = int32_t(value);
        builder_->failures += count(zvSetParmIntValues(s, id_, &v, info.intValueStart + component, 1));
    } else {
        // A parameter with neither float nor integer values, such as a string, cannot take a
        // number.
        ++builder_->failures;
    }
    return *this;
}

Node& Node::set(const char* parm, double x) {
    return setComponent(parm, 0, x);
}
Node& Node::set(const char* parm, double x, double y) {
    return setComponent(parm, 0, x).setComponent(parm, 1, y);
}
// Builds on the form with two values and adds component 2. Components are set one by one, so a
// missing parameter counts three failures here.
Node& Node::set(const char* parm, double x, double y, double z) {
    return set(parm, x, y).setComponent(parm, 2, z);
}
Node& Node::set(const char* parm, double x, double y, double z, double w) {
    return set(parm, x, y, z).setComponent(parm, 3, w);
}

// Strings are addressed by parameter id and component, unlike numbers, which go by their place in
// the node's value array.
Node& Node::setString(const char* parm, int component, const char* value) {
    const uint32_t s = builder_->session();
    const ZV_ParmInfo info = findParm(s, id_, parm);
    if (info.id < 0) {
        ++builder_->failures;
        return *this;
    }
    builder_->failures += count(zvSetParmStringValue(s, id_, value, info.id, component));
    return *this;
}

// Chooses between plain text and a menu. Text goes to setString when the parameter stores strings
// or has no choices; otherwise the menu stores a number, and the text has to be turned into the
// index of its item.
Node& Node::set(const char* parm, const std::string& value) {
    const uint32_t s = builder_->session();
    const ZV_ParmInfo info = findParm(s, id_, parm);
    // A missing parameter takes this way too, because setString counts the failure.
    if (info.id < 0 || info.stringValueStart >= 0 || !info.hasChoices) {
        return setString(parm, 0, value.c_str());
    }
    // A menu takes the token of an item.
    std::vector<ZV_ParmChoiceInfo> choices(std::size_t(info.choiceCount));
    zvGetParmChoiceLists(s, id_, choices.data(), info.choiceStart, info.choiceCount);
    for (int32_t i = 0; i < info.choiceCount; ++i) {
        if (text(s, choices[std::size_t(i)].tokenHandle) == value) {
            // The index of the item is the stored value: in a menu with the tokens a and b, the
            // text b sets 1.
            return setComponent(parm, 0, i);
        }
    }
    ++builder_->failures;
    return *this;
}

Node& Node::input(int input, const Node& source, int output) {
    builder_->failures += count(zvConnectNodeInput(builder_->session(), id_, input, source.id(), output));
    return *this;
}

Node& Node::keys(const char* parm, std::initializer_list<Key> keys) {
    // The parameter hides the method of the same name, so the call needs this->.
    return this->keys(parm, 0, keys);
}

// Replaces the wrappers by a plain array of their records, which is what the C call takes together
// with a count. A name that is not found passes id -1 on, and the result of the call is counted.
Node& Node::keys(const char* parm, int component, std::initializer_list<Key> keys) {
    const uint32_t s = builder_->session();
    const ZV_ParmInfo info = findParm(s, id_, parm);
    std::vector<ZV_KeyframeEx> records;
    for (const Key& key : keys) {
        records.push_back(key.record);
    }
    builder_->failures +=
        count(zvSetAnimCurveEx(s, id_, info.id, component, records.data(), int32_t(records.size())));
    return *this;
}

Node& Node::expr(const char* parm, int component, const char* expression) {
    const uint32_t s = builder_->session();
    const ZV_ParmInfo info = findParm(s, id_, parm);
    builder_->failures += count(zvSetParmExpression(s, id_, expression, info.id, component));
    return *this;
}

Node& Node::expr(const char* parm, const char* expression) {
    return expr(parm, 0, expression);
}

// Sets one expression per component. A null entry leaves its component alone: with an expression,
// null and another expression, components 0 and 2 are set.
Node& Node::expr(const char* parm, std::initializer_list<const char*> expressions) {
    int component = 0;
    for (const char* expression : expressions) {
        if (expression) {
            expr(parm, component, expression);
        }
        // Counts null entries as well, which keeps the later expressions on their own components.
        ++component;
    }
    return *this;
}

// A short form for one float with a default and a range; the temporary lives until addSpareParm
// has returned.
Node& Node::addFloatParm(const char* name, const char* label, double value, double min, double max) {
    return addSpareParm(SpareParm(ZV_PARMTYPE_FLOAT, name, label).defaults({value}).range(min, max));
}

Node& Node::addSpareParm(const SpareParm& spare) {
    const uint32_t s = builder_->session();
    // Works on a copy because the menu pointers are set here, to the arrays of the spare that was
    // passed in. That object outlives the call, so the pointers stay valid for as long as they are
    // used.
    ZV_SpareParmTemplate record = spare.record;
    record.menuItems = spare.menuTokens;
    record.menuLabels = spare.menuLabels;
    // A folder name that is not found gives -1, the same as no folder, so folders have to be added
    // before the parameters they hold.
    const int32_t parent = spare.parentName ? findParm(s, id_, spare.parentName).id : -1;
    int32_t index = -1;
    builder_->failures += count(zvAddSpareParm(s, id_, &record, parent, &index));
    return *this;
}

// Sends the counts first and the lists after them. One triangle has points 3, faceCounts {3} and
// vertices {0, 1, 2}, which makes 1 face, 3 vertices and 3 points.
Node& Node::mesh(int points, std::initializer_list<int> faceCounts, std::initializer_list<int> vertices) {
    const uint32_t s = builder_->session();
    ZV_PartInfo part{};
    part.type = ZV_PARTTYPE_MESH;
    part.faceCount = int32_t(faceCounts.size());
    part.vertexCount = int32_t(vertices.size());
    part.pointCount = points;
    // Recorded before the API call, so later attributes and groups get their counts from these
    // numbers whether or not the call succeeds.
    setPendingPart(id_, part);
    builder_->failures += count(zvSetPartInfo(s, id_, 0, &part));
    const std::vector<int32_t> counts(faceCounts), list(vertices);
    // A part made of points alone has no faces and no vertices, and the calls for empty lists are
    // left out.
    if (!counts.empty()) {
        builder_->failures += count(zvSetFaceCounts(s, id_, 0, counts.data(), 0, int32_t(counts.size())));
    }
    if (!list.empty()) {
        builder_->failures += count(zvSetVertexList(s, id_, 0, list.data(), 0, int32_t(list.size())));
    }
    return *this;
}

// Describes the part as a mesh would be, with one face per curve, and then adds the data that only
// curves have. Primitive attributes and groups on this node therefore count curves.
Node& Node::curves(ZV_CurveType type, int points, std::initializer_list<int> curveCounts,
                   std::initializer_list<int> vertices, std::initializer_list<int> orders, bool closed,
                   std::initializer_list<double> knots) {
    const uint32_t s = builder_->session();
    ZV_PartInfo part{};
    part.type = ZV_PARTTYPE_CURVE;
    part.faceCount = int32_t(curveCounts.size());
    part.vertexCount = int32_t(vertices.size());
    part.pointCount = points;
    setPendingPart(id_, part);
    builder_->failures += count(zvSetPartInfo(s, id_, 0, &part));
    ZV_CurveInfo curve{};
    curve.curveType = type;
    curve.curveCount = part.faceCount;
    curve.vertexCount = part.vertexCount;
    curve.knotCount = int32_t(knots.size());
    // A single order applies to the whole part. With several the field stays 0 and the list is
    // sent further down.
    curve.order = orders.size() == 1 ? *orders.begin() : 0;
    curve.hasKnots = knots.size() > 0;
    curve.isClosed = closed;
    // Closed curves are marked periodic as well; the caller has no separate say in it.
    curve.isPeriodic = closed;
    builder_->failures += count(zvSetCurveInfo(s, id_, 0, &curve));
    const std::vector<int32_t> counts(curveCounts), list(vertices), perCurve(orders);
    if (!counts.empty()) {
        builder_->failures += count(zvSetCurveCounts(s, id_, 0, counts.data(), 0, int32_t(counts.size())));
    }
    if (!list.empty()) {
        builder_->failures += count(zvSetVertexList(s, id_, 0, list.data(), 0, int32_t(list.size())));
    }
    // With one order the curve info already holds it, so the list goes out only from two upwards.
    if (perCurve.size() > 1) {
        builder_->failures +=
            count(zvSetCurveOrders(s, id_, 0, perCurve.data(), 0, int32_t(perCurve.size())));
    }
    if (knots.size() > 0) {
        // The call takes floats, so the knots are narrowed from double here.
        const std::vector<float> values(knots.begin(), knots.end());
        builder_->failures += count(zvSetCurveKnots(s, id_, 0, values.data(), 0, int32_t(values.size())));
    }
    return *this;
}

namespace {

// Describes an attribute for both calls that use it, adding it and filling it. The count comes
// from the recorded part, which is why mesh or curves must run first; a detail attribute has a
// count of 1 either way.
ZV_AttributeInfo attributeInfo(ZV_AttributeOwner owner, int storage, int size, int typeInfo, ZV_NodeId node) {
    ZV_AttributeInfo info{};
    info.exists = 1;
    info.owner = owner;
    info.ownerCopy = owner;
    info.storage = storage;
    info.tupleSize = size;
    info.count = elementCount(owner, pendingPart(node));
    info.typeInfo = typeInfo;
    return info;
}

}  // namespace

// Adds the attribute and then sends its values as floats. The range is given in elements and not
// in values: 12 values of size 3 are 4 elements.
Node& Node::attrib(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                   std::initializer_list<double> values) {
    const uint32_t s = builder_->session();
    const ZV_AttributeInfo info = attributeInfo(owner, ZV_STORAGETYPE_FLOAT, size, type, id_);
    builder_->failures += count(zvAddAttribute(s, id_, 0, name, &info));
    const std::vector<float> data(values.begin(), values.end());
    // Without values the attribute is still added, only nothing is written to it; the division by
    // size is skipped too.
    if (!data.empty()) {
        builder_->failures += count(
            zvSetAttributeFloatData(s, id_, 0, name, &info, data.data(), 0, int32_t(data.size()) / size));
    }
    return *this;
}

Node& Node::attribFloat64(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                          std::initializer_list<double> values) {
    const uint32_t s = builder_->session();
    const ZV_AttributeInfo info = attributeInfo(owner, ZV_STORAGETYPE_FLOAT64, size, type, id_);
    builder_->failures += count(zvAddAttribute(s, id_, 0, name, &info));
    // The values stay doubles, so numbers that a float would round keep their precision.
    const std::vector<double> data(values);
    if (!data.empty()) {
        builder_->failures += count(
            zvSetAttributeFloat64Data(s, id_, 0, name, &info, data.data(), 0, int32_t(data.size()) / size));
    }
    return *this;
}

Node& Node::attribInt(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                      std::initializer_list<long long> values) {
    const uint32_t s = builder_->session();
    const ZV_AttributeInfo info = attributeInfo(owner, ZV_STORAGETYPE_INT, size, type, id_);
    builder_->failures += count(zvAddAttribute(s, id_, 0, name, &info));
    // Narrows the values to 32 bits. The copy goes through iterators because the element types
    // differ.
    const std::vector<int32_t> data(values.begin(), values.end());
    if (!data.empty()) {
        builder_->failures +=
            count(zvSetAttributeIntData(s, id_, 0, name, &info, data.data(), 0, int32_t(data.size()) / size));
    }
    return *this;
}

Node& Node::attribInt64(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                        std::initializer_list<long long> values) {
    const uint32_t s = builder_->session();
    const ZV_AttributeInfo info = attributeInfo(owner, ZV_STORAGETYPE_INT64, size, type, id_);
    builder_->failures += count(zvAddAttribute(s, id_, 0, name, &info));
    // The 64-bit form keeps the full range of the listed numbers.
    const std::vector<int64_t> data(values.begin(), values.end());
    if (!data.empty()) {
        builder_->failures += count(
            zvSetAttributeInt64Data(s, id_, 0, name, &info, data.data(), 0, int32_t(data.size()) / size));
    }
    return *this;
}

Node& Node::attribString(ZV_AttributeOwner owner, const char* name, int size,
                         std::initializer_list<const char*> values) {
    const uint32_t s = builder_->session();
    // Strings have no type info to choose, so the signature takes none and -1 is passed, the value
    // of HOST_ATTRIBUTE_TYPE_INVALID.
    const ZV_AttributeInfo info = attributeInfo(owner, ZV_STORAGETYPE_STRING, size, -1, id_);
    builder_->failures += count(zvAddAttribute(s, id_, 0, name, &info));
    // Copies the pointers and not the characters, so the texts have to live until the call
    // returns.
    const std::vector<const char*> data(values);
    if (!data.empty()) {
        builder_->failures += count(
            zvSetAttributeStringData(s, id_, 0, name, &info, data.data(), 0, int32_t(data.size()) / size));
    }
    return *this;
}

// Adds the group and then its members, in one of two forms: edges as pairs of points, other types
// as one flag for each element of the part.
Node& Node::group(ZV_GroupType type, const char* name, std::initializer_list<int> elements) {
    const uint32_t s = builder_->session();
    builder_->failures += count(zvAddGroup(s, id_, 0, type, name));
    const std::vector<int32_t> listed(elements);
    if (type == ZV_GROUPTYPE_EDGE) {
        if (!listed.empty()) {
            // The length is the number of edges, so {0, 1, 1, 2} is sent as 2.
            builder_->failures += count(
                zvSetGroupMembership(s, id_, 0, type, name, listed.data(), 0, int32_t(listed.size()) / 2));
        }
        return *this;
    }
    const ZV_PartInfo part = pendingPart(id_);
    // Needs the recorded part for the length. On 4 points the members {0, 2} become the flags 1,
    // 0, 1, 0; types other than points go by faces or curves.
    std::vector<int32_t> flags(std::size_t(type == ZV_GROUPTYPE_POINT ? part.pointCount : part.faceCount), 0);
    for (int element : listed) {
        // An index outside the part is passed over, since it would write beyond the flags.
        if (element >= 0 && std::size_t(element) < flags.size()) {
            flags[std::size_t(element)] = 1;
        }
    }
    // A group without members still sends its zeros when the part has elements, while an empty
    // edge group sends nothing.
    if (!flags.empty()) {
        builder_->failures +=
            count(zvSetGroupMembership(s, id_, 0, type, name, flags.data(), 0, int32_t(flags.size())));
    }
    return *this;
}

// Hands over the geometry set on this node so far, so it belongs after the part, its attributes
// and its groups.
Node& Node::commit() {
    builder_->failures += count(zvCommitGeo(builder_->session(), id_));
    return *this;
}
