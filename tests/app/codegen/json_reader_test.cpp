// The generator's JSON reader: what it accepts, where it stops, and number texts.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "codegen/json_reader.h"

namespace codegen {
namespace {

using Kind = JsonValue::Kind;

// Pairs a text the reader must refuse with the byte index it must report for it.
struct Failure {
    std::string text;
    std::size_t offset;
};

TEST(JsonReader, FailuresReportWhereReadingStopped) {
    const Failure cases[] = {
        {"", 0},     {"   ", 3},   {"[1,]", 3},  {"[1 2]", 3},   {"{\"a\" 1}", 5},   {"truex", 4},
        {"tru", 0},  {"\"abc", 4}, {"\"a\\", 3}, {"\"\\q\"", 3}, {"\"\\u12g4\"", 6}, {"\"\\u12", 3},
        {"{} x", 3}, {"{1:2}", 1}, {"[", 1},
    };
    for (const Failure& c : cases) {
        JsonValue value;
        // No case expects 999, so an offset that the reader leaves unwritten on failure shows up
        // as a mismatch.
        std::size_t offset = 999;
        EXPECT_FALSE(JsonReader::parseDocument(c.text, value, offset)) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
    }
}

// Blanks around the root and between empty brackets are skipped, and a bare literal or string
// counts as a whole document, without an enclosing object or array.
TEST(JsonReader, AcceptsEmptyContainersAndLiterals) {
    for (const char* text : {"  {}  ", "[]", "[ ]", "{ }", "null", "true", "false", "\"\""}) {
        JsonValue value;
        std::size_t offset = 0;
        EXPECT_TRUE(JsonReader::parseDocument(text, value, offset)) << text;
    }
    JsonValue value;
    std::size_t offset = 0;
    ASSERT_TRUE(JsonReader::parseDocument("[true, false, null]", value, offset));
    // The size must stop the test when it is wrong, because the lines below index three items.
    ASSERT_EQ(value.items.size(), 3u);
    EXPECT_EQ(value.items[0].kind, Kind::Bool);
    EXPECT_TRUE(value.items[0].boolValue);
    EXPECT_EQ(value.items[1].kind, Kind::Bool);
    EXPECT_FALSE(value.items[1].boolValue);
    EXPECT_EQ(value.items[2].kind, Kind::Null);
}

// The reader takes a run of number characters without checking its grammar and keeps it as text.
// Making sense of it is left to later steps: normalizeNumberText below turns "1e" into "1" and
// "1.2.3" into "1.2".
TEST(JsonReader, NumbersKeepTheirCharacters) {
    for (const char* text : {"-", "1e", "1.2.3", "+1", "--5", "100.0"}) {
        JsonValue value;
        std::size_t offset = 0;
        ASSERT_TRUE(JsonReader::parseDocument(text, value, offset)) << text;
        EXPECT_EQ(value.kind, Kind::Number);
        EXPECT_EQ(value.text, text);
    }
}

// Only the root object's first "nodes" member feeds the sink. A "nodes" deeper down, inside an
// item or under "x", is ordinary data, and a second one at the root is not handed over. When the
// first is the number 5, the array after it is not taken either, so the key is used up by its
// first appearance whatever its kind. A root that is an array hands over nothing.
TEST(JsonReader, SinkTakesTheItemsOfTheFirstRootMember) {
    struct Case {
        std::string text;
        std::vector<std::string> taken;
        std::size_t keptItems;  // items left in the tree's first "nodes" member
    };
    const Case cases[] = {
        {"{\"nodes\": [\"a\", {\"nodes\": [1]}, \"c\"]}", {"a", "", "c"}, 0},
        {"{\"x\": {\"nodes\": [1]}, \"nodes\": [\"a\"], \"nodes\": [\"b\"]}", {"a"}, 0},
        {"{\"nodes\": 5, \"nodes\": [\"a\"]}", {}, 0},
        {"[{\"nodes\": [\"a\"]}]", {}, 0},
        {"{\"nodes\": []}", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> taken;
        // An object item has no text of its own, so it is recorded as "". That is why the first
        // case expects "a", "", "c" for its three items.
        const JsonItemSink sink{"nodes", [&](JsonValue& item) {
                                    taken.push_back(item.text);
                                }};
        JsonValue value;
        std::size_t offset = 0;
        ASSERT_TRUE(JsonReader::parseDocument(c.text, value, offset, &sink)) << c.text;
        EXPECT_EQ(taken, c.taken) << c.text;
        // Handed items do not stay in the tree, but their member does, as an empty array. The
        // check is skipped where the first "nodes" is a number or the root is an array.
        if (const JsonValue* nodes = value.find("nodes"); nodes && nodes->kind == Kind::Array) {
            EXPECT_EQ(nodes->items.size(), c.keptItems) << c.text;
        }
    }
    // A failure after the handed items stops where the reader without a sink stops.
    for (const char* text : {"{\"nodes\": [1, 2,]}", "{\"nodes\": [1], \"a\": tru}", "{\"nodes\": [[[1]]}"}) {
        const JsonItemSink sink{"nodes", [](JsonValue&) {
                                }};
        JsonValue streamed;
        JsonValue whole;
        // The two offsets start out different, so if neither call wrote its offset the comparison
        // below would still fail.
        std::size_t streamedOffset = 0;
        std::size_t wholeOffset = 1;
        EXPECT_FALSE(JsonReader::parseDocument(text, streamed, streamedOffset, &sink)) << text;
        EXPECT_FALSE(JsonReader::parseDocument(text, whole, wholeOffset)) << text;
        EXPECT_EQ(streamedOffset, wholeOffset) << text;
    }
}

// The value as compact text, with kinds and numbers' characters kept apart; parts a value of its
// kind should not have are shown too.
std::string dump(const JsonValue& value) {
    // A field counts as stale when it is filled although the value's kind does not use it. Numbers
    // and strings share the text field, so text is legitimate for both kinds; items, members and
    // boolValue each belong to one kind.
    const bool stale = (value.kind != Kind::Array && !value.items.empty()) ||
                       (value.kind != Kind::Object && !value.members.empty()) ||
                       (value.kind != Kind::Number && value.kind != Kind::String && !value.text.empty()) ||
                       (value.kind != Kind::Bool && value.boolValue);
    // Leftovers replace the whole dump of the value, so at any depth they make the result differ
    // from that of a value without them.
    if (stale) {
        return "stale";
    }
    switch (value.kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return value.boolValue ? "true" : "false";
        case Kind::Number:
            // The # and the quotes keep a number 5 apart from a string "5", which hold the same
            // text.
            return "#" + value.text;
        case Kind::String:
            return "'" + value.text + "'";
        case Kind::Array: {
            std::string out = "[";
            for (const JsonValue& item : value.items) {
                // Items are dumped recursively, each with a comma after it, so [1, 2] becomes
                // [#1,#2,].
                out += dump(item) + ",";
            }
            return out + "]";
        }
        case Kind::Object: {
            std::string out = "{";
            // Members are written in stored order and duplicates are not merged, so a change in
            // either alters the dump.
            for (const JsonMember& member : value.members) {
                out += member.first + ":" + dump(member.second) + ",";
            }
            return out + "}";
        }
    }
    // Reached only when the kind is none of the enumerators handled above; it gives that path a
    // return value.
    return "?";
}

// Parsing into a value that already holds a tree must leave nothing of the old one behind. The ten
// texts are tried in every ordered pair, 100 in all, so each shape follows each other shape and
// also itself.
TEST(JsonReader, ReusedValuesReadLikeFreshOnes) {
    const std::vector<std::string> texts = {
        "{\"path\": \"/obj/a\", \"parms\": {\"t\": [1, 2, 3], \"r\": {\"expr\": \"$T\"}}, \"x\": true}",
        "{\"path\": \"/obj/b\"}",
        "{\"parms\": [], \"inputs\": [{\"from\": \"/obj/a\"}, {\"input\": 1}], \"a\": {}, \"b\": null}",
        "[[1, [2, [3]]], {}, \"s\", false]",
        "[]",
        "{}",
        "2.50",
        "\"text\"",
        "null",
        "[{\"a\": 1}, [4], 5]",
    };
    for (const std::string& before : texts) {
        for (const std::string& text : texts) {
            JsonValue fresh;
            JsonValue reused;
            std::size_t offset = 0;
            ASSERT_TRUE(JsonReader::parseDocument(text, fresh, offset));
            // The first parse only fills the value with another shape; the next one is the parse
            // under test, and it gets the same object without any clearing in between.
            ASSERT_TRUE(JsonReader::parseDocument(before, reused, offset));
            ASSERT_TRUE(JsonReader::parseDocument(text, reused, offset));
            EXPECT_EQ(dump(reused), dump(fresh)) << before << " then " << text;
        }
    }
    // Handed-over items of changing shapes arrive as they are written.
    std::string nodes;
    std::vector<std::string> expected;
    // The second round makes the first text follow the last one too, and gives 20 items in a
    // single array.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            JsonValue fresh;
            std::size_t offset = 0;
            ASSERT_TRUE(JsonReader::parseDocument(text, fresh, offset));
            nodes += (nodes.empty() ? "" : ", ") + text;
            expected.push_back(dump(fresh));
        }
    }
    std::vector<std::string> taken;
    const JsonItemSink sink{"nodes", [&](JsonValue& item) {
                                // The dump is taken inside the callback, so it shows the item as
                                // it stood at the moment of hand-over, whatever happens to it
                                // later.
                                taken.push_back(dump(item));
                            }};
    JsonValue root;
    std::size_t offset = 0;
    ASSERT_TRUE(JsonReader::parseDocument("{\"nodes\": [" + nodes + "]}", root, offset, &sink));
    EXPECT_EQ(taken, expected);
}

TEST(JsonReader, StringEscapes) {
    // The expected bytes are UTF-8. The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, four bytes, while a high surrogate without its partner is encoded alone in three
    // bytes and the x after it is kept. The zero byte needs the counted std::string constructor,
    // since a plain literal would end at it.
    const std::pair<const char*, std::string> cases[] = {
        {"\"\\u00e9\"", "\xC3\xA9"},
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"\"\\uD83Dx\"", "\xED\xA0\xBDx"},
        {"\"\\u0000\"", std::string(1, '\0')},
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"/\\\b\f\n\r\t"},
    };
    for (const auto& [text, bytes] : cases) {
        JsonValue value;
        std::size_t offset = 0;
        ASSERT_TRUE(JsonReader::parseDocument(text, value, offset)) << text;
        EXPECT_EQ(value.text, bytes) << text;
    }
}

