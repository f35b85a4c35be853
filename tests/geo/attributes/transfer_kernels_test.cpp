/*
 * Pins down the falloff kernels and the blend factor and maximum distance built on them. Kernels
 * take a distance as a fraction of the radius, whereas the blend functions work with squared
 * distances. The expected numbers therefore mix both scales: 6.25 stands for a distance of 2.5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo/attributes/transfer_kernels.h"

namespace zv::geo::attributes {
namespace {

TEST(TransferKernel, EveryKernelAtTheSamplePoints) {
    struct Row {
        int32_t id;
        double atHalf;
    };
    // The values at x = 0.5 (a = 0.25) of each kernel's formula.
    const Row rows[] = {
        {kKernelWyvill, 0.5},
        {kKernelElendt, 0.5625},
        {kKernelBlinn, 0.10528880842899839},
        {kKernelLinks, 0.375},
        {kKernelRenderMan, 0.421875},
        {kKernelHart, 0.5},
        {kKernelExpBump, 0.7165313105737893},
        {kKernelUniform, 1},
        {12, 0.5625},
        {-3, 0.5625},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The uniform kernel has no falloff and stays 1 at and past the radius, where the others
        // give 0. NaN counts as beyond the radius, and the unknown ids 12 and -3 give the Elendt
        // value.
        const double beyond = row.id == kKernelUniform ? 1 : 0;
        EXPECT_EQ(kernel(row.id, -0.5), 1);
        EXPECT_EQ(kernel(row.id, 0), 1);
        EXPECT_NEAR(kernel(row.id, 0.5), row.atHalf, 1e-15);
        EXPECT_EQ(kernel(row.id, 1), beyond);
        EXPECT_EQ(kernel(row.id, 5), beyond);
        EXPECT_EQ(kernel(row.id, std::numeric_limits<double>::quiet_NaN()), beyond);
    }
}

TEST(TransferKernel, InnerBranchesAndSmoothEnds) {
    // Links below a third of the radius: 1 - 3a.
    EXPECT_NEAR(kernel(kKernelLinks, 0.2), 0.88, 1e-15);
    EXPECT_NEAR(kernel(kKernelLinks, 1.0 / 3.0), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(kernel(kKernelExpBump, 0.2), 0.9591894571091382, 1e-15);
    for (const int32_t id : {0, 1, 2, 3, 4, 5, 6}) {
        EXPECT_NEAR(kernel(id, 0.999999), 0, 1e-5) << id;
    }
}

TEST(TransferBlend, ThresholdBandAndUniformBias) {
    // The full-strength zone ends at 2 and the band at 2 + 1 = 3, so the squared limits are 4 and
    // 9. The uniform kernel gives its bias of 0.25 in the band and past it, but still 1 inside the
    // distance.
    BlendSettings s;
    s.threshold = true;
    s.distance = 2;
    s.width = 1;
    s.kernel = kKernelElendt;
    s.uniformBias = 0.25;
    EXPECT_EQ(blendFactor(s, 3.9), 1.0f);
    EXPECT_EQ(blendFactor(s, 4.0), 1.0f);
    // Half way through the band: td + w/2 = 2.5.
    EXPECT_EQ(blendFactor(s, 6.25), static_cast<float>(kernel(kKernelElendt, 0.5)));
    EXPECT_EQ(blendFactor(s, 9.0), 0.0f);
    EXPECT_EQ(blendFactor(s, 20.0), 0.0f);
    s.kernel = kKernelRenderMan;
    EXPECT_EQ(blendFactor(s, 6.25), 0.421875f);
    s.kernel = kKernelUniform;
    EXPECT_EQ(blendFactor(s, 6.25), 0.25f);
    EXPECT_EQ(blendFactor(s, 400.0), 0.25f);
    EXPECT_EQ(blendFactor(s, 1.0), 1.0f);
    s.kernel = kKernelElendt;
    // Without a band, or with the threshold off, the factor is 1 even at a distance of 2.5.
    s.width = 0;
    EXPECT_EQ(blendFactor(s, 6.25), 1.0f);
    s.width = 1;
    s.threshold = false;
    EXPECT_EQ(blendFactor(s, 6.25), 1.0f);
}

TEST(TransferBlend, MaximumDistance) {
    BlendSettings s;
    EXPECT_EQ(maxDistance2(s), std::numeric_limits<double>::infinity());
    s.threshold = true;
    s.distance = 2;
    s.width = 1.5;
    // The reach includes the band: (2 + 1.5)^2 = 12.25. Without a threshold it is infinite.
    EXPECT_EQ(maxDistance2(s), 12.25);
}

}  // namespace
}  // namespace zv::geo::attributes
