// Test operators and a fixture for the session tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/cook_error.h"
#include "nodes/node_lookup.h"
#include "nodes/params/template.h"
#include "nodes/sop_node.h"
#include "session/operator_catalog.h"
#include "session/session.h"

namespace zv::test {

// Names of the test operators in the order they cooked, across all sessions.
class CookLog {
public:
    // Called from cooking threads while a test thread may poll size(), hence the lock in each
    // accessor.
    static void add(const TrackedString& name) {
        std::lock_guard lock(mutex());
        entries().emplace_back(name);
    }
    static size_t size() {
        std::lock_guard lock(mutex());
        return entries().size();
    }
    // Swapping under one lock hands over the names and empties the log in a single step, so a name
    // added meanwhile lands in the next take instead of being lost.
    static std::vector<std::string> take() {
        std::lock_guard lock(mutex());
        std::vector<std::string> out;
        out.swap(entries());
        return out;
    }

private:
    // A function-local static is built on first use, and its initialisation is thread-safe, so the
    // first caller may be any thread.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& entries() {
        static std::vector<std::string> e;
        return e;
    }
};

// Selects how TestSop::cook() ends: normally, with a CookError that has a text or a null one, or
// with an unrelated standard exception.
enum class Failure { None, CookErrorWithText, CookErrorWithoutText, OtherException };

// A geometry operator with two inputs: copies input 0, adds `addedPoints`
// points and logs its name. Tests set its fields while no job runs.
class TestSop : public SopNode {
public:
    TestSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 2, 1) {}

    void cook() override {
        // Logged before the failure switch, so a cook that throws still leaves its name.
        CookLog::add(name());
        switch (failure) {
            case Failure::CookErrorWithText:
                throw CookError{"Too many points."};
            case Failure::CookErrorWithoutText:
                throw CookError{nullptr};
            case Failure::OtherException:
                throw std::runtime_error("boom");
            case Failure::None:
                break;
        }
        copyInputGeometry(*this, 0);
        // Counts on top of what was copied: 3 points on input 0 become 4 with the default of 1.
        output()->setPointCount(output()->pointCount() + addedPoints);
        if (!printed.empty()) {
            printText() += printed;
        }
        if (warning) {
            addNodeMessage(*this, kMessageWarning, "Careful.");
        }
        // Sleeps after the work and before the count, so a cook is counted at its end, and one
        // that threw above is not counted.
        std::this_thread::sleep_for(cookDuration);
        countCook();
    }
    // Reports whatever the test chose, independent of cook(), which copies input 0 in any case.
    int cookedInput() const override { return chosenInput; }

    Failure failure = Failure::None;
    int chosenInput = -2;
    int64_t addedPoints = 1;
    bool warning = false;
    std::string printed;
    std::chrono::milliseconds cookDuration{0};
};

// Reads the operators named by `pattern` through its node lookup.
class ReaderSop : public SopNode {
public:
    ReaderSop(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 0, 1) {
        params::Template paths(params::kTypeString, 1, "objpath", "Object", TrackedString());
        // Tagged before the add, which moves the template away.
        paths.setTag("opfilter", "!!SOP!!");
        parms().add(std::move(paths));
        parms().add(params::Template(params::kTypeString, 1, "note", "Note", TrackedString()));
    }

    void cook() override {
        // Cleared first, so a second cook does not keep nodes that matched an earlier pattern.
        read.clear();
        NodeLookup::FoundList found;
        nodeLookup()->findSops(this, pattern, found);
        for (const NodeLookup::Found& f : found) {
            // A lookup entry may carry no node; such entries are skipped here and in
            // referencedSops().
            if (f.node) {
                read.push_back(f.node);
            }
        }
        countCook();
    }
    bool hasReferences() const override { return true; }
    // Repeats the lookup from the current pattern, so it answers before the first cook too. It
    // leaves this node out, so a pattern that matches the reader does not make it refer to itself.
    // Results are appended to `out`, which is not cleared.
    void referencedSops(TrackedVector<NodeBase*>& out) const override {
        NodeLookup::FoundList found;
        nodeLookup()->findSops(this, pattern, found);
        for (const NodeLookup::Found& f : found) {
            if (f.node && f.node != this) {
                out.push_back(f.node);
            }
        }
    }
    // Points at the member itself, so the next cook changes what the caller sees.
    const TrackedVector<NodeBase*>* cookReferences() override { return &read; }

    std::string pattern;
    // Plain pointers that own nothing; they are good only while the nodes they name exist.
    TrackedVector<NodeBase*> read;
};

// Inline, so each test file that includes this header shares one object and one address; the
// session is given that address to create a node.
inline const OperatorType kTestSopType{"testsop", OperatorLevel::Sop, &makeSopNode<TestSop>};
inline const OperatorType kReaderSopType{"reader", OperatorLevel::Sop, &makeSopNode<ReaderSop>};

// GoogleTest builds a new fixture for each test, so ids and names start afresh, but the cook log
// is static and has to be emptied in SetUp().
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { CookLog::take(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // creation the test goes on, with -1 unless the call wrote an id.
    int32_t geo(const char* name = nullptr) {
        int32_t id = -1;
        EXPECT_EQ(session.createNode(0, "geo", name, false, &id), Result::Success);
        return id;
    }
    int32_t create(int32_t parent, const char* type, const char* name = nullptr) {
        int32_t id = -1;
        EXPECT_EQ(session.createNode(parent, type, name, false, &id), Result::Success) << type;
        return id;
    }
    int32_t sop(int32_t parent, const char* name = nullptr, const OperatorType& type = kTestSopType) {
        int32_t id = -1;
        EXPECT_EQ(session.createNodeOfType(parent, &type, name, false, &id, false), Result::Success);
        return id;
    }
    template <class T = TestSop>
    T& node(int32_t id) {
        // An unknown id and a node of another class both end up null here. Throwing fails the test
        // at once, where a reference could not express "none".
        auto* n = dynamic_cast<T*>(session.getNode(id));
        if (!n) {
            throw std::logic_error("no such test node");
        }
        return *n;
    }
    // Requests a cook and waits for its end; the final cook state.
    int32_t cookAndWait(int32_t id, const CookOptions* options = nullptr) {
        EXPECT_EQ(session.cook(id, options), Result::Success);
        EXPECT_EQ(session.waitCook(id, 20000), Result::Success);
        return session.cookState(id);
    }
    // Polls until the worker has taken a job.
    void waitUntilActive() {
        // Bounds the polling, so a worker that never starts fails the checks below instead of
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A starting job raises the active count before it lowers the queued one.
        while ((session.activeCount() == 0 || session.queuedCount() > 0) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(session.activeCount(), 1);
        ASSERT_EQ(session.queuedCount(), 0);
    }

    Session session{7};
};

}  // namespace zv::test