// Both members stay in the tree in the order read, so code that walks the members sees the second
// value, which find does not return.
TEST(JsonReader, DuplicateKeysKeepOrderAndFindTakesTheFirst) {
    JsonValue value;
    std::size_t offset = 0;
    ASSERT_TRUE(JsonReader::parseDocument("{\"a\": 1, \"a\": 2}", value, offset));
    ASSERT_EQ(value.members.size(), 2u);
    ASSERT_NE(value.find("a"), nullptr);
    EXPECT_EQ(value.find("a")->text, "1");
    EXPECT_EQ(value.find("b"), nullptr);
}

// 512 open brackets are accepted and the next one is refused. Its index in a run of brackets is
// 512, and a text with a million of them stops at the same place, so nesting does not grow with
// the input.
TEST(JsonReader, NestingStopsAtTheBracketBeyondTheLimit) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    JsonValue value;
    std::size_t offset = 0;
    EXPECT_TRUE(JsonReader::parseDocument(nested(512), value, offset));
    for (std::size_t depth : {std::size_t(513), std::size_t(1000000)}) {
        JsonValue deep;
        EXPECT_FALSE(JsonReader::parseDocument(nested(depth), deep, offset)) << depth;
        EXPECT_EQ(offset, 512u) << depth;
    }
    JsonValue objects;
    std::string text;
    // Each level takes the five bytes {"a": so the 513th brace sits at 512 * 5 = 2560. The objects
    // are never closed, yet the limit must be reported before the end of the text is reached.
    for (int i = 0; i < 513; ++i) {
        text += "{\"a\":";
    }
    EXPECT_FALSE(JsonReader::parseDocument(text, objects, offset));
    EXPECT_EQ(offset, 512u * 5);
}

