// A geometry operator with several multiparms and a fixture for the session's
// multiparm tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "nodes/params/builders.h"
#include "session/multiparm_links.h"
#include "session_test_support.h"

namespace zv::test {

// Parameters, all multiparms empty at first: "n" (children "p#" and "q#",
// three floats each), "m" ("v#", one float defaulting to 1), "z" (first
// instance 0, "z#" int), "bare" (no children), "f" (a float), "wide" ("w#",
// five floats), "strs" ("s#", a string).
class MultiSop : public SopNode {
public:
    MultiSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 0, 1) {
        params::ParmsList& list = parms();
        params::beginMultiparm(list, "n", "N", 0, 1);
        params::addFloatParm(list, "p#", "P", nullptr, 3);
        params::addFloatParm(list, "q#", "Q", nullptr, 3);
        list.endMultiparm();
        params::beginMultiparm(list, "m", "M", 0, 1);
        const double one = 1.0;
        params::addFloatParm(list, "v#", "V", &one, 1);
        list.endMultiparm();
        params::beginMultiparm(list, "z", "Z", 0, 0);
        params::addIntParm(list, "z#", "Z", nullptr, 1);
        list.endMultiparm();
        params::beginMultiparm(list, "bare", "Bare", 0, 1);
        list.endMultiparm();
        const double three = 3.0;
        params::addFloatParm(list, "f", "F", &three, 1);
        params::beginMultiparm(list, "wide", "Wide", 0, 1);
        params::addFloatParm(list, "w#", "W", nullptr, 5);
        list.endMultiparm();
        params::beginMultiparm(list, "strs", "Strings", 0, 1);
        list.add(params::Template(params::kTypeString, 1, "s#", "S", TrackedString()));
        list.endMultiparm();
    }
    void cook() override { countCook(); }
};

inline const OperatorType kMultiSopType{"multisop", OperatorLevel::Sop, &makeSopNode<MultiSop>};

class MultiparmSessionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        network = geo("net");
    }

    int32_t multi(const char* name) { return sop(network, name, kMultiSopType); }
    params::ParmsList& list(int32_t id) { return session.getNode(id)->parms(); }
    int32_t index(int32_t id, const char* parm) {
        params::ParmsList& l = list(id);
        for (int32_t i = 0; i < l.count(); ++i) {
            if (l.parmAt(i)->name == parm) {
                return i;
            }
        }
        return -1;
    }
    params::Parm& parm(int32_t id, const char* name) {
        params::Parm* p = session.getNode(id)->findParm(name);
        if (!p) {
            throw std::logic_error(std::string("no parameter ") + name);
        }
        return *p;
    }
    int32_t count(int32_t id, const char* multiparm) {
        return multiparmInstanceCount(list(id), index(id, multiparm));
    }
    // The expression on a component, or "" without one.
    std::string expression(int32_t id, const char* name, int32_t component) {
        TrackedString text;
        if (!session.channels().expression(&parm(id, name), component, &text)) {
            return "";
        }
        return std::string(text);
    }
    void setExpression(int32_t id, const char* name, const char* text) {
        TrackedString error;
        ASSERT_TRUE(session.channels().setExpression(session.getNode(id), &parm(id, name), 0, text, &error))
            << error;
    }

    int32_t network = -1;
};

}  // namespace zv::test
