/*
 * Checks the records that describe an object's parameters, using a light and a camera created
 * afresh for each test. A record fetched by name supplies the id, value start or choice start that
 * later calls take as an index, so the tests read the record first and then follow it into the
 * choices, tags or values. Along the way they pin down the order of argument checks, the clipping
 * of ranges and the layout of the flat value arrays. Disabled and hidden flags belong to the
 * moment of the call, so a record has to be fetched again after a write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

class ParmRecords : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        light = create(0, "hlight", "light1");
        cam = create(0, "cam", "cam1");
    }
    ZV_NodeId light = -1;
    ZV_NodeId cam = -1;
};

TEST_F(ParmRecords, ResultCodesInCheckOrder) {
    ZV_ParmInfo info{};
    ZV_ParmChoiceInfo choice{};
    int32_t handle = 0;
    uint8_t has = 0;
    const uint32_t noSession = 0xFFFFFFFFu;
    // With n records the valid indices run from 0 to n - 1, so n itself is the first one out of
    // range.
    const int32_t n = static_cast<int32_t>(records(light).size());
    struct Case {
        const char* what;
        ZV_Result got;
        ZV_Result want;
    };
    // The calls run while this table is built, and the loop below only compares. Many rows are
    // wrong in several ways at once, so the code returned tells which check comes first:
    // arguments, then session, then node, then the parameter index. In the "session" row, for
    // example, both the session and node 999 are bad, and the session is reported. Parameter
    // records starting past the end give FAILURE while choices give SUCCESS; that choices row also
    // uses a start and count whose sum does not fit in 32 bits.
    const Case cases[] = {
        {"null infos before the session", zvGetParameters(noSession, 999, nullptr, 0, 1),
         ZV_RESULT_INVALID_ARGUMENT},
        {"negative start", zvGetParameters(noSession, 999, &info, -1, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"count 0", zvGetParameters(noSession, 999, &info, 0, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"session", zvGetParameters(noSession, 999, &info, 0, 1), ZV_RESULT_INVALID_SESSION},
        {"node", zvGetParameters(session, 999, &info, 0, 1), ZV_RESULT_INVALID_NODE},
        {"start at the count", zvGetParameters(session, light, &info, n, 1), ZV_RESULT_FAILURE},
        {"last record", zvGetParameters(session, light, &info, n - 1, 1), ZV_RESULT_SUCCESS},
        {"choices null", zvGetParmChoiceLists(noSession, 999, nullptr, 0, 1), ZV_RESULT_INVALID_ARGUMENT},
        {"choices session", zvGetParmChoiceLists(noSession, 999, &choice, 0, 1), ZV_RESULT_INVALID_SESSION},
        {"choices node", zvGetParmChoiceLists(session, 999, &choice, 0, 1), ZV_RESULT_INVALID_NODE},
        {"choices past the end", zvGetParmChoiceLists(session, light, &choice, INT32_MAX, INT32_MAX),
         ZV_RESULT_SUCCESS},
        {"tag name null", zvGetParmTagName(noSession, 999, 0, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"tag name session", zvGetParmTagName(noSession, 999, 0, 0, &handle), ZV_RESULT_INVALID_SESSION},
        {"tag name node", zvGetParmTagName(session, 999, 0, 0, &handle), ZV_RESULT_INVALID_NODE},
        {"tag name parameter", zvGetParmTagName(session, light, n, 0, &handle), ZV_RESULT_INVALID_ARGUMENT},
        {"tag name negative parameter", zvGetParmTagName(session, light, -1, 0, &handle),
         ZV_RESULT_INVALID_ARGUMENT},
        {"tag value null name", zvGetParmTagValue(noSession, 999, 0, nullptr, &handle),
         ZV_RESULT_INVALID_ARGUMENT},
        {"tag value session", zvGetParmTagValue(noSession, 999, 0, "x", &handle), ZV_RESULT_INVALID_SESSION},
        {"tag value parameter", zvGetParmTagValue(session, light, n, "x", &handle),
         ZV_RESULT_INVALID_ARGUMENT},
        {"has tag null out", zvParmHasTag(noSession, 999, 0, "x", nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"has tag node", zvParmHasTag(session, 999, 0, "x", &has), ZV_RESULT_INVALID_NODE},
        {"has tag parameter", zvParmHasTag(session, light, n, "x", &has), ZV_RESULT_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

TEST_F(ParmRecords, RangeIsCutAtTheLastParameter) {
    const int32_t n = static_cast<int32_t>(records(cam).size());
    ASSERT_GT(n, 2);
    std::vector<ZV_ParmInfo> out(10);
    // The id -2 marks entries the call has not written, since written ones must hold the
    // parameter's index.
    for (ZV_ParmInfo& r : out) {
        r.id = -2;
    }
    // Only two records remain from n - 2, so the huge count must be cut to 2; otherwise the call
    // would write beyond the ten entries of the buffer.
    EXPECT_EQ(zvGetParameters(session, cam, out.data(), n - 2, INT32_MAX), ZV_RESULT_SUCCESS);
    EXPECT_EQ(out[0].id, n - 2);
    EXPECT_EQ(out[1].id, n - 1);
    for (size_t i = 2; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, -2) << i;
    }
}

TEST_F(ParmRecords, ValueStartsFollowTheFlatArrays) {
    // These totals hold how many values of each kind the earlier records take up, which is where
    // the next record of that kind must start. An int of size 1, a float of size 3 and an int of
    // size 2 would start at int 0, float 0 and int 1. A record has -1 for the kinds it does not
    // hold.
    int64_t ints = 0;
    int64_t floats = 0;
    int64_t strings = 0;
    for (const ZV_ParmInfo& r : records(light)) {
        const bool intKind = r.type == ZV_PARMTYPE_INT || r.type == ZV_PARMTYPE_TOGGLE ||
                             r.type == ZV_PARMTYPE_BUTTON || r.type == ZV_PARMTYPE_MULTIPARMLIST ||
                             r.type == ZV_PARMTYPE_SWITCHER;
        const bool floatKind = r.type == ZV_PARMTYPE_FLOAT || r.type == ZV_PARMTYPE_COLOR;
        // The range test depends on the image type coming after the plain file type in the enum;
        // the directory type is tested separately.
        const bool stringKind = r.type == ZV_PARMTYPE_STRING ||
                                (r.type >= ZV_PARMTYPE_PATH_FILE && r.type <= ZV_PARMTYPE_PATH_FILE_IMAGE) ||
                                r.type == ZV_PARMTYPE_PATH_FILE_DIR;
        EXPECT_EQ(r.intValueStart, intKind ? ints : -1) << r.id;
        EXPECT_EQ(r.floatValueStart, floatKind ? floats : -1) << r.id;
        EXPECT_EQ(r.stringValueStart, stringKind ? strings : -1) << r.id;
        // A switcher takes one int whatever its size says, so adding its size would shift the
        // expected start of the int parameters after it.
        ints += intKind ? (r.type == ZV_PARMTYPE_SWITCHER ? 1 : r.size) : 0;
        floats += floatKind ? r.size : 0;
        strings += stringKind ? r.size : 0;
    }
    // After the loop the totals are the array lengths, so a read starting there has nothing to
    // return and must fail. One variable serves as the buffer for the three reads, and the 7 must
    // survive them.
    int32_t past = 7;
    EXPECT_EQ(zvGetParmIntValues(session, light, &past, static_cast<int32_t>(ints), 1), ZV_RESULT_FAILURE);
    EXPECT_EQ(zvGetParmFloatValues(session, light, reinterpret_cast<float*>(&past),
                                   static_cast<int32_t>(floats), 1),
              ZV_RESULT_FAILURE);
    EXPECT_EQ(zvGetParmStringValues(session, light, 0, &past, static_cast<int32_t>(strings), 1),
              ZV_RESULT_FAILURE);
    EXPECT_EQ(past, 7);
}

TEST_F(ParmRecords, MenuItemsAndTheirChoiceStarts) {
    const ZV_ParmInfo menu = record(cam, "resMenu");
    EXPECT_EQ(menu.type, ZV_PARMTYPE_INT);
    EXPECT_EQ(menu.scriptType, ZV_PRM_SCRIPT_TYPE_MENU);
    EXPECT_EQ(menu.hasChoices, 1);
    EXPECT_EQ(menu.size, 1);
    ASSERT_GT(menu.choiceCount, 5);
    // choiceStart indexes the node's flat list of choices, and the items of one menu lie there in
    // a row; parentId leads from an item back to its parameter.
    std::vector<ZV_ParmChoiceInfo> items(static_cast<size_t>(menu.choiceCount));
    ASSERT_EQ(zvGetParmChoiceLists(session, cam, items.data(), menu.choiceStart, menu.choiceCount),
              ZV_RESULT_SUCCESS);
    for (const ZV_ParmChoiceInfo& item : items) {
        EXPECT_EQ(item.parentId, menu.id);
    }
    EXPECT_EQ(text(items[1].tokenHandle), "1280 720 1");
    EXPECT_EQ(text(items[1].labelHandle), "HDTV 720");
    EXPECT_EQ(text(items[5].tokenHandle), "720 486 0.9");

    // A menu item with an empty token reports its value.
    const ZV_ParmInfo space = record(light, "areamapspace");
    ASSERT_EQ(space.choiceCount, 4);
    ZV_ParmChoiceInfo last{};
    ASSERT_EQ(zvGetParmChoiceLists(session, light, &last, space.choiceStart + 3, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(last.tokenHandle), "3");
    EXPECT_EQ(text(last.labelHandle), "Use Environment Null");

    const ZV_ParmInfo res = record(cam, "res");
    EXPECT_EQ(res.scriptType, ZV_PRM_SCRIPT_TYPE_INTVECTOR2);
    EXPECT_EQ(res.hasChoices, 0);
    // The start is 0 and not -1 for a parameter without choices, so hasChoices or choiceCount has
    // to be checked before the start is used.
    EXPECT_EQ(res.choiceStart, 0);
    EXPECT_EQ(res.floatValueStart, -1);
}

TEST_F(ParmRecords, Tags) {
    const ZV_ParmInfo null = record(light, "areamapnull");
    ASSERT_EQ(null.tagCount, 2);
    int32_t handle = -1;
    ASSERT_EQ(zvGetParmTagName(session, light, null.id, 1, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "oprelative");
    // Two tags have the indices 0 and 1, so the count itself and -1 are both refused.
    EXPECT_EQ(zvGetParmTagName(session, light, null.id, 2, &handle), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetParmTagName(session, light, null.id, -1, &handle), ZV_RESULT_INVALID_ARGUMENT);
    ASSERT_EQ(zvGetParmTagValue(session, light, null.id, "opfilter", &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "!!OBJ/NULL!!");
    // Tag names must match as a whole: a name one letter short is refused here, and one with an
    // extra character is reported as absent below.
    EXPECT_EQ(zvGetParmTagValue(session, light, null.id, "opfilte", &handle), ZV_RESULT_INVALID_ARGUMENT);
    // The 7 is neither answer, so a call that left the output alone would be noticed.
    uint8_t has = 7;
    ASSERT_EQ(zvParmHasTag(session, light, null.id, "oprelative", &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(zvParmHasTag(session, light, null.id, "opfilter2", &has), ZV_RESULT_SUCCESS);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(record(light, "areamapblur").tagCount, 0);
}

TEST_F(ParmRecords, ConditionsAreEvaluatedAtTheCall) {
    // This record is needed only for its value start, which stays usable through the writes below.
    // The flags of the other two are read afresh in the loop, because these copies would not
    // change.
    const ZV_ParmInfo type = record(light, "shadow_type");
    const ZV_ParmInfo intensity = record(light, "shadow_intensity");
    const ZV_ParmInfo bias = record(light, "shadow_bias");
    EXPECT_EQ(text(intensity.disableWhenHandle), "{ shadow_type == off }");
    EXPECT_EQ(text(intensity.hideWhenHandle), "");
    EXPECT_EQ(text(bias.hideWhenHandle), "{ shadow_type != depthmap }");
    struct Case {
        int32_t shadowType;
        uint8_t intensityDisabled;
        uint8_t biasHidden;
    };
    // Type 0 is off, so the intensity is disabled, and the bias is hidden because off is not
    // depthmap. Type 1 is neither, which enables the intensity but keeps the bias hidden. Type 2
    // is depthmap and shows both.
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 1}, Case{2, 0, 0}}) {
        setInt(light, type.intValueStart, c.shadowType);
        EXPECT_EQ(record(light, "shadow_intensity").disabled, c.intensityDisabled) << c.shadowType;
        EXPECT_EQ(record(light, "shadow_intensity").hidden, 0) << c.shadowType;
        EXPECT_EQ(record(light, "shadow_bias").hidden, c.biasHidden) << c.shadowType;
        EXPECT_EQ(record(light, "shadow_bias").disabled, 0) << c.shadowType;
    }
}

TEST_F(ParmRecords, RampAndItsInstanceParameters) {
    const ZV_ParmInfo ramp = record(light, "attenramp");
    EXPECT_EQ(ramp.type, ZV_PARMTYPE_MULTIPARMLIST);
    EXPECT_EQ(ramp.scriptType, ZV_PRM_SCRIPT_TYPE_RAMP_RGB);
    EXPECT_EQ(ramp.rampKind, 1);
    EXPECT_EQ(ramp.instanceParmCount, 3);
    EXPECT_EQ(ramp.firstInstanceNumber, 1);
    EXPECT_EQ(ramp.isInstanceChild, 0);
    // Without an instance the loop below would check nothing and still pass.
    ASSERT_GT(ramp.instanceCount, 0);
    const std::vector<ZV_ParmInfo> all = records(light);
    for (int32_t j = 0; j < ramp.instanceCount * 3; ++j) {
        // A parameter's id is also its index in the record list, and the instance parameters
        // follow their ramp directly, three for each point.
        const ZV_ParmInfo& child = all[static_cast<size_t>(ramp.id + 1 + j)];
        EXPECT_EQ(child.isInstanceChild, 1);
        EXPECT_EQ(child.parentId, ramp.id);
        // Numbering starts at 1, so j = 0 to 2 belong to instance 1 and j = 3 to 5 to instance 2.
        EXPECT_EQ(child.instanceNumber, j / 3 + 1);
        EXPECT_EQ(child.instanceCount, ramp.instanceCount);
        EXPECT_EQ(child.instanceParmCount, 3);
        EXPECT_EQ(child.rampKind, -1);
        // The template name keeps the # placeholder, while the actual name has it filled in.
        EXPECT_NE(text(child.templateNameHandle).find('#'), std::string::npos) << text(child.nameHandle);
        EXPECT_EQ(text(child.nameHandle).find('#'), std::string::npos);
    }
    const ZV_ParmInfo plain = record(light, "areamapblur");
    EXPECT_EQ(plain.rampKind, -1);
    // Outside a multiparm there is no placeholder to fill, so both names share one string handle.
    EXPECT_EQ(plain.templateNameHandle, plain.nameHandle);
    EXPECT_EQ(plain.instanceCount, 0);
}

}  // namespace
