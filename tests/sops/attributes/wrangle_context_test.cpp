/*
 * Calls a WrangleContext directly and checks what it hands back: input geometry and caches, start
 * counts, ramps, channels and messages. The fixture joins a node with two ramps and two plain
 * parameters to a channel manager whose resolver counts its calls, so a test can tell a remembered
 * reference from a new lookup. Messages collect in the cook buffers; reportDroppedMessages puts a
 * single warning on the node if some were lost. Caches and messages are also requested from
 * several threads at once.
 */
#include "sops/attributes/wrangle_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/detail.h"
#include "nodes/ch/ch_test_support.h"
#include "nodes/ch/manager.h"
#include "nodes/params/builders.h"

namespace zv {
namespace {

using ch::test::addParm;
using ch::test::ChTestNode;
using sops::attributes::kMaxWrangleMessages;
using sops::attributes::kTooManyWrangleMessages;
using sops::attributes::WrangleContext;

// Marks output slots that a call must not write. The ramps here give values from 0 to 4, so -7
// cannot come from them.
constexpr float kUntouched = -7.0f;

class WrangleContextTest : public testing::Test {
protected:
    WrangleContextTest() {
        node.setChannelManager(&manager);
        const params::Ramp::Key keys[] = {{0.0, 0.0, params::kRampLinear}, {1.0, 2.0, params::kRampLinear}};
        params::addRampParm(node.parms(), "fr", "Float Ramp", keys, 2, 0.0, 2.0);
        // Position, then red, green and blue. Halfway between the keys this gives 0.5, 1 and 2,
        // three different numbers, so a swapped channel shows; fr gives 1 there.
        const params::ColorRampDefaultKey colours[] = {{0.0, 0.0, 0.0, 0.0}, {1.0, 1.0, 2.0, 4.0}};
        params::addColorRampParm(node.parms(), "cr", "Colour Ramp", colours, 2);
        addParm(node, params::kTypeFloat, 3, "f", {1, 2, 3});
        addParm(node, params::kTypeString, 1, "s")->strings[0] = TrackedString("label text");
    }

    WrangleContext makeContext(NodeBase& on) { return WrangleContext(on, inputs, counts, buffers); }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const wrangle::ProgramMessage& m : buffers.messages) {
            out.push_back(std::to_string(m.kind) + ":" + std::string(m.text));
        }
        return out;
    }

    ch::test::TestResolver resolver;
    ch::Manager manager{[this](NodeBase* from, const TrackedString& path, ch::ParmRef& ref) {
        return resolver(from, path, ref);
    }};
    ChTestNode node{"w"};
    StringsTable strings;
    geo::Detail input{&strings};
    const geo::Detail* inputs[4] = {&input, nullptr, nullptr, nullptr};
    int32_t counts[3] = {5, 6, 7};
    wrangle::CookBuffers buffers;
};

TEST_F(WrangleContextTest, InputsCachesAndStartCountsByIndex) {
    WrangleContext context = makeContext(node);
    EXPECT_EQ(context.inputDetail(0), &input);
    // Slots 1 and 3 are empty, while 4 and -1 lie outside the array; both cases must give null.
    for (int index : {1, 3, 4, -1}) {
        EXPECT_EQ(context.inputDetail(index), nullptr) << index;
        EXPECT_EQ(context.inputCache(index), nullptr) << index;
    }
    wrangle::InputCache* cache = context.inputCache(0);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(static_cast<wrangle::rt::GeoCache*>(cache)->detail, &input);
    EXPECT_EQ(context.inputCache(0), cache);

    // Indices 3 and -1 lie outside the three counts and read as 0.
    const int32_t expected[] = {5, 6, 7, 0, 0};
    const int indices[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(context.intValue(indices[i]), expected[i]) << indices[i];
    }
}