// A text with a point or exponent is rewritten with the fewest digits that read back as the same
// value, while plain digits such as "100" stay as they are. 1500.0 with one digit prints as 2e+03,
// which is another value, and with two digits as 1.5e+03, which is the answer. With single set,
// reading back as the same float is enough, so 0.30000001192092896 becomes 0.3.
TEST(NormalizeNumberText, ShortestTextThatReadsBack) {
    const struct {
        const char* text;
        bool single;
        const char* expected;
    } cases[] = {
        {"1.0", false, "1"},
        {"2.50", false, "2.5"},
        {"1000.0", false, "1e+03"},
        {"1500.0", false, "1.5e+03"},
        {"1e-7", false, "1e-07"},
        {"0.30000001192092896", true, "0.3"},
        {"123456789.0", true, "1.2345679e+08"},
        {"100", false, "100"},
        {"100.0", false, "1e+02"},
        {"0.1", false, "0.1"},
        {"-0", false, "-0"},
        {"-0.0", false, "-0"},
        {"+1.5", false, "1.5"},
        {"3.14159265", true, "3.1415927"},
        {"3.14159265", false, "3.14159265"},
        {"1e", false, "1"},
        {"1.2.3", false, "1.2"},
        {"12345678901234567890123", false, "12345678901234567890123"},
        {"3.4028235e38", true, "3.4028235e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeNumberText(c.text, c.single), c.expected) << c.text;
    }
}

// The shortest "%.*g" text of the value that reads back the same, found by trying every precision.
std::string shortestReadBack(const std::string& text, bool single, locale_t c) {
    const double value = strtod_l(text.c_str(), nullptr, c);
    // snprintf takes its decimal point from the thread's locale, so the C locale is set for the
    // loop and the previous one put back before returning.
    const locale_t previous = uselocale(c);
    std::string found;
    // 17 significant digits identify any finite double, so the loop finds a text by then; the
    // first precision that works is the smallest.
    for (int precision = 1; precision <= 17 && found.empty(); ++precision) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        const double back = strtod_l(buffer, nullptr, c);
        if (single ? float(back) == float(value) : back == value) {
            found = buffer;
        }
    }
    uselocale(previous);
    return found;
}

