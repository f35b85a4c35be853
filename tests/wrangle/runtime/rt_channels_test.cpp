/*
 * Checks how channel reads, ramp reads and messages pass between the wrangle runtime and its host.
 * A fake host answers with values set by the test and records names, component counts and
 * messages, so both the request and the converted result can be checked. Channel and ramp results
 * land in registers, errors and warnings go to the host, and printed lines stay in the executor
 * under its own limit. Host values must be set before the rig runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::kFloatT;
using testing::kIntT;
using testing::kStringT;
using testing::kVecT;
using testing::Operand;
using testing::RuntimeRig;

// Answers with fixed values and records what it was asked.
class FakeContext : public GeoContext {
public:
    // An empty list makes channelValue report that there is no such channel. A list shorter than
    // the requested count leaves the remaining outputs unwritten.
    std::vector<double> channel;  // values it writes, as many as it has
    bool hasString = true;
    std::string stringValue;
    std::vector<float> ramp;
    std::vector<std::string> names;
    std::vector<int> counts;
    // The first member is 1 for an error and 0 for a warning, kept as an int so that it compares
    // and prints as a number.
    std::vector<std::pair<int, std::string>> messages;

    const geo::Detail* inputDetail(int) override { return nullptr; }
    InputCache* inputCache(int) override { return nullptr; }
    int32_t intValue(int) override { return 0; }
    bool channelValue(const char* name, size_t length, double* out, int count) override {
        // The name arrives with a length, so it is copied by that length without relying on a
        // terminator.
        names.emplace_back(name, length);
        counts.push_back(count);
        // Stops at the shorter of the request and the available values, so the caller's buffer
        // decides what the other components read as.
        for (int k = 0; k < count && k < static_cast<int>(channel.size()); ++k) {
            out[k] = channel[k];
        }
        return !channel.empty();
    }
    bool channelString(const char* name, size_t length, std::string& out) override {
        names.emplace_back(name, length);
        // Text is written even when the answer is false, so a runtime that ignored the return
        // value would show it.
        out = "written anyway";
        if (hasString) {
            out = stringValue;
        }
        return hasString;
    }
    bool rampValue(const char* name, size_t length, float* out, int count, float position) override {
        names.emplace_back(name, length);
        counts.push_back(count);
        for (int k = 0; k < count && k < static_cast<int>(ramp.size()); ++k) {
            // Scaling by the position lets a test see that the position reached the host
            // unchanged.
            out[k] = ramp[k] * position;
        }
        return !ramp.empty();
    }
    void addMessage(uint8_t error, const char* text, size_t length) override {
        messages.emplace_back(error, std::string(text, length));
    }
};

// Values outside the int range saturate as every other conversion to int does.
TEST(RuntimeChannels, IntChannelsTruncateTowardZeroAndSaturate) {
    FakeContext host;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } rows[] = {{2.9, 2},
                {-2.9, -2},
                {3e9, std::numeric_limits<int32_t>::max()},
                {2147483647.5, std::numeric_limits<int32_t>::max()},
                {-3e9, std::numeric_limits<int32_t>::min()},
                {kInfinity, std::numeric_limits<int32_t>::max()},
                {-kInfinity, std::numeric_limits<int32_t>::min()},
                {std::numeric_limits<double>::quiet_NaN(), 0}};
    // Conversion drops the fraction, so -2.9 becomes -2 and not -3. Values beyond the int range,
    // infinities included, stop at the nearest limit, and NaN becomes 0; a plain cast of those
    // would be undefined in C++.
    for (const auto& row : rows) {
        host.channel = {row.value};
        RuntimeRig rig(rt::chDynamic, 0, {Operand::result(kIntT), Operand::s("../n")}, &host);
        rig.run();
        EXPECT_EQ(static_cast<int32_t>(rig.word(0)), row.expected) << row.value;
    }
    // The relative path is handed over as written; resolving it is the host's job. An int channel
    // asks for one component.
    EXPECT_EQ(host.names.back(), "../n");
    EXPECT_EQ(host.counts.back(), 1);
}

TEST(RuntimeChannels, VectorChannelsAskForThreeAndReadZerosForTheRest) {
    FakeContext host;
    // Two values for a request of three: the host never writes the third, so its 0 has to come
    // from the runtime.
    host.channel = {1.5, 2.5};
    RuntimeRig rig(rt::chDynamic, 0, {Operand::result(kVecT), Operand::s("t")}, &host);
    rig.run();
    EXPECT_EQ(host.counts.back(), 3);
    EXPECT_EQ(rig.number(0, 0, 0), 1.5f);
    EXPECT_EQ(rig.number(0, 0, 1), 2.5f);
    EXPECT_EQ(rig.number(0, 0, 2), 0.0f);
}

TEST(RuntimeChannels, StringChannelIsEmptyWhenTheHostHasNone) {
    FakeContext host;
    host.stringValue = "value";
    RuntimeRig found(rt::chDynamic, 0, {Operand::result(kStringT), Operand::s("s")}, &host);
    found.run();
    EXPECT_EQ(found.string(0), "value");
    // The fake now writes its text and returns false, and the result must still be empty.
    host.hasString = false;
    RuntimeRig missing(rt::chDynamic, 0, {Operand::result(kStringT), Operand::s("s")}, &host);
    missing.run();
    EXPECT_EQ(missing.string(0), "");
    EXPECT_GE(missing.word(0), 1u);  // a new pool entry all the same
}

TEST(RuntimeChannels, RampAsksForOneOrThreeComponents) {
    FakeContext host;
    host.ramp = {1.0f, 2.0f, 3.0f};
    RuntimeRig asFloat(rt::chRamp, 0, {Operand::result(kFloatT), Operand::s("r"), Operand::f(0.5f)}, &host);
    asFloat.run();
    EXPECT_EQ(host.counts.back(), 1);
    EXPECT_EQ(asFloat.number(0), 0.5f);
    // Position 2.0 lies beyond 1 and is passed on as it is: the third component is 3 * 2 = 6,
    // where a clamped position would give 3.
    RuntimeRig asVector(rt::chRamp, 0, {Operand::result(kVecT), Operand::s("r"), Operand::f(2.0f)}, &host);
    asVector.run();
    EXPECT_EQ(host.counts.back(), 3);
    EXPECT_EQ(asVector.number(0, 0, 2), 6.0f);
}

TEST(RuntimeChannels, WithoutAHostChannelsAreZeroAndMessagesDropped) {
    RuntimeRig channel(rt::chDynamic, 0, {Operand::result(kFloatT), Operand::s("x")});
    // A leftover value shows whether the call really writes 0 or merely leaves the register alone.
    channel.ex().reg(channel.reg(0))[0] = 123;
    channel.run();
    EXPECT_EQ(channel.word(0), 0u);
    RuntimeRig warning(rt::message, 1, {Operand::s("w")});
    EXPECT_NO_THROW(warning.run());
    RuntimeRig print(rt::message, 2, {Operand::s("p %d"), Operand::i(4)});
    // Printing needs no host, since the lines are collected in the executor. The limit is raised
    // before the run so that the line can be kept.
    print.ex().printLimit = 10;
    print.run();
    ASSERT_EQ(print.ex().printLines.size(), 1u);
    EXPECT_EQ(print.ex().printLines[0], "p 4");
}

TEST(RuntimeMessages, PrintKeepsItsLimitAndCountsTheRest) {
    testing::ProgramBuilder b(2);
    b.string("line");
    b.constant(1, 0);
    // Two print calls per lane let the limit be crossed within the first call and stay exceeded
    // during the second.
    b.call(rt::message, {1}, {kStringT}, 2);
    b.call(rt::message, {1}, {kStringT}, 2);
    b.end();
    Executor ex(b.program(), nullptr);
    ex.printLimit = 1000;
    ex.run(1024);
    EXPECT_EQ(ex.printLines.size(), 1000u);
    // The first call keeps 1000 of its 1024 lines and drops 24; the second finds the limit reached
    // and drops all 1024.
    EXPECT_EQ(ex.droppedPrints, 24 + 1024);
    // Both results are reset so that the next run is counted by itself.
    ex.printLines.clear();
    ex.droppedPrints = 0;
    ex.printSuppressed = true;
    ex.run(3);
    EXPECT_TRUE(ex.printLines.empty());
    // While printing is suppressed, lines still count as dropped: three lanes times two calls.
    EXPECT_EQ(ex.droppedPrints, 6);
}

TEST(RuntimeMessages, ErrorsAndWarningsGoToTheHostOncePerLane) {
    FakeContext host;
    RuntimeRig error(rt::message, 0, {Operand::s("bad %d"), Operand::i(3)}, &host);
    error.run(10);
    // Ten active lanes give ten messages even though the text is the same, so nothing merges
    // duplicates on the way to the host.
    ASSERT_EQ(host.messages.size(), 10u);
    EXPECT_EQ(host.messages[9], (std::pair<int, std::string>{1, "bad 3"}));
    RuntimeRig warning(rt::message, 1, {Operand::s("careful")}, &host);
    warning.run(1);
    EXPECT_EQ(host.messages.back(), (std::pair<int, std::string>{0, "careful"}));
}

}  // namespace
}  // namespace zv::wrangle
