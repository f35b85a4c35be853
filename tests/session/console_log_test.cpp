/*
 * Exercises the console message log: numbering, limits on count and text size, copying out to
 * caller buffers, splitting of printed output, use from several threads and the echo to standard
 * output. Messages go in through add, addPrintOutput and addNodeMessages, and come out in two
 * steps: countAfter and copyAfter give fixed-size records, then copyText fetches a text by the
 * record's id. The helpers at the top wrap these steps, so the tests can compare plain strings and
 * vectors. Buffers are filled with a pattern beforehand where a test must prove that nothing was
 * written.
 */
#include "session/console_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

std::string textOf(const ConsoleLog& log, int32_t id) {
    std::vector<char> buffer(ConsoleLog::kMaxMessageText + 16, '#');
    if (!log.copyText(id, buffer.data(), static_cast<int32_t>(buffer.size()))) {
        return "<none>";
    }
    return buffer.data();
}

// An empty log skips the copy, since an empty vector may have a null data pointer and copyAfter
// refuses null even for a count of 0. Counting and copying are separate calls, so the log must not
// change in between.
std::vector<ZV_ConsoleMessage> recordsAfter(const ConsoleLog& log, int32_t afterId) {
    std::vector<ZV_ConsoleMessage> records(static_cast<std::size_t>(log.countAfter(afterId)));
    if (!records.empty()) {
        EXPECT_TRUE(log.copyAfter(afterId, records.data(), 0, static_cast<int32_t>(records.size())));
    }
    return records;
}

// Type and text of every held message, oldest first.
std::vector<std::pair<ZV_ConsoleMessageType, std::string>> contents(const ConsoleLog& log) {
    std::vector<std::pair<ZV_ConsoleMessageType, std::string>> result;
    for (const ZV_ConsoleMessage& record : recordsAfter(log, 0)) {
        result.emplace_back(record.type, textOf(log, record.id));
    }
    return result;
}

// Ids go on after clear(), so the fourth message gets 4 and not 1. A reader that remembers 3 as
// its last id then finds just the new message. The text length includes the terminator: "first"
// gives 6.
TEST(ConsoleLog, NumbersMessagesFromOneAndKeepsNumberingAfterClear) {
    ConsoleLog log;
    EXPECT_EQ(log.add(ZV_CONSOLEMSG_INFO, 4, 0.5, "first"), 1);
    EXPECT_EQ(log.add(ZV_CONSOLEMSG_WARNING, 5, 1.5, "second"), 2);
    EXPECT_EQ(log.add(ZV_CONSOLEMSG_ERROR, 6, 2.5, "third"), 3);

    const std::vector<ZV_ConsoleMessage> records = recordsAfter(log, 0);
    ASSERT_EQ(records.size(), 3u);
    const ZV_ConsoleMessageType types[] = {ZV_CONSOLEMSG_INFO, ZV_CONSOLEMSG_WARNING, ZV_CONSOLEMSG_ERROR};
    const char* texts[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].id, i + 1);
        EXPECT_EQ(records[i].type, types[i]);
        EXPECT_EQ(records[i].nodeId, 4 + i);
        EXPECT_DOUBLE_EQ(records[i].time, 0.5 + i);
        EXPECT_EQ(records[i].textLength, static_cast<int32_t>(std::strlen(texts[i]) + 1));
        EXPECT_EQ(textOf(log, i + 1), texts[i]);
    }

    log.clear();
    EXPECT_EQ(log.countAfter(0), 0);
    EXPECT_EQ(textOf(log, 1), "<none>");
    EXPECT_EQ(log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, "after clear"), 4);
    EXPECT_EQ(log.countAfter(0), 1);
    EXPECT_EQ(log.countAfter(3), 1);
    EXPECT_EQ(textOf(log, 4), "after clear");
}

