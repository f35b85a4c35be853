// The builder that generated scene functions call: a stand-in host whose calls each stand for
// the C API calls that rebuild one part of a network.
#pragma once

#include <zorvan.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

// The numbers go unchanged into the typeInfo field of ZV_AttributeInfo, so a value here must not
// be renumbered.
enum HostAttributeType {
    HOST_ATTRIBUTE_TYPE_INVALID = -1,
    HOST_ATTRIBUTE_TYPE_NONE = 0,
    HOST_ATTRIBUTE_TYPE_POINT = 1,
    HOST_ATTRIBUTE_TYPE_HPOINT = 2,
    HOST_ATTRIBUTE_TYPE_VECTOR = 3,
    HOST_ATTRIBUTE_TYPE_NORMAL = 4,
    HOST_ATTRIBUTE_TYPE_COLOR = 5,
    HOST_ATTRIBUTE_TYPE_QUATERNION = 6,
    HOST_ATTRIBUTE_TYPE_MATRIX3 = 7,
    HOST_ATTRIBUTE_TYPE_MATRIX = 8,
    HOST_ATTRIBUTE_TYPE_ST = 9,
    HOST_ATTRIBUTE_TYPE_HIDDEN = 10,
    HOST_ATTRIBUTE_TYPE_BOX2 = 11,
    HOST_ATTRIBUTE_TYPE_BOX = 12,
    HOST_ATTRIBUTE_TYPE_TEXTURE = 13
};

// One keyframe (ZV_KeyframeEx).
class Key {
public:
    // Starts with automatic slopes off and the incoming value equal to the outgoing one; the
    // setters then change single fields and return the key, so a chain can stand inside the braces
    // of Node::keys.
    Key(double time, double value);
    Key& slope(double value);
    Key& accel(double value);
    // The three setters for the incoming side also untie it from the outgoing side.
    Key& inValue(double value);
    Key& inSlope(double value);
    Key& inAccel(double value);
    Key& autoSlope();
    Key& fn(ZV_KeyframeFunction function, double parameter = 1);

    ZV_KeyframeEx record;
};

// One spare parameter template (ZV_SpareParmTemplate).
class SpareParm {
public:
    // The name and label are kept as pointers and not copied, so the texts must live until
    // addSpareParm has run; string literals do.
    SpareParm(ZV_ParmType type, const char* name, const char* label = nullptr);
    SpareParm& size(int components);
    SpareParm& defaults(std::initializer_list<double> values);
    SpareParm& stringDefaults(std::initializer_list<const char*> values);
    SpareParm& range(double min, double max, bool minStrict = false, bool maxStrict = false);
    // Takes up to 64 items, the size of the two arrays below; further ones are ignored.
    SpareParm& menu(std::initializer_list<std::pair<const char*, const char*>> items);
    SpareParm& folder(ZV_PrmScriptType type);
    // Keeps only the name. addSpareParm looks it up on the node, so the folder has to be added
    // before its children.
    SpareParm& parent(const char* folderName);
    SpareParm& joinNext();
    SpareParm& labelNone();
    SpareParm& disableWhen(const char* condition);
    SpareParm& hideWhen(const char* condition);

    ZV_SpareParmTemplate record;
    const char* parentName = nullptr;
    // Copies of the lists that `record` points into.
    const char* menuTokens[64] = {};
    const char* menuLabels[64] = {};
};

// Declared ahead because Node points to its builder while the builder's methods return nodes by
// value.
class Vessimar;

// A node of the session being built; every call returns the node for the next one.
class Node {
public:
    // A node is a builder pointer and an id, so copies mean the same node. The builder is not
    // owned and must outlive them.
    Node(Vessimar* builder, ZV_NodeId id) : builder_(builder), id_(id) {}

    Node& display(bool on = true);
    Node& set(const char* parm, double x);
    Node& set(const char* parm, double x, double y);
    Node& set(const char* parm, double x, double y, double z);
    Node& set(const char* parm, double x, double y, double z, double w);
    // Takes bool and nothing that merely converts to it. With a plain bool parameter a string
    // literal would land here, since pointer to bool ranks above the conversion to std::string.
    template <class Toggle>
        requires std::is_same_v<Toggle, bool>
    Node& set(const char* parm, Toggle on) {
        return set(parm, on ? 1.0 : 0.0);
    }
    // Text through std::string, so that the number 0 is no null pointer here.
    Node& set(const char* parm, const std::string& text);
    Node& setComponent(const char* parm, int component, double value);
    Node& setString(const char* parm, int component, const char* text);
    // Connects the given output of the source to the numbered input of this node.
    Node& input(int input, const Node& source, int output = 0);
    Node& keys(const char* parm, std::initializer_list<Key> keys);
    Node& keys(const char* parm, int component, std::initializer_list<Key> keys);
    Node& expr(const char* parm, const char* expression);
    Node& expr(const char* parm, int component, const char* expression);
    Node& expr(const char* parm, std::initializer_list<const char*> expressions);
    Node& addFloatParm(const char* name, const char* label, double value, double min, double max);
    Node& addSpareParm(const SpareParm& spare);

    // Call mesh or curves before attrib and group: it records the part that gives them their
    // element counts. commit comes last.
    Node& mesh(int points, std::initializer_list<int> faceCounts, std::initializer_list<int> vertices);
    // One order holds for all curves; with several, there is one per curve. Empty knots leave the
    // curve without knots of its own.
    Node& curves(ZV_CurveType type, int points, std::initializer_list<int> curveCounts,
                 std::initializer_list<int> vertices, std::initializer_list<int> orders, bool closed,
                 std::initializer_list<double> knots = {});
    // The values are listed element after element, so their number is the element count times
    // size, and size must not be 0 when there are any.
    Node& attrib(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                 std::initializer_list<double> values);
    Node& attribFloat64(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                        std::initializer_list<double> values);
    Node& attribInt(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                    std::initializer_list<long long> values);
    Node& attribInt64(ZV_AttributeOwner owner, const char* name, int size, HostAttributeType type,
                      std::initializer_list<long long> values);
    Node& attribString(ZV_AttributeOwner owner, const char* name, int size,
                       std::initializer_list<const char*> values);
    // For edges the elements are pairs of point numbers; for other types they are the indexes of
    // the members.
    Node& group(ZV_GroupType type, const char* name, std::initializer_list<int> elements);
    Node& commit();

    ZV_NodeId id() const { return id_; }

private:
    Vessimar* builder_;
    ZV_NodeId id_;
};

// Builds a network into one session.
class Vessimar {
public:
    explicit Vessimar(uint32_t session) : session_(session) {}

    void timeline(double start, double end, double fps);
    void time(double seconds);
    Node object(const char* name, const char* type = "geo");
    Node sop(const Node& network, const char* type, const char* name);
    // Makes the node and then gives it exactly the given name, whatever the engine called it.
    Node inputNode(const Node& network, const char* name);
    // A subnetwork's input k as a connection source.
    Node subnetInput(const Node& subnet, int input);

    uint32_t session() const { return session_; }
    // Calls that did not succeed, counted over the whole build.
    int failures = 0;

private:
    uint32_t session_;
};

namespace demo_scenes {
using ::Key;
using ::Node;
using ::SpareParm;
using ::Vessimar;
}  // namespace demo_scenes
