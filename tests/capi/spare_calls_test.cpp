/*
 * Exercises the calls that add, rename and remove spare parameters and that insert and remove
 * multiparm instances, all on a null object. The fixture creates the object and notes how many
 * parameters it declares, so each test can measure its additions as a difference and address the
 * first spare parameter by that same number. The tests cover the order of error checks, the call
 * result texts, the numbering of ramp keys and the upper bound on them.
 */
#include <gtest/gtest.h>

#include <string>

#include "capi/capi_test_support.h"

namespace {

// A null object that takes the spare parameters.
class SpareCallsTest : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        object = create(0, "null", "null1");
        // Taken before anything is added, so it serves both as the base for spareCount and as the
        // index of the first spare parameter.
        declared = info(object).parmCount;
    }

    // The braces zero the fields not set here. The record holds the caller's pointer, so the name
    // must outlive its use.
    static ZV_SpareParmTemplate record(ZV_ParmType type, const char* name) {
        ZV_SpareParmTemplate r{};
        r.type = type;
        r.name = name;
        return r;
    }

    int32_t add(const ZV_SpareParmTemplate& r) {
        int32_t index = -1;
        EXPECT_EQ(zvAddSpareParm(session, object, &r, -1, &index), ZV_RESULT_SUCCESS) << callResult();
        return index;
    }

    std::string callResult() {
        int32_t length = 0;
        EXPECT_EQ(
            zvGetStatusStringBufLength(session, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ALL, &length),
            ZV_RESULT_SUCCESS);
        // The reported length counts the terminating zero: "Spare parameter added" has 21
        // characters, so length is 22 and the resize below drops one. The buffer keeps at least
        // one byte even for length 0.
        std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
        EXPECT_EQ(zvGetStatusString(session, ZV_STATUSTYPE_CALL_RESULT, out.data(), length),
                  ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
        return out;
    }

    int32_t spareCount() { return info(object).parmCount - declared; }

    ZV_NodeId object = -1;
    int32_t declared = 0;
};

