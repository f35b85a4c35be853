// An operator with one parameter of each kind that channels care about, and
// a fixture that addresses parameters by name.
#pragma once

#include <string>
#include <vector>

#include "nodes/params/builders.h"
#include "session/session_test_support.h"

namespace zv::test {

// Parameters: "f" (three floats 1, 2, 3), "n" (int 4), "label" (string),
// "press" (button), "items" (multiparm of "v#" floats). A press records its
// name and the point count of the input it sees, and may add a parameter.
class ChannelsSop : public SopNode {
public:
    ChannelsSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 1, 1) {
        params::ParmsList& list = parms();
        const double f[] = {1, 2, 3};
        params::addFloatParm(list, "f", "F", f, 3);
        const int n[] = {4};
        params::addIntParm(list, "n", "N", n, 1);
        list.add(params::Template(params::kTypeString, 1, "label", "Label", TrackedString("text")));
        params::addButtonParm(list, "press", "Press");
        params::beginMultiparm(list, "items", "Items", 0, 1);
        const double v[] = {0};
        params::addFloatParm(list, "v#", "Value", v, 1);
        list.endMultiparm();
    }

    void cook() override {
        copyInputGeometry(*this, 0);
        countCook();
    }
    void pressButton(const char* name) override {
        pressed.emplace_back(name ? name : "(null)");
        const InputSlot& slot = inputs()[0];
        const auto* source = dynamic_cast<const SopNode*>(slot.source);
        const geo::Detail* input = source ? source->outputGeo(slot.output) : nullptr;
        inputPoints = input ? input->pointCount() : -1;
        if (addOnPress) {
            parms().add(
                params::Template(params::kTypeFloat, 1, "added", "Added", TrackedVector<double>{5.0}));
        }
    }

    std::vector<std::string> pressed;
    int64_t inputPoints = -2;
    bool addOnPress = false;
};

inline const OperatorType kChannelsSopType{"channels", OperatorLevel::Sop, &makeSopNode<ChannelsSop>};

class ParmChannelsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        op = sop(geo1, "op", kChannelsSopType);
    }

    // Index of the first parameter named `name`; fails the test when there is none.
    int32_t index(int32_t id, const char* name) {
        const params::ParmsList& list = session.getNode(id)->parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    params::Parm& parm(int32_t id, const char* name) { return *session.getNode(id)->findParm(name); }
    // The expression text of a component, "" when it has none.
    std::string expression(int32_t id, const char* name, int32_t c) {
        bool has = false;
        TrackedString text("left over");
        EXPECT_EQ(session.parmExpression(id, name, c, &has, &text), ZV_RESULT_SUCCESS);
        EXPECT_EQ(has, !text.empty());
        return std::string(text);
    }
    ch::KeyList keys(int32_t id, const char* name, int32_t c) {
        ch::KeyList out;
        EXPECT_EQ(session.parmKeys(id, index(id, name), c, &out), ZV_RESULT_SUCCESS);
        return out;
    }
    static ch::Key key(double time, double value) {
        ch::Key k;
        k.time = time;
        k.value = value;
        k.inValue = value;
        k.valueTied = 1;
        k.function = ch::kLinear;
        return k;
    }

    int32_t geo1 = -1;
    int32_t op = -1;
};

}  // namespace zv::test