TEST(NormalizeNumberText, DecimalsOfEveryLengthMatchTryingEveryPrecision) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c, static_cast<locale_t>(nullptr));
    // A fixed seed gives the same texts on every run, and the unsigned 32-bit state wraps around
    // by definition.
    std::uint32_t state = 12345;
    const auto digit = [&state] {
        state = state * 1664525u + 1013904223u;
        // The digit comes from the upper half of the state, because the low bits of such a
        // generator repeat after short periods.
        return char('0' + (state >> 16) % 10);
    };
    for (int whole = 0; whole <= 12; ++whole) {
        for (int fraction = 0; fraction <= 18; ++fraction) {
            for (int sample = 0; sample < 40; ++sample) {
                std::string text = sample % 3 == 0 ? "-" : "";
                for (int i = 0; i < whole; ++i) {
                    text += digit();
                }
                // The point is added even with no fraction digits, so the text is never a plain
                // integer, which would be kept instead of shortened.
                text += '.';
                for (int i = 0; i < fraction; ++i) {
                    // Runs of zeros and nines sit next to the rounding boundaries.
                    text += sample % 4 == 1 ? '0' : sample % 4 == 2 ? '9' : digit();
                }
                if (sample % 5 == 0) {
                    text += "00";
                }
                if (whole + fraction == 0) {
                    continue;
                }
                for (bool single : {false, true}) {
                    EXPECT_EQ(normalizeNumberText(text, single), shortestReadBack(text, single, c))
                        << text << (single ? " (float)" : "");
                }
            }
        }
    }
    // The locale can be freed here because each shortestReadBack call has already put the thread's
    // previous locale back.
    freelocale(c);
}

// The first "a" is a string, so the number in the second is not used and the output stays
// untouched, just as it does for the absent "c". Callers can therefore preset a default. A number
// that is found is also normalized, 2.50 to 2.5.
TEST(MemberNumberText, OnlyTheFirstMemberCounts) {
    JsonValue value;
    std::size_t offset = 0;
    ASSERT_TRUE(JsonReader::parseDocument("{\"a\": \"x\", \"a\": 2.50, \"b\": 2.50}", value, offset));
    std::string out = "kept";
    memberNumberText(value, "a", out);
    EXPECT_EQ(out, "kept");
    memberNumberText(value, "c", out);
    EXPECT_EQ(out, "kept");
    memberNumberText(value, "b", out);
    EXPECT_EQ(out, "2.5");
}

}  // namespace
}  // namespace codegen
