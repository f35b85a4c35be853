#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nodes/params/type_codes.h"
#include "session/session_test_support.h"

// Every float parameter component of every operator of the catalog, set to
// NaN, +inf and -inf one at a time, on a small input that holds a non-finite
// point: every cook ends, done or failed with a text of its own, and none
// crashes (the sanitizer trees also see no undefined conversion or access).

namespace zv::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNonFinite[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf};

// Two quads side by side and an open polyline that starts at their shared
// far corner; `bad` gives that corner a non-finite height.
class SmallInputSop : public SopNode {
public:
    SmallInputSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 0, 1) {}

    void cook() override {
        static const double kPoints[][3] = {{0, 0, 0}, {1, 0, 0},   {2, 0, 0},   {0, 0, 1},    {1, 0.2, 1},
                                            {2, 0, 1}, {2, 0.5, 2}, {1.5, 1, 3}, {0.5, 1, 3.5}};
        static const int64_t kVertices[] = {0, 1, 4, 3, 1, 2, 5, 4, 5, 6, 7, 8};
        geo::Detail& d = *output();
        d.clear();
        d.setPointCount(9);
        for (int64_t p = 0; p < 9; ++p) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(p, k, kPoints[p][k]);
            }
        }
        if (bad) {
            d.P()->setFromDouble(5, 1, *bad);
        }
        d.setVertexAndPrimitiveCounts(12, 3);
        for (int64_t v = 0; v < 12; ++v) {
            d.setVertexPoint(v, kVertices[v]);
        }
        d.setPrimitive(0, 0, 4, true);
        d.setPrimitive(1, 4, 4, true);
        d.setPrimitive(2, 8, 4, false);
        countCook();
    }

    std::optional<double> bad;
};

const OperatorType kSmallInputType{"smallinput", OperatorLevel::Sop, &makeSopNode<SmallInputSop>};

struct FloatComponent {
    int32_t parm;
    int32_t component;
};

std::string describe(double v) {
    return std::isnan(v) ? "nan" : (v > 0 ? "+inf" : "-inf");
}

// One operator of the catalog with every input fed by the small input.
class NonFiniteParmsTest : public SessionTest, public testing::WithParamInterface<const OperatorType*> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        const OperatorType& type = *GetParam();
        const bool object = type.level == OperatorLevel::Object;
        const int32_t parent = object ? 0 : geo("geo1");
        int32_t id = -1;
        ASSERT_EQ(session.createNodeOfType(parent, &type, "op1", false, &id, false), Result::Success);
        op = id;
        if (object) {
            return;
        }
        source = sop(parent, "input1", kSmallInputType);
        for (int32_t i = 0; i < session.getNode(op)->inputCount(); ++i) {
            ASSERT_EQ(session.connectInput(op, i, source, 0), Result::Success);
        }
    }

    std::vector<FloatComponent> floatComponents() {
        std::vector<FloatComponent> out;
        const params::ParmsList& parms = session.getNode(op)->parms();
        for (int32_t i = 0; i < parms.count(); ++i) {
            const params::Parm* p = parms.parmAt(i);
            if (p && p->type == params::kTypeFloat) {
                for (int32_t c = 0; c < p->size; ++c) {
                    out.push_back({i, c});
                }
            }
        }
        return out;
    }

    void setBadPoint(std::optional<double> v) {
        if (source >= 0) {
            node<SmallInputSop>(source).bad = v;
            dirtyDownstream(session.getNode(source)->dirtyLink());
        }
    }

    // Cooks the operator: it ends done or failed, a failure with its own
    // text. False when the cook did not end.
    bool cookAndCheck(const std::string& what) {
        const int32_t state = cookAndWait(op);
        if (state != static_cast<int32_t>(CookState::Done) &&
            state != static_cast<int32_t>(CookState::Failed)) {
            ADD_FAILURE() << what << ": state " << state;
            return false;
        }
        if (state == static_cast<int32_t>(CookState::Failed)) {
            for (const NodeMessage& m : session.getNode(op)->messages()) {
                EXPECT_NE(std::string(m.text), "Cook failed") << what;
            }
        }
        return true;
    }

    int32_t op = -1;
    int32_t source = -1;
};

// Each value alone, then with the input's point holding the same value.
TEST_P(NonFiniteParmsTest, EveryFloatComponentTakesNanAndInfinities) {
    for (const double point : kNonFinite) {
        setBadPoint(point);
        ASSERT_TRUE(cookAndCheck("defaults, point " + describe(point)));
    }
    for (const FloatComponent& fc : floatComponents()) {
        params::Parm* parm = session.getNode(op)->parms().parmAt(fc.parm);
        const double kept = parm->values[static_cast<size_t>(fc.component)];
        const std::string name = std::string(parm->name) + "[" + std::to_string(fc.component) + "] ";
        for (const double v : kNonFinite) {
            parm->setNumeric(fc.component, v);
            setBadPoint(std::nullopt);
            ASSERT_TRUE(cookAndCheck(name + describe(v)));
            setBadPoint(v);
            ASSERT_TRUE(cookAndCheck(name + describe(v) + ", point " + describe(v)));
        }
        parm->setNumeric(fc.component, kept);
    }
}

std::vector<const OperatorType*> catalog() {
    std::vector<const OperatorType*> out;
    for (const OperatorType& type : operatorTypes()) {
        if (type.factory) {
            out.push_back(&type);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Catalog, NonFiniteParmsTest, testing::ValuesIn(catalog()),
                         [](const testing::TestParamInfo<const OperatorType*>& info) {
                             return std::string(info.param->level == OperatorLevel::Object ? "obj_"
                                                                                           : "sop_") +
                                    info.param->name;
                         });

}  // namespace
}  // namespace zv::test
