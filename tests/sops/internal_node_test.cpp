/*
 * Checks InternalNode, which wraps an operator in a private network with its own sources, lets the
 * owner set inputs and parameters, and cooks it on demand. A Probe operator with a selectable
 * ending stands in for the real one and counts cooks and releases, which makes the failure and
 * cleanup rules visible. Geometry goes in through setInput, cook reports success or an error text,
 * and output is read afterwards. The closing test runs the same path with the Normal operator.
 */
#include "sops/internal_node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/cook_error.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/normals/normals_test_geometry.h"
#include "nodes/params/builders.h"
#include "sops/measure/normal.h"

namespace zv {
namespace {

// How the probe's cook ends.
enum class Outcome { Success, NullText, EmptyText, Text, OtherException };

// An operator whose cook copies input 0 (or empties its output) and then
// ends as told; it counts its cooks and releases.
class Probe : public SopNode {
public:
    Probe(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 3, 1) {
        // These parameters cover the kinds the setters tell apart. Only size has more than one
        // component, and its name is added twice, which ParameterWritesTakeTheFirstOfTheName
        // relies on.
        params::addIntParm(parms(), "count", "Count", nullptr, 1);
        params::addToggleParm(parms(), "flag", "Flag", 0);
        const params::MenuItem items[] = {{0, TrackedString("a"), TrackedString("A")},
                                          {1, TrackedString("b"), TrackedString("B")}};
        params::addMenuParm(parms(), "mode", "Mode", items, 2, 0);
        params::addFloatParm(parms(), "size", "Size", nullptr, 3);
        parms().add(params::Template(params::kTypeString, 1, "label", "Label", TrackedString("x")));
        params::addFloatParm(parms(), "size", "Second Size", nullptr, 3);
    }

    void cook() override {
        // Counted before anything can throw, so failed cooks are included.
        ++cooks;
        copyInputGeometry(*this, 0);
        switch (outcome) {
            case Outcome::Success:
                return;
            case Outcome::NullText:
                throw CookError{};
            case Outcome::EmptyText:
                throw CookError{""};
            case Outcome::Text:
                throw CookError{"Probe failed."};
            case Outcome::OtherException:
                // Not a CookError, so InternalNode::cook lets it through to the caller instead of
                // turning it into a text.
                throw std::runtime_error("other");
        }
    }
    void releaseCookBuffers() override {
        // Counts the call and still runs the base release, so the probe frees its buffers like any
        // other operator.
        ++releases;
        SopNode::releaseCookBuffers();
    }

