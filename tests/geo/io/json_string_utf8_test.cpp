// Strings written into JSON documents are always UTF-8 that a reader takes:
// well-formed text comes back byte for byte, ill-formed bytes as U+FFFD.
#include <gtest/gtest.h>

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geo/io/geometry_json_reader_support.h"
#include "geo/io/geometry_json_text.h"

namespace zv::geo {
namespace {

// U+FFFD as its three UTF-8 bytes. Must stay above kCases, which copies it during start-up in
// order of definition.
const std::string kReplacement = "\xef\xbf\xbd";

struct Case {
    // Names the bytes in readable form, since the text itself may be unprintable in a failure
    // message.
    const char* label;
    std::string bytes;
    // What a reader of the written string gets back.
    std::string read;
};

// The number of replacements follows one rule: a valid beginning that is cut short becomes one
// U+FFFD, and a byte that fits nowhere becomes one of its own. So E2 82 gives one, while ED A0 80
// gives three, because A0 may not follow ED and then neither A0 nor 80 can start a character. The
// byte after a cut sequence, such as a quote or line feed, must survive.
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
        // appendJsonString writes the quotes itself, so brackets are enough to make a document.
        const std::string document = "[" + std::string(out.data(), out.size()) + "]";
        simdjson::dom::element root;
        ASSERT_EQ(parser.parse(simdjson::padded_string(document)).get(root), simdjson::SUCCESS) << c.label;
        // The view points into the parser's own buffer and holds only until the next parse, so it
        // is compared within the same turn of the loop.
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

// The written form of every text of one or two bytes, and of every text of
// three or four bytes drawn from the bytes at the edges of escapes and of
// UTF-8 lead and continuation ranges, as one digest.
TEST(JsonStringUtf8, WrittenFormsOfShortTextsKeepTheirDigest) {
    // Neighbours sit on both sides of a limit: 1F and 20 for control characters, 9F and A0 for
    // what may follow ED or E0, 8F and 90 for what may follow F4 or F0. 22 and 5C are the quote
    // and backslash.
    const std::vector<unsigned char> edges = {0x00, 0x09, 0x0a, 0x1f, 0x20, 0x22, 0x41, 0x5c, 0x7f,
                                              0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf,
                                              0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    // The digest is 64-bit FNV-1a, which depends on order: changing the edge list or the loops
    // changes the expected value as much as changing the writer does.
    uint64_t digest = 0xcbf29ce484222325ull;
    TrackedString out;
    const auto add = [&](const std::string& bytes) {
        out.clear();
        io::appendJsonString(out, bytes.data(), bytes.size());
        for (const char c : out) {
            digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
        // FF never occurs in UTF-8 output, so it marks where one written text ends and the next
        // begins.
        digest = (digest ^ 0xffu) * 0x100000001b3ull;
    };
    for (int a = 0; a < 256; ++a) {
        add(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            // Built from a character list rather than a C string, so zero bytes stay part of the
            // text.
            add(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
    for (const unsigned char a : edges) {
        for (const unsigned char b : edges) {
            for (const unsigned char c : edges) {
                add(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                for (const unsigned char d : edges) {
                    add(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                    static_cast<char>(d)});
                }
            }
        }
    }
    // Covers 65792 short texts and 406250 drawn from the 25 edge bytes. A mismatch does not tell
    // which text changed; the cases above help to narrow it down.
    EXPECT_EQ(digest, 10952020285598477215ull);
}

using GeometryJsonUtf8Test = GeometryJsonReaderTest;

// A string value that no document can hold still leaves the geometry's text
// readable: only its ill-formed bytes change.
TEST_F(GeometryJsonUtf8Test, StringValuesReadBack) {
    Detail d(&strings);
    // One point for each case, so the point number is also the index into kCases.
    d.setPointCount(static_cast<int64_t>(std::size(kCases)));
    Attribute* name = d.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    auto& ids = std::get<PageAttribute<int>>(name->values);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        // The attribute stores the id that addString returns, not the text.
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
        // Looks the text up by id instead of comparing ids, because a repaired string is a
        // different text from the one that was stored.
        EXPECT_TRUE(strings.get(readIds.get(static_cast<int64_t>(i), 0), text)) << kCases[i].label;
        EXPECT_EQ(text, kCases[i].read) << kCases[i].label;
    }
}

}  // namespace
}  // namespace zv::geo