TEST_F(SpareCallsTest, ChecksBeforeTheSessionAndResults) {
    const ZV_SpareParmTemplate amp = record(ZV_PARMTYPE_FLOAT, "amp");
    // Both the session and an argument are wrong here; the null argument must be reported first.
    EXPECT_EQ(zvAddSpareParm(9999, object, nullptr, -1, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRenameSpareParm(9999, object, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    // With a valid record, the unknown session is what gets reported. The null index pointer is no
    // error, as the successful add below shows.
    EXPECT_EQ(zvAddSpareParm(9999, object, &amp, -1, nullptr), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvRemoveSpareParm(9999, object, 0), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvRemoveSpareParms(9999, object), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvRenameSpareParm(9999, object, 0, "x"), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvInsertMultiparmInstance(9999, object, 0, 1), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvRemoveMultiparmInstance(9999, object, 0, 1), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvAddSpareParm(session, 9999, &amp, -1, nullptr), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvRemoveSpareParms(session, 9999), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvInsertMultiparmInstance(session, 9999, 0, 1), ZV_RESULT_INVALID_NODE);

    // Nothing has been added yet: removing all spares from a node without any succeeds.
    EXPECT_EQ(zvRemoveSpareParms(session, object), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Spare parameters removed");
    ASSERT_EQ(zvAddSpareParm(session, object, &amp, -1, nullptr), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Spare parameter added");
    EXPECT_EQ(spareCount(), 1);
    EXPECT_EQ(zvAddSpareParm(session, object, &amp, -1, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "Parameter name \"amp\" is already used by the node.");

    // Index 0 belongs to the declared parameters, which come before the spare ones.
    EXPECT_EQ(zvRemoveSpareParm(session, object, 0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "Only spare parameters can be removed.");
    EXPECT_EQ(zvRenameSpareParm(session, object, declared, ""), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "Invalid parameter name.");
    EXPECT_EQ(zvRenameSpareParm(session, object, declared, "gain"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Spare parameter renamed");
    uint8_t has = 0;
    // The lookup by the new name succeeds only if the rename took effect; the value of has is not
    // checked.
    EXPECT_EQ(zvParmHasExpression(session, object, "gain", 0, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvRemoveSpareParm(session, object, declared), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Spare parameter removed");
    EXPECT_EQ(spareCount(), 0);
}

TEST_F(SpareCallsTest, RampKeysInsertedAndRemoved) {
    ZV_SpareParmTemplate r = record(ZV_PARMTYPE_MULTIPARMLIST, "rmp");
    r.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    const int32_t ramp = add(r);
    // A new float ramp starts with two keys of three parameters each, plus the list itself: 1 + 2
    // * 3 = 7.
    EXPECT_EQ(spareCount(), 1 + 2 * 3);
    ASSERT_EQ(zvInsertMultiparmInstance(session, object, ramp, 3), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvInsertMultiparmInstance(session, object, ramp, 4), ZV_RESULT_SUCCESS);  // appends
    EXPECT_EQ(spareCount(), 1 + 4 * 3);
    // With four keys, an insert accepts 1 to 5, where 5 would append; 6 would leave a gap and 0 is
    // below the first number.
    EXPECT_EQ(zvInsertMultiparmInstance(session, object, ramp, 6), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvInsertMultiparmInstance(session, object, ramp, 0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvInsertMultiparmInstance(session, object, 0, 1), ZV_RESULT_INVALID_ARGUMENT);
    // The fourth key's position exists and the fifth's does not.
    uint8_t has = 0;
    EXPECT_EQ(zvParmHasExpression(session, object, "rmp4pos", 0, &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvParmHasExpression(session, object, "rmp5pos", 0, &has), ZV_RESULT_INVALID_ARGUMENT);

    ASSERT_EQ(zvRemoveMultiparmInstance(session, object, ramp, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(spareCount(), 1 + 3 * 3);
    // Three keys are left. Number 4 would do for an insert, which may append, but there is no
    // fourth key to remove.
    EXPECT_EQ(zvRemoveMultiparmInstance(session, object, ramp, 4), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRemoveMultiparmInstance(session, object, ramp + 1, 1), ZV_RESULT_INVALID_ARGUMENT);
}

// The instance bound through the calls: a ramp at 100000 keys takes no further key, in any place.
TEST_F(SpareCallsTest, InstancesStopAtTheBound) {
    constexpr int32_t kBound = 100000;
    ZV_SpareParmTemplate r = record(ZV_PARMTYPE_MULTIPARMLIST, "rmp");
    r.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    const int32_t ramp = add(r);
    const auto describe = [&] {
        ZV_ParmInfo parm{};
        EXPECT_EQ(zvGetParameters(session, object, &parm, ramp, 1), ZV_RESULT_SUCCESS);
        return parm;
    };
    const int32_t bound = kBound;
    // Writing the list's own integer value sets the number of instances, which fills the ramp in
    // one call instead of 99998 inserts.
    ASSERT_EQ(zvSetParmIntValues(session, object, &bound, describe().intValueStart, 1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(describe().instanceCount, kBound);
    const int32_t full = info(object).parmCount;

    const struct {
        const char* what;
        int32_t number;
    } refused[] = {{"first", 1}, {"middle", kBound / 2}, {"last", kBound}, {"appended", kBound + 1}};
    for (const auto& c : refused) {
        EXPECT_EQ(zvInsertMultiparmInstance(session, object, ramp, c.number), ZV_RESULT_INVALID_ARGUMENT)
            << c.what;
        EXPECT_EQ(describe().instanceCount, kBound) << c.what;
        EXPECT_EQ(info(object).parmCount, full) << c.what;
    }
    const int32_t above = kBound + 1;
    // Setting the count past the bound succeeds but is held at 100000, unlike an insert, which is
    // refused.
    EXPECT_EQ(zvSetParmIntValues(session, object, &above, describe().intValueStart, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(describe().instanceCount, kBound);

    // One removed makes room for exactly one.
    ASSERT_EQ(zvRemoveMultiparmInstance(session, object, ramp, 7), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvInsertMultiparmInstance(session, object, ramp, 7), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvInsertMultiparmInstance(session, object, ramp, 7), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(describe().instanceCount, kBound);
    EXPECT_EQ(info(object).parmCount, full);
}

}  // namespace
