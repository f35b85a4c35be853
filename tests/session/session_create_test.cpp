/*
 * Sends creation requests to a Session and checks the result code, the id and the node behind it.
 * A table of requests runs through one parameterised test, which builds a fixed set of parents,
 * makes the call and then checks either the new node or that nothing was made. The other tests
 * cover the classes built, the ids a subnet takes, flags and names among siblings, cooking on
 * creation, and input nodes. Many expectations rest on ids being handed out in sequence and not
 * reused after a deletion.
 */
#include <gtest/gtest.h>

#include <string>

#include "nodes/geo_object.h"
#include "nodes/obj_camera.h"
#include "nodes/obj_light.h"
#include "nodes/obj_null.h"
#include "session_test_support.h"
#include "sops/network/sop_subnet.h"
#include "sops/network/subnet_input.h"

namespace zv::test {
namespace {

// Stands for a parent whose id is known only once the test body has built its nodes; the switch
// there turns it into an id.
enum class Parent { Root, Negative, Geo, Subnet, NullObject, Deleted, Missing };

// One request and its outcome. The expected name and type are read only when result is Success, so
// refused rows leave them empty.
struct CreateCase {
    // Becomes the test name's suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* label;
    Parent parent;
    const char* type;
    // Null asks for a default name made from the resolved type and a number: the alias light gives
    // hlight1.
    const char* name;
    Result result;
    const char* expectedName;
    const char* expectedType;
};

class CreateNodeTest : public SessionTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateNodeTest, ResolvesTypeLevelAndName) {
    const CreateCase& c = GetParam();
    // Naming the objects keeps the defaults free, so an unnamed geo at the root still becomes geo1
    // and an unnamed null becomes null1. The subnet below is unnamed and takes subnet1, so the
    // next one in this object becomes subnet2.
    const int32_t object = geo("holder");
    const int32_t subnet = create(object, "subnet");
    const int32_t nullObject = create(0, "null", "n");
    const int32_t gone = geo("gone");
    ASSERT_EQ(session.deleteNode(gone), Result::Success);
    int32_t parent = 0;
    switch (c.parent) {
        case Parent::Root:
            parent = 0;
            break;
        case Parent::Negative:
            parent = -1;
            break;
        case Parent::Geo:
            parent = object;
            break;
        case Parent::Subnet:
            parent = subnet;
            break;
        case Parent::NullObject:
            parent = nullObject;
            break;
        case Parent::Deleted:
            parent = gone;
            break;
        case Parent::Missing:
            parent = 9999;
            break;
    }
    // The probe's id marks the last one used. The holder gets 1, the subnet and its inputs 2 to 6,
    // the null 7, gone 8 and the probe 9, so the request under test must get 10.
    const int32_t next = geo("probe");
    ASSERT_EQ(session.deleteNode(next), Result::Success);

    // After a refusal this value must still be there: a failed call leaves the out id untouched.
    int32_t id = -77;
    EXPECT_EQ(session.createNode(parent, c.type, c.name, false, &id), c.result);
    if (c.result != Result::Success) {
        EXPECT_EQ(id, -77);
        // Nothing was registered: the next node gets the next unused id.
        EXPECT_EQ(geo("after"), next + 1);
        return;
    }
    EXPECT_EQ(id, next + 1);
    NodeBase* node = session.getNode(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), c.expectedName);
    EXPECT_EQ(node->typeName(), c.expectedType);
    // A negative parent also means the root, and the node then stores 0, not the -1 of the
    // request.
    EXPECT_EQ(node->parentId(), parent <= 0 ? 0 : parent);
    EXPECT_EQ(node->nodeLookup(), &session);
    EXPECT_EQ(node->channelManager(), &session.channels());
}