// The id to count from need not belong to a held message. With ids 1 to 5, after 1 leaves 4
// messages, a negative id counts all five, and an id beyond the newest gives 0 even at INT32_MAX.
TEST(ConsoleLog, CountAfterCountsNewerHeldMessages) {
    ConsoleLog log;
    EXPECT_EQ(log.countAfter(0), 0);
    for (int i = 0; i < 5; ++i) {
        log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, "m");
    }
    const struct {
        int32_t afterId;
        int32_t count;
    } cases[] = {{-7, 5}, {0, 5}, {1, 4}, {4, 1}, {5, 0}, {99, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(log.countAfter(c.afterId), c.count) << "after " << c.afterId;
    }
}

// The 10001st message pushes out the oldest. The others keep their ids, so the held range becomes
// 2 to 10001 and an id can't be used as an index into the log.
TEST(ConsoleLog, KeepsTheNewestTenThousandMessages) {
    ConsoleLog log;
    for (int i = 1; i <= 10001; ++i) {
        log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, std::to_string(i));
    }
    EXPECT_EQ(log.countAfter(0), 10000);
    EXPECT_EQ(textOf(log, 1), "<none>");
    EXPECT_EQ(textOf(log, 2), "2");
    EXPECT_EQ(textOf(log, 10001), "10001");
    ZV_ConsoleMessage first{};
    // The start argument is a position among the matching messages, not an id: 0 means the oldest
    // one held, here id 2.
    ASSERT_TRUE(log.copyAfter(0, &first, 0, 1));
    EXPECT_EQ(first.id, 2);
    EXPECT_EQ(log.countAfter(1), 10000);
    EXPECT_EQ(log.countAfter(2), 9999);
}

TEST(ConsoleLog, KeepsAtMostFourMebibytesOfText) {
    ConsoleLog log;
    // Exactly as long as a message may be, so nothing is cut and no "..." adds to the total.
    const std::string chunk(ConsoleLog::kMaxMessageText, 'x');
    const int fitting = static_cast<int>(ConsoleLog::kMaxTextBytes / chunk.size());
    for (int i = 0; i < fitting; ++i) {
        log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, chunk);
    }
    EXPECT_EQ(log.countAfter(0), fitting) << "exactly at the limit drops nothing";

    const int32_t newest = log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, "y");
    // One more byte is over the limit, so the oldest message goes as a whole: one out and one in
    // leaves the count as it was.
    EXPECT_EQ(log.countAfter(0), fitting);
    EXPECT_EQ(textOf(log, 1), "<none>");
    EXPECT_EQ(textOf(log, newest), "y");

    // The newest message stays even after everything older made room.
    log.clear();
    log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, chunk);
    EXPECT_EQ(log.countAfter(0), 1);
}

// A text of up to 65536 characters is held whole. A longer one keeps its first 65536 and gains
// "...", so 65537 characters become 65539, more than came in. The reported length adds one for the
// terminator, here 65540.
TEST(ConsoleLog, CutsLongTexts) {
    const struct {
        std::size_t length;
        std::size_t held;
    } cases[] = {{0, 0}, {65535, 65535}, {65536, 65536}, {65537, 65539}, {70000, 65539}};
    for (const auto& c : cases) {
        ConsoleLog log;
        std::string text(c.length, 'a');
        if (c.length > 0) {
            // Marks the end of the text, so that the loss of the last character alone would show.
            // An empty string has no last character to set.
            text.back() = 'z';
        }
        const int32_t id = log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, text);
        ZV_ConsoleMessage record{};
        ASSERT_TRUE(log.copyAfter(0, &record, 0, 1));
        EXPECT_EQ(record.textLength, static_cast<int32_t>(c.held + 1)) << "length " << c.length;
        const std::string held = textOf(log, id);
        ASSERT_EQ(held.size(), c.held) << "length " << c.length;
        if (c.held != c.length) {
            EXPECT_EQ(held.substr(0, ConsoleLog::kMaxMessageText),
                      text.substr(0, ConsoleLog::kMaxMessageText));
            EXPECT_EQ(held.substr(ConsoleLog::kMaxMessageText), "...");
        } else {
            EXPECT_EQ(held, text);
        }
    }
}

