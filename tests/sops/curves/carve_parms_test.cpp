#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/carve.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    bool joinNext;
    bool labelNone;
};

const DeclaredParm kCarveParms[] = {
    {"group", "Group", kString, {}, false, false},
    {"arclen", "Carve Curves by Relative Arc Length", kToggle, {0}, false, false},
    {"firstu", "First U", kToggle, {1}, true, true},
    {"domainu1", "First U", kFloat, {0.25}, true, false},
    {"usedomainu1attrib", "Use First U Attrib", kMenu, {0}, false, true},
    {"domainu1attrib", "First U Attrib", kString, {}, false, false},
    {"secondu", "Second U", kToggle, {0}, true, true},
    {"domainu2", "Second U", kFloat, {0.75}, true, false},
    {"usedomainu2attrib", "Use Second U Attrib", kMenu, {0}, false, true},
    {"domainu2attrib", "Second U Attrib", kString, {}, false, false},
    {"firstv", "First V", kToggle, {0}, true, true},
    {"domainv1", "First V", kFloat, {0.25}, true, false},
    {"usedomainv1attrib", "Use First V Attrib", kMenu, {0}, false, true},
    {"domainv1attrib", "First V Attrib", kString, {}, false, false},
    {"secondv", "Second V", kToggle, {0}, true, true},
    {"domainv2", "Second V", kFloat, {0.75}, true, false},
    {"usedomainv2attrib", "Use Second V Attrib", kMenu, {0}, false, true},
    {"domainv2attrib", "Second V Attrib", kString, {}, false, false},
    {"onlybreakpoints", "", kMenu, {1}, false, false},
    {"divsu", "U Divisions", kInt, {2}, false, false},
    {"divsv", "V Divisions", kInt, {2}, false, false},
    {"allubreakpoints", "Cut At All Internal U Breakpoints", kToggle, {0}, false, false},
    {"allvbreakpoints", "Cut At All Internal V Breakpoints", kToggle, {0}, false, false},
    {"stdswitcher1", "", params::kTypeRadioFolderSet, {0}, false, false},
    {"stdswitcher", "Cut", kFolder, {}, false, false},
    {"keepin", "Keep Inside", kToggle, {1}, false, false},
    {"keepout", "Keep Outside", kToggle, {0}, false, false},
    {"stdswitcher_1", "Extract", kFolder, {}, false, false},
    {"extractop", "Extract Type", kMenu, {0}, false, false},
    {"keepOriginal", "Keep Original", kToggle, {0}, false, false},
};

class CarveParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(carve.parms(), name);
    }
    double value(const char* name) const { return carve.parms().findParm(name)->values[0]; }

    StringsTable strings;
    Carve carve{1, TrackedString("carve1"), &strings, 0};
};

TEST_F(CarveParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = carve.parms();
    ASSERT_EQ(list.count(), 30);
    for (int32_t i = 0; i < list.count(); ++i) {
        const DeclaredParm& e = kCarveParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), "") << e.name;
        } else {
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        EXPECT_EQ(t->disableWhen, "") << e.name;
        EXPECT_EQ(t->hideWhen, "") << e.name;
    }
    EXPECT_EQ(list.templateAt(23)->folderKind, params::kFolderRadio);
    for (const int32_t folder : {24, 27}) {
        EXPECT_EQ(list.templateAt(folder)->parent, 23) << folder;
        EXPECT_EQ(list.parmAt(folder)->size, 0) << folder;
    }
    for (const int32_t child : {25, 26}) {
        EXPECT_EQ(list.templateAt(child)->parent, 24) << child;
    }
    for (const int32_t child : {28, 29}) {
        EXPECT_EQ(list.templateAt(child)->parent, 27) << child;
    }
    EXPECT_EQ(carve.inputCount(), 1);
    EXPECT_EQ(carve.outputCount(), 1);
    EXPECT_EQ(carve.inputLabel(0), "Carve source");
}

TEST_F(CarveParmsTest, MenusStoreTheirValues) {
    const std::vector<std::string> sourceTokens = {"constant", "attrib", "scale"};
    const std::vector<std::string> sourceLabels = {"Constant", "Attribute", "Scale"};
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"usedomainu1attrib", sourceTokens, sourceLabels},
        {"usedomainu2attrib", sourceTokens, sourceLabels},
        {"usedomainv1attrib", sourceTokens, sourceLabels},
        {"usedomainv2attrib", sourceTokens, sourceLabels},
        {"onlybreakpoints", {"off", "on"}, {"off", "on"}},
        {"extractop",
         {"xisoparm", "xpoint", "xprofile"},
         {"Extract 3D Isoparametric Curve(s)", "Extract Point(s)", "Extract 2D Isoparametric Profile(s)"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

TEST_F(CarveParmsTest, RangesClampAtTheirStrictBounds) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"domainu1", 1.5, 1}, {"domainu1", -0.2, 0}, {"domainu2", 0.5, 0.5},
        {"domainv2", 2, 1},   {"divsu", 1, 2},       {"divsu", 50, 50},
        {"divsv", -3, 2},     {"divsv", 7, 7},       {"stdswitcher1", 1, 1},
    };
    for (const auto& c : cases) {
        setParm(carve, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