TEST_F(WrangleContextTest, ConcurrentFirstCacheCallsShareOneBuild) {
    WrangleContext context = makeContext(node);
    std::vector<wrangle::InputCache*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread writes its own slot of a vector sized beforehand, so the test adds no race
        // of its own. t is captured by value because the loop variable changes while the threads
        // run.
        threads.emplace_back([&, t] { seen[t] = context.inputCache(0); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (wrangle::InputCache* cache : seen) {
        EXPECT_NE(cache, nullptr);
        EXPECT_EQ(cache, seen[0]);
    }
}

TEST_F(WrangleContextTest, RampComponentCountsFollowTheRampKind) {
    WrangleContext context = makeContext(node);
    // count is the number of slots asked for. A float ramp repeats its one value, a colour ramp
    // gives its channels in order, so count 1 reads red, and a fourth slot equals the third here.
    // Count 0 writes nothing and still succeeds.
    struct Case {
        const char* name;
        int count;
        std::vector<float> expected;  // at position 0.5, then untouched slots
    } cases[] = {
        {"fr", 3, {1.0f, 1.0f, 1.0f, kUntouched}},
        {"fr", 1, {1.0f, kUntouched, kUntouched, kUntouched}},
        {"cr", 1, {0.5f, kUntouched, kUntouched, kUntouched}},
        {"cr", 4, {0.5f, 1.0f, 2.0f, 2.0f}},
        {"cr", 0, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases) {
        float out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_TRUE(context.rampValue(c.name, std::string(c.name).size(), out, c.count, 0.5f));
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(out[k], c.expected[k]) << c.name << " count " << c.count << " slot " << k;
        }
    }
}

TEST_F(WrangleContextTest, ReferencesThatAreNoRampAreResolvedOnceAndLeaveTheOutput) {
    WrangleContext context = makeContext(node);
    for (const char* name : {"f", "missing"}) {
        // Three failing calls may cost one lookup: the failure has to be remembered too, whether
        // the name is missing or, like f, is not a ramp.
        const int before = resolver.calls;
        for (int call = 0; call < 3; ++call) {
            float out[2] = {kUntouched, kUntouched};
            EXPECT_FALSE(context.rampValue(name, std::string(name).size(), out, 2, 0.5f)) << name;
            EXPECT_EQ(out[0], kUntouched);
            EXPECT_EQ(out[1], kUntouched);
        }
        EXPECT_EQ(resolver.calls, before + 1) << name;
    }
    float out[1] = {kUntouched};
    const int before = resolver.calls;
    EXPECT_TRUE(context.rampValue("fr", 2, out, 1, 1.0f));
    EXPECT_TRUE(context.rampValue("fr", 2, out, 1, 1.0f));
    EXPECT_EQ(resolver.calls, before + 1);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
}

TEST_F(WrangleContextTest, ChannelsReadThroughTheManager) {
    WrangleContext context = makeContext(node);
    // The 9s show which slots get written: f has three components, so the fourth slot is filled
    // with 0 rather than left.
    double values[4] = {9, 9, 9, 9};
    EXPECT_TRUE(context.channelValue("f", 1, values, 4));
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[3], 0.0);
    // A name that is not found returns false but still clears the output, here to 0 and for text
    // to an empty string.
    EXPECT_FALSE(context.channelValue("missing", 7, values, 2));
    EXPECT_EQ(values[0], 0.0);

    std::string text = "old";
    EXPECT_TRUE(context.channelString("s", 1, text));
    EXPECT_EQ(text, "label text");
    EXPECT_FALSE(context.channelString("missing", 7, text));
    EXPECT_EQ(text, "");
}

// With no manager the calls fail without touching the output, so values and text keep what they
// held. That differs from a missing name under a manager, which clears them.
TEST_F(WrangleContextTest, WithoutAChannelManagerNothingIsRead) {
    ChTestNode alone{"alone"};
    addParm(alone, params::kTypeFloat, 1, "f", {4});
    WrangleContext context = makeContext(alone);
    double values[2] = {9, 9};
    EXPECT_FALSE(context.channelValue("f", 1, values, 2));
    EXPECT_EQ(values[0], 9.0);
    EXPECT_EQ(values[1], 9.0);
    std::string text = "old";
    EXPECT_FALSE(context.channelString("f", 1, text));
    EXPECT_EQ(text, "old");
    float ramp[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_FALSE(context.rampValue("fr", 2, ramp, 3, 0.5f));
    EXPECT_EQ(ramp[0], kUntouched);
    EXPECT_EQ(ramp[2], kUntouched);
}

TEST_F(WrangleContextTest, DuplicateMessagesAreKeptOncePerKind) {
    WrangleContext context = makeContext(node);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads add 600 messages in all, of which three differ in kind or text. Their order
        // depends on the threads, so the texts are sorted before comparing.
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                context.addMessage(0, "same", 4);
                context.addMessage(1, "same", 4);
                context.addMessage(0, "other", 5);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::string> texts = messageTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"0:other", "0:same", "1:same"}));
    // A repeated message does not count as dropped, so the report leaves the node without a
    // message.
    EXPECT_FALSE(context.messagesDropped());
    context.reportDroppedMessages();
    EXPECT_TRUE(node.messages().empty());
}

// Once the list is full, new warnings are dropped, but the first error still gets in by taking the
// last slot. A second error is then dropped as well; with only ten warnings ahead, both errors
// fit.
TEST_F(WrangleContextTest, TheCapKeepsTheFirstErrorAndWarnsOnce) {
    struct Case {
        const char* label;
        int warningsBefore;  // distinct warnings before the errors
        size_t errorAt;      // where the first error ends up
    } cases[] = {
        {"error after a full list", 1200, kMaxWrangleMessages - 1},
        {"error among the first", 10, 10},
    };
    for (const Case& c : cases) {
        wrangle::CookBuffers local;
        ChTestNode target{"t"};
        WrangleContext context(target, inputs, counts, local);
        for (int i = 0; i < c.warningsBefore; ++i) {
            const std::string text = "w" + std::to_string(i);
            // text ends with each pass, so finding w0 in slot 0 later depends on the message
            // holding its own copy.
            context.addMessage(0, text.data(), text.size());
        }
        context.addMessage(1, "first", 5);
        context.addMessage(1, "second", 6);
        for (int i = 0; i < 2000; ++i) {
            const std::string text = "later" + std::to_string(i);
            context.addMessage(0, text.data(), text.size());
        }
        ASSERT_EQ(local.messages.size(), kMaxWrangleMessages) << c.label;
        EXPECT_EQ(local.messages[c.errorAt].kind, 1) << c.label;
        EXPECT_EQ(local.messages[c.errorAt].text, "first") << c.label;
        EXPECT_EQ(local.messages[0].text, "w0") << c.label;
        int errors = 0;
        for (const wrangle::ProgramMessage& m : local.messages) {
            // The kinds added here are 0 and 1, so the sum is the number of errors.
            errors += m.kind;
        }
        EXPECT_EQ(errors, c.errorAt == 10 ? 2 : 1) << c.label;
        EXPECT_TRUE(context.messagesDropped()) << c.label;
        context.reportDroppedMessages();
        context.reportDroppedMessages();
        const TrackedVector<NodeMessage> messages = target.messages();
        ASSERT_EQ(messages.size(), 1u) << c.label;
        EXPECT_EQ(messages[0].kind, kMessageWarning);
        EXPECT_EQ(messages[0].text, kTooManyWrangleMessages);
    }
}

}  // namespace
}  // namespace zv
