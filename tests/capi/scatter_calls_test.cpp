// Scatter through the C API: its failures, its image-file parameter and the
// points a cook writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operator_document.h"
#include "parm_reads/parm_reads.h"

namespace {

// Loads scatter nodes, cooks them and checks either the failure text or the resulting part. The
// fixture adds parameter reads to the shared document helpers, so one test can look at how a
// parameter is described and then cook the same node.
class ScatterCalls : public ParmReadsOn<OperatorDocument> {};

// The first row fails for want of a source. The others are connected, so their parameters cause
// the failure.
const FailureCase kScatterFailures[] = {
    {"scatter", "", false, "", "Not enough sources specified."},
    {"scatter", R"("generateby": 2, "usedensitytexture": 1)", true, "",
     "Density textures are not supported."},
    {"scatter", R"("generateby": 1)", true, "",
     "Invalid point count per primitive attribute specified.  It must be a numeric primitive attribute."},
};

TEST_F(ScatterCalls, Failures) {
    for (const FailureCase& c : kScatterFailures) {
        const ZV_NodeId op = load(c.type, c.parms, c.connected, c.pre);
        EXPECT_EQ(cook(op), 4) << c.parms;
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos) << c.parms << ": " << cookResult(op);
    }
}

TEST_F(ScatterCalls, DensityTextureIsAnImageFileAndACookMakesPoints) {
    const ZV_NodeId op = load("scatter", R"("npts": 250)", true);
    // The two parameters are compared by type: the texture is published as an image path, while
    // the attribute name is a plain string.
    EXPECT_EQ(record(op, "densitytexture").type, ZV_PARMTYPE_PATH_FILE_IMAGE);
    EXPECT_EQ(record(op, "uvattrib").type, ZV_PARMTYPE_STRING);
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, op, 0, &part), ZV_RESULT_SUCCESS);
    // The count must match npts exactly, and the output holds loose points without faces.
    EXPECT_EQ(part.pointCount, 250);
    EXPECT_EQ(part.faceCount, 0);
}

}  // namespace