// start and count must fit within the matching messages: 1 + 3 = 4 passes and 1 + 4 fails, while
// start 4 with count 0 is a valid empty range. The row with INT32_MAX as count guards against a
// sum of the two that overflows and looks small.
TEST(ConsoleLog, CopyAfterChecksItsRange) {
    ConsoleLog log;
    for (int i = 0; i < 6; ++i) {
        log.add(ZV_CONSOLEMSG_INFO, 10 + i, 0.0, "m");
    }
    // After id 2 four messages remain: ids 3 to 6.
    const struct {
        int32_t start;
        int32_t count;
        bool ok;
    } cases[] = {{0, 4, true},  {1, 3, true},   {4, 0, true},   {0, 0, true},          {0, 5, false},
                 {1, 4, false}, {-1, 1, false}, {0, -1, false}, {INT32_MAX, 1, false}, {1, INT32_MAX, false}};
    for (const auto& c : cases) {
        ZV_ConsoleMessage out[8];
        // Untouched records then read 0x5a5a5a5a, which shows that a refused call writes nothing
        // and a good one stops after count records.
        std::memset(out, 0x5a, sizeof out);
        EXPECT_EQ(log.copyAfter(2, out, c.start, c.count), c.ok)
            << "start " << c.start << " count " << c.count;
        for (int i = 0; i < 8; ++i) {
            if (c.ok && i < c.count) {
                // With start 1 the first record is id 4, made by the fourth add with node 13.
                EXPECT_EQ(out[i].id, 3 + c.start + i);
                EXPECT_EQ(out[i].nodeId, 12 + c.start + i);
            } else {
                EXPECT_EQ(out[i].id, 0x5a5a5a5a) << "record " << i << " written";
            }
        }
    }
    EXPECT_FALSE(log.copyAfter(2, nullptr, 0, 1));
    // Null is refused even when no record would be written, so callers must pass a real pointer
    // for an empty range too.
    EXPECT_FALSE(log.copyAfter(2, nullptr, 0, 0));
}

// Bytes 12 to 15 come before the time, which is aligned to 8, and bytes 28 to 31 fill the record
// up to 32. copyAfter has to set the fields one by one; copying a whole struct could overwrite
// these bytes.
TEST(ConsoleLog, CopyAfterLeavesPaddingAlone) {
    ConsoleLog log;
    log.add(ZV_CONSOLEMSG_ERROR, 3, 1.25, "text");
    unsigned char raw[sizeof(ZV_ConsoleMessage)];
    std::memset(raw, 0xc3, sizeof raw);
    ZV_ConsoleMessage record;
    // memcpy carries the pattern into the padding, which a member by member assignment need not
    // do.
    std::memcpy(&record, raw, sizeof record);
    ASSERT_TRUE(log.copyAfter(0, &record, 0, 1));
    std::memcpy(raw, &record, sizeof raw);
    for (std::size_t offset : {12u, 13u, 14u, 15u, 28u, 29u, 30u, 31u}) {
        EXPECT_EQ(raw[offset], 0xc3) << "padding byte " << offset;
    }
    EXPECT_EQ(record.textLength, 5);
}

// The size counts the terminator, so 3 gives "he" and 1 gives an empty string. Sizes of zero or
// less, ids that aren't held and a null buffer are refused without a write.
TEST(ConsoleLog, CopyTextCutsToTheBufferAndRefusesBadArguments) {
    ConsoleLog log;
    const int32_t id = log.add(ZV_CONSOLEMSG_INFO, 0, 0.0, "hello");
    const struct {
        int32_t id;
        int32_t size;
        bool ok;
        const char* expected;
    } cases[] = {{id, 6, true, "hello"}, {id, 100, true, "hello"},   {id, 3, true, "he"},
                 {id, 1, true, ""},      {id, 0, false, "####"},     {id, -5, false, "####"},
                 {0, 10, false, "####"}, {id + 1, 10, false, "####"}};
    for (const auto& c : cases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof buffer);
        // Ends the pattern after four characters, so an untouched buffer compares as "####".
        buffer[4] = '\0';
        EXPECT_EQ(log.copyText(c.id, buffer, c.size), c.ok) << "id " << c.id << " size " << c.size;
        EXPECT_STREQ(buffer, c.expected) << "id " << c.id << " size " << c.size;
    }
    EXPECT_FALSE(log.copyText(id, nullptr, 10));
}