// A type that does not resolve gives InvalidArgument: one level prefix is allowed and must fit the
// type, and spaces are not trimmed. A known type that cannot live under the given parent gives
// InvalidNode, as with cam inside a geo. Without a prefix the parent decides between types of the
// same name: null is an object at the root and an operator in a geo.
const CreateCase kCreateCases[] = {
    {"geo", Parent::Root, "geo", nullptr, Result::Success, "geo1", "geo"},
    {"alias_upper", Parent::Root, "OBJ", nullptr, Result::Success, "geo1", "geo"},
    {"object_prefix", Parent::Negative, "object/Geo", "shape", Result::Success, "shape", "geo"},
    {"null_object", Parent::Root, "null", nullptr, Result::Success, "null1", "null"},
    {"subnet", Parent::Geo, "subnet", nullptr, Result::Success, "subnet2", "subnet"},
    {"null_operator_in_geo", Parent::Geo, "null", nullptr, Result::Success, "null1", "null"},
    {"network_alias", Parent::Geo, "Network", nullptr, Result::Success, "subnet2", "subnet"},
    {"sop_prefix", Parent::Subnet, "sop/subnet", "inner", Result::Success, "inner", "subnet"},
    {"name_kept", Parent::Geo, "subnet", "node-1.v_2", Result::Success, "node-1.v_2", "subnet"},
    {"sop_prefix_object_type", Parent::Root, "sop/geo", nullptr, Result::InvalidArgument, "", ""},
    {"object_prefix_sop_type", Parent::Geo, "object/subnet", nullptr, Result::InvalidArgument, "", ""},
    {"prefix_alone", Parent::Root, "object/", nullptr, Result::InvalidArgument, "", ""},
    {"double_prefix", Parent::Geo, "object/sop/subnet", nullptr, Result::InvalidArgument, "", ""},
    {"leading_space", Parent::Root, " geo", nullptr, Result::InvalidArgument, "", ""},
    {"trailing_space", Parent::Root, "geo ", nullptr, Result::InvalidArgument, "", ""},
    {"unknown", Parent::Root, "objects", nullptr, Result::InvalidArgument, "", ""},
    {"empty_type", Parent::Root, "", nullptr, Result::InvalidArgument, "", ""},
    {"null_type", Parent::Root, nullptr, nullptr, Result::InvalidArgument, "", ""},
    {"versioned_alias", Parent::Geo, "ext::maps_baker::5.0", nullptr, Result::Success, "maps_baker1",
     "maps_baker"},
    {"camera", Parent::Root, "cam", nullptr, Result::Success, "cam1", "cam"},
    {"camera_alias", Parent::Root, "camera", nullptr, Result::Success, "cam1", "cam"},
    {"light", Parent::Root, "hlight", nullptr, Result::Success, "hlight1", "hlight"},
    {"light_alias", Parent::Root, "light", nullptr, Result::Success, "hlight1", "hlight"},
    {"light_versioned_alias", Parent::Root, "hlight::2.0", nullptr, Result::Success, "hlight1", "hlight"},
    {"camera_in_geo", Parent::Geo, "cam", nullptr, Result::InvalidNode, "", ""},
    {"subnet_input_type", Parent::Subnet, "subnetinput", nullptr, Result::InvalidArgument, "", ""},
    {"name_with_space", Parent::Root, "geo", "a b", Result::InvalidArgument, "", ""},
    {"name_with_slash", Parent::Root, "geo", "a/b", Result::InvalidArgument, "", ""},
    {"name_dot", Parent::Root, "geo", ".", Result::InvalidArgument, "", ""},
    {"name_dotdot", Parent::Root, "geo", "..", Result::InvalidArgument, "", ""},
    {"name_high_byte", Parent::Root, "geo", "caf\xc3\xa9", Result::InvalidArgument, "", ""},
    {"sop_at_root", Parent::Root, "subnet", nullptr, Result::InvalidNode, "", ""},
    {"sop_at_negative", Parent::Negative, "network", nullptr, Result::InvalidNode, "", ""},
    {"object_in_geo", Parent::Geo, "geo", nullptr, Result::InvalidNode, "", ""},
    {"parent_refuses_children", Parent::NullObject, "subnet", nullptr, Result::InvalidNode, "", ""},
    {"deleted_parent", Parent::Deleted, "subnet", nullptr, Result::InvalidNode, "", ""},
    {"missing_parent", Parent::Missing, "subnet", nullptr, Result::InvalidNode, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Catalog, CreateNodeTest, ::testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SessionTest, CatalogClassesAreBuilt) {
    const int32_t g = geo();
    EXPECT_NE(dynamic_cast<GeoObject*>(session.getNode(g)), nullptr);
    const int32_t n = create(0, "null");
    EXPECT_NE(dynamic_cast<ObjNull*>(session.getNode(n)), nullptr);
    // Both objects show at once, unlike the operators of one network, where the first one made
    // gets the flag.
    EXPECT_TRUE(session.getNode(n)->displayFlag());
    EXPECT_TRUE(session.getNode(g)->displayFlag());
    EXPECT_NE(dynamic_cast<SopSubnet*>(session.getNode(create(g, "subnet"))), nullptr);
    EXPECT_NE(dynamic_cast<ObjCamera*>(session.getNode(create(0, "cam"))), nullptr);
    EXPECT_NE(dynamic_cast<ObjLight*>(session.getNode(create(0, "hlight"))), nullptr);
}

TEST_F(SessionTest, NullOutIdCreatesNothing) {
    EXPECT_EQ(session.createNode(0, "geo", nullptr, false, nullptr), Result::InvalidArgument);
    EXPECT_EQ(session.createNodeOfType(0, &kTestSopType, nullptr, false, nullptr, false),
              Result::InvalidArgument);
    // The first node of a fresh session gets id 1, so neither refused call used up an id.
    EXPECT_EQ(geo(), 1);
}

TEST_F(SessionTest, SubnetTakesFiveIdsWithItsInputs) {
    const int32_t g = geo();
    const int32_t s = create(g, "subnet");
    auto& subnet = node<SopSubnet>(s);
    // The inputs take the ids right after their subnet's own. With the geo at 1 and the subnet at
    // 2 they are 3 to 6, named 1 to 4 while inputIndex counts from 0, and the next subnet gets 7.
    for (int k = 0; k < 4; ++k) {
        auto* input = dynamic_cast<SubnetInput*>(session.getNode(s + 1 + k));
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->name(), TrackedString(std::to_string(k + 1)));
        EXPECT_EQ(input->typeName(), "subnetinput");
        EXPECT_EQ(input->parentId(), s);
        EXPECT_EQ(input->inputIndex(), k);
        EXPECT_EQ(input->subnet(), &subnet);
        EXPECT_EQ(subnet.innerInput(k), input);
        EXPECT_FALSE(input->displayFlag());
        EXPECT_EQ(input->nodeLookup(), nullptr);
    }
    EXPECT_EQ(create(g, "subnet"), s + 5);
    // The subnet's inputs are no children for counting.
    EXPECT_EQ(session.childCount(s), 0);
}

