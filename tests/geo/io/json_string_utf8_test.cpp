// Strings written into JSON documents are always UTF-8 that a reader takes:
// well-formed text comes back byte for byte, ill-formed bytes as U+FFFD.
#include <gtest/gtest.h>

#include <simdjson.h>

#include <string>
#include <string_view>
#include <variant>

#include "geo/io/geometry_json_reader_support.h"
#include "geo/io/geometry_json_text.h"

namespace zv::geo {
namespace {

const std::string kReplacement = "\xef\xbf\xbd";

struct Case {
    const char* label;
    std::string bytes;
    // What a reader of the written string gets back.
    std::string read;
};

const Case kCases[] = {
    {"C3 A4", "\xc3\xa4", "\xc3\xa4"},
    {"01", "\x01", "\x01"},
    {"7F", "\x7f", "\x7f"},
    {"0A", "a\nb", "a\nb"},
    {"F0 9F 98 80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"U+10FFFF", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"FF", "\xff", kReplacement},
    {"FF FE", "\xff\xfe", kReplacement + kReplacement},
    {"overlong C0 80", "\xc0\x80", kReplacement + kReplacement},
    {"surrogate ED A0 80", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement},
    {"above U+10FFFF", "\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
    {"cut off at the end", "a\xe2\x82", "a" + kReplacement},
    {"cut off before a quote", "\xe2\x82\"", kReplacement + "\""},
    {"cut off before a line feed", "\xf0\x9f\x98\n", kReplacement + "\n"},
    {"stray continuation", "\xc3\xa4\xa4", "\xc3\xa4" + kReplacement},
};

TEST(JsonStringUtf8, WrittenStringsReadBackAsUtf8) {
    simdjson::dom::parser parser;
    for (const Case& c : kCases) {
        TrackedString out;
        io::appendJsonString(out, c.bytes.data(), c.bytes.size());
        const std::string document = "[" + std::string(out.data(), out.size()) + "]";
        simdjson::dom::element root;
        ASSERT_EQ(parser.parse(simdjson::padded_string(document)).get(root), simdjson::SUCCESS) << c.label;
        std::string_view text;
        ASSERT_EQ(root.at(0).get(text), simdjson::SUCCESS) << c.label;
        EXPECT_EQ(std::string(text), c.read) << c.label;
    }
}

TEST(JsonStringUtf8, WellFormedBytesAboveAsciiAreCopied) {
    const std::string bytes = "\xc3\xa4\x7f\xf0\x9f\x98\x80\xef\xbf\xbd";
    TrackedString out;
    io::appendJsonString(out, bytes.data(), bytes.size());
    EXPECT_EQ(std::string(out.data(), out.size()), "\"" + bytes + "\"");
}

using GeometryJsonUtf8Test = GeometryJsonReaderTest;

// A string value that no document can hold still leaves the geometry's text
// readable: only its ill-formed bytes change.
TEST_F(GeometryJsonUtf8Test, StringValuesReadBack) {
    Detail d(&strings);
    d.setPointCount(static_cast<int64_t>(std::size(kCases)));
    Attribute* name = d.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    auto& ids = std::get<PageAttribute<int>>(name->values);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        ids.set(static_cast<int64_t>(i), 0, name->addString(kCases[i].bytes));
    }

    Detail back(&strings);
    std::string message;
    ASSERT_TRUE(read(write(d), back, message)) << message;
    const Attribute* readName = back.findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(readName, nullptr);
    const auto& readIds = std::get<PageAttribute<int>>(readName->values);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        std::string text;
        EXPECT_TRUE(strings.get(readIds.get(static_cast<int64_t>(i), 0), text)) << kCases[i].label;
        EXPECT_EQ(text, kCases[i].read) << kCases[i].label;
    }
}

}  // namespace
}  // namespace zv::geo