struct PrintCase {
    std::string name;
    std::string printText;
    // 64 bits wide, as one case passes 5000000000, which doesn't fit in 32.
    int64_t suppressed;
    std::vector<std::pair<ZV_ConsoleMessageType, std::string>> expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsolePrintOutputTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ConsolePrintOutputTest, GivesOneMessagePerLine) {
    const PrintCase& c = GetParam();
    ConsoleLog log;
    log.addPrintOutput(7, 2.0, c.printText, c.suppressed);
    EXPECT_EQ(contents(log), c.expected);
    for (const ZV_ConsoleMessage& record : recordsAfter(log, 0)) {
        EXPECT_EQ(record.nodeId, 7);
        EXPECT_DOUBLE_EQ(record.time, 2.0);
    }
}

const std::string kSuppressed3 = "3 more printf calls were suppressed (the limit is 1000 per cook)";

// A line feed ends a message, so a final one adds no empty message while "\n\n" gives two. A
// carriage return is dropped just before a line feed and kept elsewhere: "a\r\nb\n\nc" gives a, b,
// an empty message and c. A suppressed count above zero adds one warning after the lines, even
// when nothing was printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsolePrintOutputTest,
    ::testing::Values(
        PrintCase{"Empty", "", 0, {}},
        PrintCase{"OneLineWithLineFeed", "x\n", 0, {{ZV_CONSOLEMSG_INFO, "x"}}},
        PrintCase{"OneLineWithoutLineFeed", "x", 0, {{ZV_CONSOLEMSG_INFO, "x"}}},
        PrintCase{"CarriageReturnsAndEmptyLine",
                  "a\r\nb\n\nc",
                  0,
                  {{ZV_CONSOLEMSG_INFO, "a"},
                   {ZV_CONSOLEMSG_INFO, "b"},
                   {ZV_CONSOLEMSG_INFO, ""},
                   {ZV_CONSOLEMSG_INFO, "c"}}},
        PrintCase{"InnerCarriageReturnStays", "a\rb\n", 0, {{ZV_CONSOLEMSG_INFO, "a\rb"}}},
        PrintCase{"OnlyLineFeeds", "\n\n", 0, {{ZV_CONSOLEMSG_INFO, ""}, {ZV_CONSOLEMSG_INFO, ""}}},
        PrintCase{"SuppressedAfterLines",
                  "p\n",
                  3,
                  {{ZV_CONSOLEMSG_INFO, "p"}, {ZV_CONSOLEMSG_WARNING, kSuppressed3}}},
        PrintCase{"SuppressedOnly", "", 3, {{ZV_CONSOLEMSG_WARNING, kSuppressed3}}},
        PrintCase{"LargeSuppressedCount",
                  "",
                  5000000000,
                  {{ZV_CONSOLEMSG_WARNING,
                    "5000000000 more printf calls were suppressed (the limit is 1000 per cook)"}}}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

// addNodeMessages accepts this local type, so what matters to it is the members kind and text.
// Kind 0 becomes a warning and 1 an error.
struct NodeMessage {
    uint8_t kind;
    std::string text;
};

TEST(ConsoleLog, NodeMessagesBecomeWarningsAndErrorsInOrder) {
    ConsoleLog log;
    const std::vector<NodeMessage> messages = {
        {1, "Too many points."}, {0, "Check the input."}, {1, "Cook failed"}};
    log.addNodeMessages(9, 0.0, messages);
    const std::vector<std::pair<ZV_ConsoleMessageType, std::string>> expected = {
        {ZV_CONSOLEMSG_ERROR, "Too many points."},
        {ZV_CONSOLEMSG_WARNING, "Check the input."},
        {ZV_CONSOLEMSG_ERROR, "Cook failed"}};
    EXPECT_EQ(contents(log), expected);
    for (const ZV_ConsoleMessage& record : recordsAfter(log, 0)) {
        EXPECT_EQ(record.nodeId, 9);
    }
}

// The 6 * 300 = 1800 messages stay below the limit of 10000, so none is dropped and each text can
// still be read after the threads end. The thread number serves as text, which ties an id to the
// thread that received it.
TEST(ConsoleLog, ConcurrentAddsGetDistinctConsecutiveIds) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 300;
    ConsoleLog log;
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, &ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Each thread appends to its own inner vector, and the outer one has its full size
                // before the threads start, so the test itself needs no lock. The count that
                // follows runs reads alongside the other threads' adds.
                ids[t].push_back(log.add(ZV_CONSOLEMSG_INFO, t, 0.0, std::to_string(t)));
                log.countAfter(0);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::set<int32_t> all;
    for (int t = 0; t < kThreads; ++t) {
        for (int32_t id : ids[t]) {
            all.insert(id);
            EXPECT_EQ(textOf(log, id), std::to_string(t));
        }
    }
    // 1800 distinct ids with 1 as the lowest and 1800 as the highest leave no room for a gap.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kPerThread);
}