TEST_F(SessionTest, FirstOperatorOfANetworkGetsDisplayAndRender) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    EXPECT_TRUE(node(a).displayFlag());
    EXPECT_TRUE(node(a).renderFlag());
    EXPECT_FALSE(node(b).displayFlag());
    EXPECT_FALSE(node(b).renderFlag());
    // Each network has its own display node.
    const int32_t s = create(g, "subnet");
    // First operator of its own network: the four inner inputs made before it do not count. The
    // subnet itself came third in the geo, where a keeps the display.
    const int32_t inner = sop(s, "inner");
    EXPECT_TRUE(node(inner).displayFlag());
    EXPECT_FALSE(node<SopSubnet>(s).displayFlag());
}

TEST_F(SessionTest, DefaultNamesAreMadeUnique) {
    const int32_t g = geo();
    EXPECT_EQ(session.getNode(create(g, "subnet"))->name(), "subnet1");
    EXPECT_EQ(session.getNode(create(g, "subnet"))->name(), "subnet2");
    // A requested name that is taken is no error: the number moves on to a free one, here past
    // subnet1 and subnet2.
    EXPECT_EQ(session.getNode(create(g, "subnet", "subnet1"))->name(), "subnet3");
    // Names are unique per network only.
    EXPECT_EQ(session.getNode(geo())->name(), "geo2");
}

TEST_F(SessionTest, CookOnCreationLeavesTheNodeQueued) {
    const int32_t g = geo();
    int32_t id = -1;
    {
        // The cook needs the api lock, so holding it keeps the node from cooking before its Queued
        // state is read. The wait comes after the block, because the cook could not finish while
        // this thread holds the lock.
        std::lock_guard hold(session.apiMutex());
        ASSERT_EQ(session.createNodeOfType(g, &kTestSopType, "a", true, &id, false), Result::Success);
        EXPECT_EQ(session.cookState(id), static_cast<int32_t>(CookState::Queued));
    }
    EXPECT_EQ(session.waitCook(id, -1), Result::Success);
    EXPECT_EQ(session.cookState(id), static_cast<int32_t>(CookState::Done));
}

TEST_F(SessionTest, InputNodeRequestsAreChecked) {
    int32_t id = -5;
    // Unlike createNode, this call does not take 0 as the root; a new object is asked for with -1.
    EXPECT_EQ(session.createInputNode(0, "a", &id), Result::InvalidArgument);
    EXPECT_EQ(session.createInputNode(-1, "a", nullptr), Result::InvalidArgument);
    const int32_t n = create(0, "null", "n");
    EXPECT_EQ(session.createInputNode(n, "a", &id), Result::InvalidNode);
    EXPECT_EQ(id, -5);
    // Only n is there: a refused request leaves no half-made object behind.
    EXPECT_EQ(session.childCount(0), 1);
}

TEST_F(SessionTest, InputNodeIsAnEditableNullInItsOwnObject) {
    int32_t id = -5;
    // A parent of -1 makes two nodes, a geo object and the null operator inside it. Both can be
    // called input_a because names are unique per network only.
    ASSERT_EQ(session.createInputNode(-1, "a", &id), Result::Success);
    auto& input = node<SopNode>(id);
    EXPECT_EQ(input.typeName(), "null");
    EXPECT_EQ(input.name(), "input_a");
    EXPECT_TRUE(input.editableInput());
    EXPECT_TRUE(input.displayFlag());
    const NodeBase* object = session.getNode(input.parentId());
    ASSERT_NE(dynamic_cast<const GeoObject*>(object), nullptr);
    EXPECT_EQ(object->name(), "input_a");
    EXPECT_EQ(object->parentId(), 0);

    // Inside an existing object no new object is made.
    const int32_t g = geo("g");
    int32_t inner = -5;
    ASSERT_EQ(session.createInputNode(g, "b", &inner), Result::Success);
    EXPECT_EQ(session.getNode(inner)->parentId(), g);
    EXPECT_EQ(session.getNode(inner)->name(), "input_b");
    EXPECT_EQ(session.childCount(0), 2);
    EXPECT_EQ(cookAndWait(inner), static_cast<int32_t>(CookState::Done));
    // With no geometry set, the editable null still cooks to an output, one without points.
    EXPECT_EQ(node<SopNode>(inner).outputGeo(0)->pointCount(), 0);
}

}  // namespace
}  // namespace zv::test