    Outcome outcome = Outcome::Success;
    int cooks = 0;
    int releases = 0;
};

class InternalNodeTest : public testing::Test {
protected:
    // A fixture member outlives the networks that the tests make as locals, which keep a pointer
    // to it.
    StringsTable strings;
};

TEST_F(InternalNodeTest, BuildsAPrivateNetworkOfTheGivenSourceCount) {
    // The probe has three inputs, so these counts run from none connected to all of them, plus a
    // negative one.
    for (int32_t n : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        InternalNode<Probe> inner(77, &strings, n);
        EXPECT_EQ(inner.node.name(), "__internal");
        EXPECT_EQ(inner.node.parentId(), -1);
        EXPECT_EQ(inner.node.id(), 77u);
        EXPECT_EQ(inner.node.strings(), &strings);
        // A negative count is treated as 0 and makes no sources.
        const int32_t expected = n < 0 ? 0 : n;
        ASSERT_EQ(static_cast<int32_t>(inner.sources.size()), expected);
        for (int32_t i = 0; i < inner.node.inputCount(); ++i) {
            const InputSlot& slot = inner.node.inputs()[static_cast<size_t>(i)];
            if (i < expected) {
                const InternalSource& source = *inner.sources[static_cast<size_t>(i)];
                // Input i must be wired to output 0 of source i, in order, because setInput
                // addresses the sources by that same index.
                EXPECT_EQ(slot.source, &source);
                EXPECT_EQ(slot.output, 0);
                EXPECT_EQ(source.name(), "__input");
                EXPECT_EQ(source.parentId(), -1);
                EXPECT_EQ(source.id(), 77u);
                EXPECT_EQ(source.inputCount(), 0);
                EXPECT_EQ(source.outputCount(), 1);
            } else {
                // Inputs past the requested count stay unconnected, so the operator sees them as
                // missing rather than as empty geometry.
                EXPECT_EQ(slot.source, nullptr) << i;
            }
        }
    }
}

TEST_F(InternalNodeTest, FailureTextAndRelease) {
    struct Case {
        Outcome outcome;
        bool result;
        const char* text;
    };
    const Case cases[] = {
        {Outcome::Success, true, "earlier"},
        {Outcome::NullText, false, "Internal cook failed."},
        {Outcome::EmptyText, false, "Internal cook failed."},
        {Outcome::Text, false, "Probe failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // A new network per case starts both counters at 0, so the checks for 1 below mean exactly
        // one cook and one release.
        InternalNode<Probe> inner(1, &strings, 1);
        inner.node.outcome = c.outcome;
        TrackedString text("earlier");
        // On success the caller's text stays as it was. A null or empty error text is replaced by
        // a general one, so a failure never comes back without a message.
        EXPECT_EQ(inner.cook(text), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(inner.node.cooks, 1);
        // The release happens after a failed cook too, so the owner need not clean up.
        EXPECT_EQ(inner.node.releases, 1);
    }
}

TEST_F(InternalNodeTest, OtherExceptionsReachTheOwnerWithTheTextKept) {
    InternalNode<Probe> inner(1, &strings, 1);
    inner.node.outcome = Outcome::OtherException;
    TrackedString text("earlier");
    EXPECT_THROW(inner.cook(text), std::runtime_error);
    // The text is written only for a CookError, so with another exception the caller keeps its
    // earlier value.
    EXPECT_EQ(text, "earlier");
}

TEST_F(InternalNodeTest, OutputStaysReadableAfterTheRelease) {
    // Two sources, but only the first gets geometry. The second shows what an input that was never
    // fed delivers.
    InternalNode<Probe> inner(1, &strings, 2);
    geo::Detail fed(&strings);
    fed.setPointCount(5);
    inner.setInput(0, fed);
    TrackedString text;
    ASSERT_TRUE(inner.cook(text));
    EXPECT_EQ(inner.node.releases, 1);
    ASSERT_NE(inner.output(), nullptr);
    // The release drops working buffers but not the result, so the 5 copied points can still be
    // read.
    EXPECT_EQ(inner.output()->pointCount(), 5);
    // A source given no geometry feeds the empty geometry it was made with.
    EXPECT_EQ(inner.sources[1]->output()->pointCount(), 0);
}

TEST_F(InternalNodeTest, TwoUsesAreIndependentNetworks) {
    InternalNode<Probe> first(1, &strings, 1);
    InternalNode<Probe> second(1, &strings, 1);
    geo::Detail a(&strings);
    a.setPointCount(2);
    geo::Detail b(&strings);
    b.setPointCount(7);
    first.setInput(0, a);
    second.setInput(0, b);
    // Only the second network is told to fail. The first must still return true and keep its own 2
    // points, which shared sources or state would upset.
    second.node.outcome = Outcome::Text;
    TrackedString text;
    EXPECT_TRUE(first.cook(text));
    EXPECT_FALSE(second.cook(text));
    EXPECT_NE(first.sources[0].get(), second.sources[0].get());
    EXPECT_EQ(first.output()->pointCount(), 2);
    EXPECT_EQ(second.node.cooks, 1);
    EXPECT_EQ(first.node.cooks, 1);
}

TEST_F(InternalNodeTest, ParameterWritesByNameAndKind) {
    struct Case {
        const char* write;  // "int", "toggle", "numeric", "float" or "string"
        const char* name;
        int32_t component;
        bool written;
    };
    // The int setter also accepts toggles and menus, and the numeric one takes any of these kinds
    // except strings. The toggle, float and string setters accept only their own kind. A component
    // outside the range, an unknown name or a null name gives false: size has components 0 to 2,
    // so 2 is written while 3 and -1 are refused.
    const Case cases[] = {
        {"int", "count", 0, true},     {"int", "flag", 0, true},         {"int", "mode", 0, true},
        {"int", "size", 0, false},     {"int", "label", 0, false},       {"int", "count", 1, false},
        {"int", "missing", 0, false},  {"float", "size", 2, true},       {"float", "size", 3, false},
        {"float", "size", -1, false},  {"float", "count", 0, false},     {"string", "label", 0, true},
        {"string", "count", 0, false}, {"string", "label", 1, false},    {"string", nullptr, 0, false},
        {"toggle", "flag", 0, true},   {"toggle", "count", 0, false},    {"toggle", "mode", 0, false},
        {"toggle", "size", 0, false},  {"toggle", "flag", 1, false},     {"numeric", "size", 1, true},
        {"numeric", "count", 0, true}, {"numeric", "mode", 0, true},     {"numeric", "label", 0, false},
        {"numeric", "size", 3, false}, {"numeric", "missing", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write) + " " + (c.name ? c.name : "null") + " " +
                     std::to_string(c.component));
        InternalNode<Probe> inner(1, &strings, 0);
        const std::string write = c.write;
        bool written = false;
        if (write == "int") {
            written = inner.setInt(c.name, c.component, 1);
        } else if (write == "toggle") {
            written = inner.setToggle(c.name, c.component, true);
        } else if (write == "numeric") {
            written = inner.setNumeric(c.name, c.component, 1.0);
        } else if (write == "float") {
            written = inner.setFloat(c.name, c.component, 2.5);
        } else {
            written = inner.setString(c.name, c.component, "y");
        }
        EXPECT_EQ(written, c.written);
        if (!written) {
            // A refused write may have named no existing parameter, so there is nothing to read
            // back.
            continue;
        }
        const params::Parm* parm = inner.node.findParm(c.name);
        if (write == "string") {
            EXPECT_EQ(parm->getString(c.component), "y");
        } else {
            // Apart from the float setter, which writes 2.5, the numeric kinds are given 1 or
            // true, and both read back as 1.0.
            EXPECT_EQ(parm->evalNumeric(c.component), write == "float" ? 2.5 : 1.0);
        }
    }
}

TEST_F(InternalNodeTest, ParameterWritesTakeTheFirstOfTheName) {
    InternalNode<Probe> inner(1, &strings, 0);
    ASSERT_TRUE(inner.setFloat("size", 1, 4.0));
    const params::ParmsList& list = inner.node.parms();
    int found = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Parm* parm = list.parmAt(i);
        if (parm->name == "size") {
            // The first size holds the written 4.0, while the second keeps its default of 0.0.
            EXPECT_EQ(parm->evalNumeric(1), found == 0 ? 4.0 : 0.0);
            ++found;
        }
    }
    // Makes sure both parameters were visited, since the loop would also pass if the list held
    // only one.
    EXPECT_EQ(found, 2);
}

// A private network fed and cooked, then destroyed.
void useOnce(Outcome outcome) {
    // Declared before the network so that it is destroyed after it.
    StringsTable strings;
    InternalNode<Probe> inner(1, &strings, 3);
    geo::Detail fed(&strings);
    fed.setPointCount(3000);
    // The probe copies input 0, so these points stay out of its output and test the memory held on
    // the source side.
    inner.setInput(2, fed);
    inner.node.outcome = outcome;
    TrackedString text;
    // The return value is ignored because only the memory left after destruction matters, whether
    // the cook succeeded or not.
    inner.cook(text);
}

TEST(InternalNode, DestructionReturnsEveryTrackedByte) {
    // The first use sets up process-wide tables that stay.
    useOnce(Outcome::Success);
    const uint64_t start = MemoryTracker::liveBytes();
    for (const Outcome outcome : {Outcome::Success, Outcome::Text}) {
        useOnce(outcome);
        // The same starting figure serves both rounds, so a leak in the first would show up in the
        // second as well.
        EXPECT_EQ(MemoryTracker::liveBytes(), start);
    }
}

TEST_F(InternalNodeTest, PrivateNormalCooksOnAnInternalSource) {
    // Uses an operator that computes something, to show that the internal source is enough for it
    // to cook without a surrounding network.
    InternalNode<Normal> inner(5, &strings, 1);
    geo::Detail cube(&strings);
    normals_test::buildCube(cube);
    inner.setInput(0, cube);
    TrackedString text("kept");
    ASSERT_TRUE(inner.cook(text)) << text;
    EXPECT_EQ(text, "kept");
    ASSERT_NE(inner.output(), nullptr);
    EXPECT_EQ(inner.output()->pointCount(), cube.pointCount());
    // The vertex attribute N shows that the operator really ran, since a plain copy of the cube
    // would also pass the point count check.
    EXPECT_NE(inner.output()->findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
}

}  // namespace
}  // namespace zv
