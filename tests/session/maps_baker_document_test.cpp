/*
 * Checks that a maps baker's parameters come back unchanged from a saved document. The test grows
 * the custom attribute list, moves the parameters off their old values, saves, loads the text into
 * a second session and saves again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nodes/params/type_codes.h"
#include "session/graph_load.h"
#include "session/graph_test_support.h"

namespace zv::test {
namespace {

// Every numeric component and string of a maps baker moved off its
// default, custom attribute instances included, survives a save and load.
TEST_F(GraphTest, MapsBakerParametersSurviveADocument) {
    const int32_t baker = create(geo("geo1"), "maps_baker", "baker1");
    ASSERT_GE(baker, 0);
    NodeBase& node = *session.getNode(baker);
    params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->name == "folder3") {
            // Done before the values are changed, so that the parameters of both instances are in
            // the list for the next loop.
            ASSERT_TRUE(list.setInstanceCount(i, 2));
        }
    }
    int changed = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        params::Parm* p = list.parmAt(i);
        if (!p || p->type == params::kTypeButton || p->type == params::kTypeMultiparm ||
            p->type == params::kTypeFolder || p->type == params::kTypeFolderSet ||
            p->type == params::kTypeLabel) {
            continue;
        }
        for (int32_t c = 0; c < p->size; ++c) {
            if (p->type == params::kTypeString) {
                p->setString(c, TrackedString("changed_") + p->name);
            } else if (p->type == params::kTypeToggle) {
                p->setNumeric(c, p->evalNumeric(c) == 0 ? 1 : 0);
            } else if (p->type == params::kTypeMenu) {
                p->setNumeric(c, p->evalNumeric(c) == 0 ? 1 : 0);
            } else {
                // Values a float holds exactly, stepping down where a
                // strict upper end refuses the step up.
                const double old = p->evalNumeric(c);
                const double step = p->type == params::kTypeFloat ? 0.5 : 1.0;
                p->setNumeric(c, std::floor(old) + step);
                // An unchanged value means the step had no effect. With a strict maximum of 90, an
                // old 90 refuses 90.5 and gets 89.5; an old 0.5 steps onto itself and gets -0.5.
                if (p->evalNumeric(c) == old) {
                    p->setNumeric(c, std::floor(old) - step);
                }
            }
            changed += p->evalNumeric(c) != 0 || p->type == params::kTypeString ? 1 : 0;
        }
    }
    // Guards against a loop that skipped nearly everything.
    EXPECT_GT(changed, 100);
    const std::string saved = document();
    // Comparing two saves cannot reveal a value that both leave out, so a few are looked up in the
    // text itself.
    for (const char* row : {"\"changed_sCustomAttribute2\"", "\"numrays\": 51", "\"conewidth\": 89.5",
                            "\"samplesscalar\": 2", "\"fFlatbias\": 0.5", "\"depth2\": \"0\""}) {
        EXPECT_NE(saved.find(row), std::string::npos) << row;
    }
    Session other(8);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success) << message(other);
    EXPECT_EQ(document(other), saved);
}

}  // namespace
}  // namespace zv::test
