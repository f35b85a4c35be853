/*
 * Cooks MapsBaker on a unit cube and checks the geometry it hands on: uv, piece names, vertex
 * normals and vertex colour. It also covers the resolution presets and the execute button, which
 * bakes without a cook. Tests edit the input through in(), call cook() and read the result through
 * out(). Edits stay on the source, so a later cook in the same test sees all the earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/bake/maps_baker.h"
#include "sops/sop_test_support.h"
#include "support/scratch_files.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::tupleOf;

class BakerCook : public testing::Test {
public:
    BakerCook() : source(&strings, 9), node(11, TrackedString("maps_baker1"), &strings, 0) {}

    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        sop_test::setUnitCube(in());
    }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // cookFailure() answers "no failure" on success. A failed ASSERT in a helper leaves only the
    // helper, so the test body goes on to its next statement.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    // A uv on every element of that owner: (e, 2e, 7, 7) cut to the tuple size.
    void addUv(AttributeOwner owner, int64_t size, Storage storage = Storage::Float) {
        geo::Attribute* uv = in().addAttribute(owner, "uv", storage, size, 0, nullptr);
        if (storage == Storage::String) {
            return;
        }
        for (int64_t e = 0; e < in().attributes(owner).elementCount; ++e) {
            // Holds four values, so size must not exceed 4. Element 5 with size 3 gets (5, 10, 7).
            const double values[] = {static_cast<double>(e), 2.0 * e, 7.0, 7.0};
            for (int64_t k = 0; k < size; ++k) {
                uv->setFromDouble(e, k, values[k]);
            }
        }
    }
    void addStringName(int64_t size, const char* value) {
        geo::Attribute* name =
            in().addAttribute(AttributeOwner::Primitive, "name", Storage::String, size, 3, nullptr);
        // The attribute stores integer ids, not text. The string is registered once and its id is
        // written over the primitives; std::get throws if string storage ever stops being a page
        // of ints.
        const int32_t id = name->addString(value);
        auto& store = std::get<geo::PageAttribute<int>>(name->values);
        store.fillRange(0, in().primitiveCount(), id);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> texts;
        const geo::Attribute* name = out().findAttribute(AttributeOwner::Primitive, "name");
        // Without a name attribute the loop never starts and the list is empty, which callers can
        // tell apart from six empty names.
        for (int64_t p = 0; name && p < out().primitiveCount(); ++p) {
            std::string text;
            strings.get(static_cast<int32_t>(name->getAsDouble(p, 0)), text);
            texts.push_back(text);
        }
        return texts;
    }

    StringsTable strings;
    sop_test::SourceSop source;
    MapsBaker node;
};

TEST_F(BakerCook, NeedsLowWithAUsableUv) {
    MapsBaker lone(12, TrackedString("maps_baker2"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    EXPECT_EQ(cookFailure(node), "The LOW geometry has no uv attribute.");
    addUv(AttributeOwner::Vertex, 2, Storage::String);
    EXPECT_EQ(cookFailure(node), "The LOW geometry has no uv attribute.");
    addUv(AttributeOwner::Point, 2);
    // The cooks above failed, so the count is taken here and compared as a difference; whether
    // failures count does not matter.
    const int32_t before = node.cookCount();
    cook();
    EXPECT_EQ(node.cookCount(), before + 1);
}

TEST_F(BakerCook, NamesEveryPieceDefaultUnlessBakedByName) {
    addUv(AttributeOwner::Vertex, 2);
    // The tuple size of 2 and type info of 3 are marks to look for: with bakename off they must
    // vanish, as the attribute is replaced, and with it on they must come through.
    addStringName(2, "wide");
    cook();
    const geo::Attribute* name = out().findAttribute(AttributeOwner::Primitive, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->tupleSize, 1);
    EXPECT_EQ(name->typeInfo, geo::kTypeInfoNone);
    EXPECT_EQ(names(), std::vector<std::string>(6, "default"));

    setParm(node, "bakename", 0, 1);
    addStringName(2, "wide");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "name")->tupleSize, 2);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "name")->typeInfo, 3);
    EXPECT_EQ(names(), std::vector<std::string>(6, "wide"));

    // Baking by name without an input name still outputs the attribute: names() finds six entries.
    in().attributes(AttributeOwner::Primitive).remove("name");
    cook();
    EXPECT_EQ(names(), std::vector<std::string>(6, ""));
}

TEST_F(BakerCook, ANumericNameBecomesAStringOne) {
    addUv(AttributeOwner::Vertex, 2);
    in().addAttribute(AttributeOwner::Primitive, "name", Storage::Int, 1, 0, nullptr);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "name")->storage, Storage::String);
    EXPECT_EQ(names(), std::vector<std::string>(6, "default"));
}

TEST_F(BakerCook, OutputsVertexNormalsOnly) {
    addUv(AttributeOwner::Vertex, 2);
    cook();
    ASSERT_EQ(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->typeInfo, geo::kTypeInfoNormal);
    // The cube's corners keep their own face's normal at a 30 degree cusp:
    // one axis, unit length, pointing away from the centre.
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const std::vector<double> normal = tupleOf(out(), AttributeOwner::Vertex, "N", v);
        const math::Vec3<float> p = sop_test::position(out(), out().vertexPoint.get(v, 0));
        double length = 0;
        double outward = 0;
        for (int k = 0; k < 3; ++k) {
            length += normal[k] * normal[k];
            // A corner lies 0.5 from the centre along each axis, so an outward unit normal on one
            // axis gives 0.5. A normal averaged over the three faces would give 3 * 0.5 / sqrt(3),
            // about 0.87.
            outward += normal[k] * ((k == 0 ? p.x : k == 1 ? p.y : p.z) - 0.5);
        }
        EXPECT_NEAR(length, 1.0, 1e-6) << v;
        EXPECT_NEAR(outward, 0.5, 1e-6) << v;
    }

    const double up[] = {0, 1, 0};
    geo::Attribute* pointN = in().addAttribute(AttributeOwner::Point, "N", Storage::Double, 3, 4, up);
    // One point gets its own x so that each vertex can be traced to its point. (0.25, 1, 0) is not
    // of unit length, so the exact comparison also shows that given normals are not normalized.
    pointN->setFromDouble(5, 0, 0.25);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const double x = in().vertexPoint.get(v, 0) == 5 ? 0.25 : 0.0;
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "N", v), (std::vector<double>{x, 1, 0})) << v;
    }

    const double wideUp[] = {0, 1, 0, 9};
    // The point N is still on the input, so this shows that a vertex N wins over it. The fourth
    // component, 9, must be cut off.
    geo::Attribute* wide = in().addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 4, 0, wideUp);
    wide->setFromDouble(3, 2, -1);
    cook();
    const geo::Attribute* replaced = out().findAttribute(AttributeOwner::Vertex, "N");
    EXPECT_EQ(replaced->tupleSize, 3);
    EXPECT_EQ(replaced->storage, Storage::Float);
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "N", 3), (std::vector<double>{0, 1, -1}));
}

TEST_F(BakerCook, FlattensAThreeComponentUv) {
    struct Case {
        AttributeOwner owner;
        int64_t size;
    };
    for (const Case c : {Case{AttributeOwner::Vertex, 2}, Case{AttributeOwner::Vertex, 3},
                         Case{AttributeOwner::Point, 3}, Case{AttributeOwner::Point, 4}}) {
        SCOPED_TRACE(c.size);
        // Both owners are cleared, or the uv of the previous case would still be there beside the
        // new one.
        in().attributes(AttributeOwner::Vertex).remove("uv");
        in().attributes(AttributeOwner::Point).remove("uv");
        addUv(c.owner, c.size);
        cook();
        const double values[] = {5, 10, 7, 7};
        std::vector<double> expected(values, values + c.size);
        // The third component is zeroed and a fourth is kept: (5, 10, 7, 7) becomes (5, 10, 0, 7).
        if (c.size >= 3) {
            expected[2] = 0;
        }
        EXPECT_EQ(tupleOf(out(), c.owner, "uv", 5), expected);
    }
}

TEST_F(BakerCook, PaintsEveryVertexWhite) {
    addUv(AttributeOwner::Vertex, 2);
    const double red[] = {1, 0, 0};
    for (AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        in().addAttribute(owner, "Cd", Storage::Float, 3, 5, red);
    }
    cook();
    for (AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        EXPECT_EQ(out().findAttribute(owner, "Cd"), nullptr);
    }
    const geo::Attribute* cd = out().findAttribute(AttributeOwner::Vertex, "Cd");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->typeInfo, geo::kTypeInfoColor);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "Cd", v), (std::vector<double>{1, 1, 1}));
    }
}

TEST_F(BakerCook, ResolutionPresets) {
    struct Case {
        double preset;
        double expected;
    };
    // A preset from 0 to 5 gives 256 * 2^preset, so 3 gives 2048. 6 and -1 are outside the menu
    // and change nothing; they expect the 8192 left by the case before them, so the order of the
    // cases matters.
    for (const Case c : {Case{3, 2048}, Case{0, 256}, Case{5, 8192}, Case{6, 8192}, Case{-1, 8192}}) {
        setParm(node, "parm", 0, c.preset);
        node.menuAction("parm");
        EXPECT_EQ(node.findParm("i2Resolution")->evalNumeric(0), c.expected) << c.preset;
        EXPECT_EQ(node.findParm("i2Resolution")->evalNumeric(1), c.expected) << c.preset;
    }
    setParm(node, "parm", 0, 1);
    node.menuAction("mBakeMode");
    EXPECT_EQ(node.findParm("i2Resolution")->evalNumeric(0), 8192);
}

TEST_F(BakerCook, ExecuteReplacesTheMessagesEachOnce) {
    test::ScratchDir dir;
    addUv(AttributeOwner::Vertex, 2);
    setParm(node, "bDiffuse", 0, 1);
    setParm(node, "opacitytracing", 0, 1);
    setParm(node, "i2Resolution", 0, 4);
    setParm(node, "i2Resolution", 1, 4);
    sop_test::setText(node, "sOutputFile", dir.file("$(CHANNEL)").c_str());
    node.pressButton("execute");
    node.pressButton("execute");
    node.pressButton("vop_forcecompile");
    const TrackedVector<NodeMessage> messages = node.messages();
    // Two presses of execute leave one set of messages, and vop_forcecompile neither adds nor
    // clears any. An enabled material map is only a warning here, while selecting one by index
    // makes the bake fail. Colour fails to write as well, but the last failure, ao, is the one
    // kept.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, kMessageWarning);
    EXPECT_EQ(messages[0].text, "Material maps are not supported: diffuse");
    EXPECT_EQ(messages[1].text, "Opacity Maps Affect Tracing is not supported.");
    EXPECT_EQ(messages[2].kind, kMessageError);
    EXPECT_EQ(std::string(messages[2].text),
              "Cannot write " + dir.file("ao") + ": unsupported image format (only .png and .exr)");

    sop_test::setText(node, "sOutputFile", dir.file("$(CHANNEL).png").c_str());
    node.pressButton("execute");
    EXPECT_EQ(node.messages().size(), 2u) << "a bake that succeeds adds no error";
    EXPECT_EQ(dir.entries(), 2u);

    MapsBaker lone(12, TrackedString("maps_baker2"), &strings, 0);
    lone.pressButton("execute");
    ASSERT_EQ(lone.messages().size(), 1u);
    EXPECT_EQ(lone.messages()[0].text, "Not enough sources specified.");
    EXPECT_EQ(lone.cookCount(), 0);
}

}  // namespace
}  // namespace zv
