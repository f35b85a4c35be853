#include <gtest/gtest.h>

#include <string>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

constexpr int32_t kLinks = 300;

// Geometry objects whose float spares read each other through absolute ch() paths.
class RenameChainTest : public GraphTest {
protected:
    // A float spare on `id` named `name`, driven by `expression` when one is given; its index.
    int32_t spare(int32_t id, const std::string& name, const std::string& expression = {}) {
        SpareParmTemplate r{};
        r.type = kSpareFloat;
        r.name = name.c_str();
        r.size = 1;
        int32_t index = -1;
        EXPECT_EQ(session.addSpareParm(id, r, -1, &index), Result::Success) << message();
        if (!expression.empty()) {
            EXPECT_EQ(session.setParmExpression(id, index, 0, expression.c_str(), nullptr, false),
                      Result::Success)
                << expression;
        }
        return index;
    }

    // s0 ... s<kLinks-1> on `id`, each s<i> = ch("/obj/<node>/s<i-1>") + 1; the index of s0.
    int32_t chain(int32_t id, const std::string& node) {
        const int32_t first = spare(id, "s0");
        for (int32_t i = 1; i < kLinks; ++i) {
            spare(id, "s" + std::to_string(i), link(node, i));
        }
        return first;
    }

    static std::string link(const std::string& node, int32_t i) {
        return "ch(\"/obj/" + node + "/s" + std::to_string(i - 1) + "\") + 1";
    }

    std::string expressionOf(int32_t id, const std::string& name) {
        TrackedString text;
        EXPECT_EQ(session.parmExpression(id, name.c_str(), 0, nullptr, &text), Result::Success);
        return std::string(text);
    }

    double valueOf(int32_t id, const std::string& name) { return parm(id, name.c_str()).evalNumeric(0); }
};

TEST_F(RenameChainTest, RenamesKeepALongChainLinkedAndAcyclic) {
    const int32_t g = geo("g");
    const int32_t first = chain(g, "g");
    const std::string last = "s" + std::to_string(kLinks - 1);
    const char* names[] = {"h", "g", "chain_2"};
    double start = 0.0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(session.renameNode(g, name), Result::Success);
        for (int32_t i = 1; i < kLinks; ++i) {
            ASSERT_EQ(expressionOf(g, "s" + std::to_string(i)), link(name, i));
        }
        start += 2.0;
        parm(g, "s0").setNumeric(0, start);
        EXPECT_DOUBLE_EQ(valueOf(g, last), start + kLinks - 1);
        // The links kept their edges: closing the chain is still a cycle.
        const std::string closing = "ch(\"/obj/" + std::string(name) + "/" + last + "\")";
        EXPECT_EQ(session.setParmExpression(g, first, 0, closing.c_str(), nullptr, false),
                  Result::ExpressionRejected);
        EXPECT_DOUBLE_EQ(valueOf(g, last), start + kLinks - 1);
    }
}

TEST_F(RenameChainTest, ARenameThatWouldCloseACycleLeavesTheNewReferenceUnresolved) {
    // a.v = ch("/obj/b/v") + 1 names nothing yet; c.v = ch("/obj/a/v") + 1.
    const int32_t a = geo("a");
    const int32_t c = geo("c");
    spare(a, "v", "ch(\"/obj/b/v\") + 1");
    spare(c, "v", "ch(\"/obj/a/v\") + 1");
    EXPECT_DOUBLE_EQ(valueOf(c, "v"), 2.0);

    // Named b, c closes the loop through a's reference: that one stays unresolved.
    ASSERT_EQ(session.renameNode(c, "b"), Result::Success);
    EXPECT_DOUBLE_EQ(valueOf(a, "v"), 1.0);
    EXPECT_DOUBLE_EQ(valueOf(c, "v"), 2.0);
    EXPECT_EQ(expressionOf(a, "v"), "ch(\"/obj/b/v\") + 1");
}

}  // namespace
}  // namespace zv::test