// Sets ZORVAN_CONSOLE_STDOUT for one test and restores it afterwards.
class ConsoleEchoTest : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    static constexpr const char* kVariable = "ZORVAN_CONSOLE_STDOUT";

    void SetUp() override {
        if (const char* value = std::getenv(kVariable)) {
            // Copied into a string, since the pointer from getenv may not survive the setenv call
            // below.
            saved = value;
        }
        if (GetParam()) {
            setenv(kVariable, GetParam()->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }

    void TearDown() override {
        if (saved) {
            setenv(kVariable, saved->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }

    // Stays empty if the variable was not set before the test, in which case TearDown removes it
    // again.
    std::optional<std::string> saved;
};

TEST_P(ConsoleEchoTest, EchoesWithTypePrefixWhenEnabled) {
    const std::optional<std::string>& value = GetParam();
    // Any value that is not empty and not exactly "0" turns the echo on, so "00" does as well.
    // SetUp has set the variable before the log is built here.
    const bool enabled = value && !value->empty() && *value != "0";
    ConsoleLog log;
    testing::internal::CaptureStdout();
    log.add(ZV_CONSOLEMSG_INFO, 1, 0.0, "plain");
    log.add(ZV_CONSOLEMSG_WARNING, 1, 0.0, "careful");
    log.add(ZV_CONSOLEMSG_ERROR, 1, 0.0, "broken");
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, enabled ? "plain\nWarning: careful\nError: broken\n" : "");
    // The echo is an addition: the messages are held in the log whether it is on or off.
    EXPECT_EQ(log.countAfter(0), 3);
}

// The name generator tells an unset variable from an empty one, two cases that would otherwise be
// hard to tell apart in a test report.
INSTANTIATE_TEST_SUITE_P(Values, ConsoleEchoTest,
                         ::testing::Values(std::nullopt, std::optional<std::string>(""),
                                           std::optional<std::string>("0"), std::optional<std::string>("00"),
                                           std::optional<std::string>("1"),
                                           std::optional<std::string>("yes")),
                         [](const ::testing::TestParamInfo<std::optional<std::string>>& info) {
                             if (!info.param) {
                                 return std::string("Unset");
                             }
                             if (info.param->empty()) {
                                 return std::string("Empty");
                             }
                             return "Value_" + *info.param;
                         });

}  // namespace
}  // namespace zv
