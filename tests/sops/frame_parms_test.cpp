/*
 * Checks the two steps that turn a node's parameters into the settings for curve frames.
 * readFrameParms takes a node and a detail and fills a FrameParms; prepareFrameParms then adjusts
 * such a struct against the detail's point attributes. The tests give a bare node just the
 * parameters they need, so whatever is left out also exercises the fallback for a missing
 * parameter. Each read or preparation starts from a fresh FrameParms, so no result carries over
 * from an earlier one.
 */
#include "geo/frame/frame_parms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/node_base.h"
#include "nodes/params/builders.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/frame_parms_read.h"

namespace zv::frame {
namespace {

// Angles are entered in degrees and expected in radians. The comparisons below are exact, so the
// order of the multiplications matters as well as the value.
constexpr double kD2R = 3.14159265358979323846 / 180.0;

// A node that only holds parameters.
class ParmNode : public NodeBase {
public:
    ParmNode() : NodeBase(1, TrackedString("frames"), 0, 1, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }

    void integer(const char* name, int v) { params::addIntParm(parms(), name, name, &v, 1); }
    void toggle(const char* name, bool on) { params::addToggleParm(parms(), name, name, on ? 1 : 0); }
    // The length of v sets the number of components: {30} makes a single value, {0.5, 0.25, 2} a
    // triple.
    void real(const char* name, std::vector<double> v) {
        params::addFloatParm(parms(), name, name, v.data(), static_cast<int>(v.size()));
    }
    void text(const char* name, const char* v) {
        parms().add(params::Template(params::kTypeString, 1, name, name, TrackedString(v)));
    }
};

struct Geometry {
    // Must stay declared before d, which holds its address: members are destroyed in reverse
    // order, so the table outlives the detail.
    StringsTable strings;
    geo::Detail d{&strings};
    Geometry() {
        d.setPointCount(2);
        d.setVertexAndPrimitiveCounts(2, 1);
    }
    geo::Attribute* add(geo::AttributeOwner owner, const char* name, geo::Storage storage, int size,
                        std::vector<double> values = {}) {
        // An empty list passes a null pointer instead of values. A list that is given should hold
        // size numbers, as {0, 0, 2} does for a size of 3.
        geo::Attribute* a =
            d.changeAttribute(owner, name, storage, size, 0, values.empty() ? nullptr : values.data());
        return a;
    }
};

// A parameter that does not exist is no error: the result is unrotated frames in the order 0, 1, 2
// with y as the up vector.
TEST(ReadFrameParms, NodeWithoutParameters) {
    ParmNode node;
    Geometry g;
    FrameParms p;
    readFrameParms(node, g.d, p);
    EXPECT_EQ(p.tangentType, 0);
    EXPECT_EQ(std::vector<int32_t>(p.rotateOrder, p.rotateOrder + 3), (std::vector<int32_t>{0, 1, 2}));
    for (double a : {p.pitch, p.yaw, p.roll, p.incPitch, p.incYaw, p.incRoll}) {
        EXPECT_EQ(a, 0.0);
    }
    EXPECT_EQ(std::vector<int32_t>(p.rotatePer, p.rotatePer + 3), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(p.upVector.y, 1.0);
    EXPECT_TRUE(p.upIsCurveNormal);
    EXPECT_FALSE(p.upVectorAtStart);
    EXPECT_FALSE(p.continuousClosed);
    EXPECT_FALSE(p.useEndUpVector);
}

TEST(ReadFrameParms, MenusAndAngles) {
    struct Case {
        int upType;
        double x, y, z;
        bool curveNormal;
    };
    // The "upvector" parameter is present in each case but counts just for type 7. Type 3 gives
    // the z axis, and a negative type gives the same result as a missing parameter: y, marked as
    // the curve normal.
    for (const Case& c :
         std::vector<Case>{{7, 0.5, 0.25, 2, false}, {-1, 0, 1, 0, true}, {3, 0, 0, 1, false}}) {
        ParmNode node;
        node.integer("upvectortype", c.upType);
        node.real("upvector", {0.5, 0.25, 2});
        Geometry g;
        FrameParms p;
        readFrameParms(node, g.d, p);
        EXPECT_EQ(p.upVector.x, c.x) << c.upType;
        EXPECT_EQ(p.upVector.y, c.y) << c.upType;
        EXPECT_EQ(p.upVector.z, c.z) << c.upType;
        EXPECT_EQ(p.upIsCurveNormal, c.curveNormal);
    }
    for (bool apply : {true, false}) {
        ParmNode node;
        // Three axes have six orders, so 9 lies past the end of the menu; the expected order is 2,
        // 1, 0 and not a failure.
        node.integer("rOrd", 9);
        node.toggle("applyroll", apply);
        node.real("incroll", {30});
        node.integer("fulltwists", 2);
        node.real("roll", {0.1});
        Geometry g;
        FrameParms p;
        readFrameParms(node, g.d, p);
        EXPECT_EQ(std::vector<int32_t>(p.rotateOrder, p.rotateOrder + 3), (std::vector<int32_t>{2, 1, 0}));
        // Full twists add to the increment before the conversion: 30 + 2 * 360 = 750 degrees. With
        // "applyroll" off, both roll values are zero whatever the other parameters say.
        EXPECT_EQ(p.incRoll, apply ? 750.0 * kD2R : 0.0);
        // The roll passes through single precision, so the expected value starts from 0.1f. The 30
        // above is exact in a float and does not show this.
        EXPECT_EQ(p.roll, apply ? static_cast<double>(0.1f) * kD2R : 0.0);
    }
    {
        // Twists far beyond the int range of a product.
        ParmNode node;
        node.toggle("applyroll", true);
        // The count fits a 32-bit int, but 360 times it is 720,000,000,000, which does not; the
        // product has to be formed in double.
        node.integer("fulltwists", 2000000000);
        Geometry g;
        FrameParms p;
        readFrameParms(node, g.d, p);
        EXPECT_EQ(p.incRoll, 360.0 * 2000000000.0 * kD2R);
    }
}

// A roll attribute is bound just in the last case. A zero increment leaves it unbound although it
// exists, and owner 3 is what an unbound axis reports. Index 2 is roll in these arrays.
TEST(ReadFrameParms, RotateAttributes) {
    struct Case {
        double incroll;
        bool stringPoint;
        bool bound;
        int32_t owner;
    };
    for (const Case& c :
         std::vector<Case>{{0, false, false, 3}, {10, true, false, 3}, {10, false, true, 0}}) {
        ParmNode node;
        node.toggle("applyroll", true);
        node.real("incroll", {c.incroll});
        node.integer("rollper", 2);
        node.text("rollattrib", "amount");
        Geometry g;
        // The point attribute hides the primitive one of the same name: when it holds strings, the
        // lookup gives up and does not move on to the usable float attribute on primitives.
        g.add(geo::AttributeOwner::Point, "amount",
              c.stringPoint ? geo::Storage::String : geo::Storage::Float, 1);
        g.add(geo::AttributeOwner::Primitive, "amount", geo::Storage::Float, 1);
        FrameParms p;
        readFrameParms(node, g.d, p);
        EXPECT_EQ(p.hasRotateAttrib[2], c.bound) << c.incroll << c.stringPoint;
        EXPECT_EQ(p.rotateAttrib[2] != nullptr, c.bound);
        EXPECT_EQ(p.rotateAttribOwner[2], c.owner);
        EXPECT_EQ(p.rotateAttribPerPoint[2], c.bound);
        EXPECT_EQ(p.rotatePer[2], 2);
    }
}

TEST(ReadFrameParms, UpVectorAttributes) {
    ParmNode node;
    node.integer("upvectortype", 4);
    node.text("upvectorattrib", "myup");
    node.toggle("upvectoratstart", true);
    node.toggle("useendupvector", true);
    node.text("endupvectorattrib", "nowhere");
    Geometry g;
    // A detail attribute has one value for the whole geometry, so it is copied into upVector,
    // without normalising, and no attribute pointer is kept.
    g.add(geo::AttributeOwner::Detail, "myup", geo::Storage::Double, 3, {0, 0, 2});
    FrameParms p;
    readFrameParms(node, g.d, p);
    EXPECT_EQ(p.upVectorAttrib, nullptr);
    EXPECT_EQ(p.upVector.z, 2.0);
    // The toggle is on, but the named attribute does not exist, so the end up vector is switched
    // off.
    EXPECT_FALSE(p.useEndUpVector);

    // The primitive "myup" now takes precedence over the detail attribute of that name, which is
    // still there.
    g.add(geo::AttributeOwner::Primitive, "myup", geo::Storage::Float, 3);
    g.add(geo::AttributeOwner::Primitive, "nowhere", geo::Storage::Float, 3);
    FrameParms q;
    readFrameParms(node, g.d, q);
    EXPECT_NE(q.upVectorAttrib, nullptr);
    EXPECT_NE(q.endUpVectorAttrib, nullptr);
    EXPECT_TRUE(q.useEndUpVector);
}

TEST(PrepareFrameParms, UpVectorsAndPointAttributes) {
    {
        Geometry g;
        // A zero up vector is replaced by y, except for tangent type 4, which builds no curve
        // frames and leaves the vector as it was.
        for (int32_t tangent : {0, 4}) {
            FrameParms p;
            p.tangentType = tangent;
            p.upVector = {0, 0, 0};
            prepareFrameParms(g.d, p, false);
            EXPECT_EQ(p.upVector.y, tangent == 4 ? 0.0 : 1.0);
            EXPECT_EQ(p.curveFrames, tangent != 4);
        }
        FrameParms p;
        // The length is 5, so normalising gives 4 / 5 = 0.8 for z.
        p.upVector = {0, 3, 4};
        prepareFrameParms(g.d, p, false);
        EXPECT_DOUBLE_EQ(p.upVector.z, 0.8);
    }
    struct Case {
        std::vector<const char*> attribs;
        bool ignoreScale;
        bool transformByAttribs;
        bool curveFrames;
        bool normalOnly;
        bool upOnly;
    };
    // One of "N" or "up" alone leaves the curve frames on and is reported through its own pointer.
    // Both together, or "trans", replace the curve frames. "pscale" keeps them and just adds a
    // transform, which vanishes when scale is ignored.
    const std::vector<Case> cases = {
        {{"N"}, false, false, true, true, false},        {{"up"}, false, false, true, false, true},
        {{"N", "up"}, false, true, false, false, false}, {{"pscale"}, false, true, true, false, false},
        {{"pscale"}, true, false, true, false, false},   {{"trans"}, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        Geometry g;
        for (const char* name : c.attribs) {
            g.add(geo::AttributeOwner::Point, name, geo::Storage::Float,
                  std::string(name) == "pscale" ? 1 : 3);
        }
        FrameParms p;
        // Starts as requested, so a false result below means that prepareFrameParms withdrew the
        // request for lack of a usable attribute.
        p.transformByAttribs = true;
        prepareFrameParms(g.d, p, c.ignoreScale);
        EXPECT_EQ(p.transformByAttribs, c.transformByAttribs) << c.attribs[0];
        EXPECT_EQ(p.curveFrames, c.curveFrames) << c.attribs[0];
        EXPECT_EQ(p.normalOnlyAttrib != nullptr, c.normalOnly);
        EXPECT_EQ(p.upOnlyAttrib != nullptr, c.upOnly);
        EXPECT_EQ(p.pointAttribs.rigid, c.ignoreScale);
        if (c.ignoreScale) {
            EXPECT_EQ(p.pointAttribs.pscale, nullptr);
        }
    }
}

}  // namespace
}  // namespace zv::frame
