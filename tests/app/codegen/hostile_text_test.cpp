// Text from the document in every place where it reaches generated code or a comment: the C++ and
// the C# always compile (each language's scenes in one compiler run), the Swift passes the lexical
// check, and no line is broken or reordered.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codegen/json_reader.h"
#include "codegen/scene_code.h"
#include "compile_batch.h"
#include "cs_package.h"
#include "swift_lexical_check.h"

namespace codegen {
namespace {

// Each hostile text as it stands in a JSON string.
const std::vector<std::string> kHostile = {
    "a\\nb",           "a\\rb",     "a\\u0000b", "a\\tb",     "a\\u2028b",
    "a\\u2029b",       "a\\u0085b", "a\\u202Eb", "ends\\\\",  "ends\\\\  ",
    "3); abort(); //", "q\\\"uote", "a\\u007Fb", "a\\u2066b", "\\\\u0041",
};

// Builds one scene document with h in every text position that matters: spare parameter fields,
// node types, parameter names and values, attribute and group names, and paths. h is spliced in as
// it stands, so it must already be escaped for a JSON string; a bare quote or line feed would
// spoil the document itself instead of testing the generator.
std::string hostileDocument(const std::string& h) {
    // A "/" in a name would make another network of it.
    std::string name = h;
    // Of the texts above only "3); abort(); //" changes, to "3); abort(); ||". None of the JSON
    // escapes in the list uses a slash, so the replacement cannot damage one.
    for (char& c : name) {
        c = c == '/' ? '|' : c;
    }
    const std::string node = "/obj/geo1/n" + name;
    // The letters s, e, x, k and u before h keep the parameter names distinct within one object
    // while each carries another form of value: list, expression, mix of both, keys, null. The
    // "bad" and "counts" nodes hold geometry with text in unexpected places, and the tests still
    // require a successful result. The last two nodes share one path unless h contains a slash.
    return "{\"format\": \"zorvan.graph\", \"time\": 0, \"timeline\": {\"fps\": 24, \"start\": 0, \"end\": "
           "1},"
           "\"nodes\": ["
           "{\"path\": \"/obj/geo1\", \"type\": \"geo\", \"pretransform\": 1, \"spare\": [{\"name\": \"" +
           h + "\", \"label\": \"" + h + "\", \"type\": \"" + h + "\", \"file\": \"" + h +
           "\", \"folder\": \"" + h + "\", \"parent\": \"" + h + "\", \"disableWhen\": \"" + h +
           "\", \"hideWhen\": \"" + h + "\", \"default\": [\"" + h + "\", 1], \"menu\": [[\"" + h + "\", \"" +
           h + "\"]]}, {\"name\": \"f" + h + "\", \"label\": \"" + h +
           "\", \"type\": \"float\", \"range\": {\"min\": 0, \"max\": 1}}]},"
           "{\"path\": \"/obj/geo1/first\", \"type\": \"box\"},"
           "{\"path\": \"" +
           node + "\", \"type\": \"" + h + "\", \"flags\": {\"render\": true}, \"parms\": {\"" + h +
           "\": \"" + h + "\", \"s" + h + "\": [\"" + h + "\", \"" + h + "\"], \"e" + h +
           "\": {\"expr\": \"" + h + "\"}, \"x" + h + "\": [1, {\"expr\": \"" + h + "\"}, {\"expr\": \"" + h +
           "\"}], \"k" + h + "\": {\"keys\": [{\"t\": 0, \"v\": 1}]}, \"u" + h +
           "\": null}, \"inputs\": [{\"from\": \"/obj/geo1/in\"}]},"
           "{\"path\": \"/obj/geo1/in\", \"type\": \"null\", \"input\": true, \"flags\": {\"render\": true}, "
           "\"geometry\": {\"points\": 1, \"attributes\": {\"point\": [{\"name\": \"" +
           h + "\", \"typeinfo\": \"" + h +
           "\", \"values\": [1]}, {\"name\": \"s\", \"type\": \"string\", \"values\": [\"" + h +
           "\"]}]}, \"groups\": {\"" + h + "\": [], \"point\": [{\"name\": \"" + h +
           "\", \"elements\": [0]}]}}},"
           "{\"path\": \"/obj/geo1/bad" +
           h + "\", \"type\": \"null\", \"geometry\": {\"primitives\": [{\"type\": \"" + h +
           "\"}]}},"
           "{\"path\": \"/obj/geo1/counts\", \"type\": \"null\", \"geometry\": {\"primitives\": "
           "[{\"counts\": [\"" +
           h +
           "\"]}]}},"
           "{\"path\": \"/obj/" +
           name + "\", \"type\": \"" + h +
           "\"},"
           "{\"path\": \"/obj/" +
           h +
           "\", \"type\": \"geo\"}"
           "]}";
}

// No byte below 0x20 but the line feed, none of U+0085, U+2028, U+2029, and no C++ comment line
// that ends in a backslash (which would continue it).
void expectCleanLines(const std::string& code, Language language, const std::string& label) {
    // The loop variable is unsigned because a plain char may be signed, and the bytes of UTF-8
    // text above 0x7F would then be negative and fail the comparison. A tab fails too, so
    // indentation has to be made of spaces. The assertion leaves only this helper; the calling
    // test goes on.
    for (unsigned char c : code) {
        ASSERT_TRUE(c >= 0x20 || c == '\n') << label << ": byte " << int(c);
    }
    // These are the UTF-8 bytes of U+0085, U+2028, U+2029, U+202E and U+2066. The last two change
    // the display order of a line, so a reader would see something other than what is compiled.
    for (const char* invisible :
         {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAE", "\xE2\x81\xA6"}) {
        EXPECT_EQ(code.find(invisible), std::string::npos) << label;
    }
    std::size_t start = 0;
    while (start < code.size()) {
        const std::size_t end = code.find('\n', start);
        // On a last line without a line feed, end is npos and end - start is a huge count, which
        // substr cuts to the rest of the text; start then becomes code.size() and ends the loop.
        std::string line = code.substr(start, end - start);
        start = end == std::string::npos ? code.size() : end + 1;
        // Only C++ joins a line that ends in a backslash to the next one. The search also matches
        // "//" inside a string literal, so such lines are held to the same rule.
        if (language != Language::Cpp || line.find("//") == std::string::npos) {
            continue;
        }
        // Blanks after the backslash are passed over since some compilers still treat it as a
        // continuation; the hostile text that ends in a backslash and two spaces covers this.
        const std::size_t last = line.find_last_not_of(" \t");
        EXPECT_TRUE(last == std::string::npos || line[last] != '\\') << label << ": " << line;
    }
}

// The bytes that the JSON string text stands for.
std::string decoded(const std::string& text) {
    JsonValue value;
    std::size_t offset = 0;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(JsonReader::parseDocument("\"" + text + "\"", value, offset)) << text;
    return value.text;
}

TEST(HostileText, EveryCppSceneCompilesAndEveryLineStaysWhole) {
    std::vector<codegentest::GeneratedScene> scenes;
    int index = 0;
    for (const std::string& h : kHostile) {
        // The label is also the key under which the compile step reports failures, so the index
        // must differ for each scene.
        const std::string label = "hostile " + std::to_string(index);
        const std::string document = hostileDocument(h);
        // The scene name is a file name; it reaches the header, the notes and the function name.
        const std::string sceneName = "name " + decoded(h);
        const SceneCodeResult cpp = generateSceneCode(document, Language::Cpp, sceneName);
        ASSERT_TRUE(cpp.ok) << label << ": " << cpp.error;
        expectCleanLines(cpp.code, Language::Cpp, label);
        std::size_t directives = 0;
        // Only a '#' at the start of a line counts. Testing at == 0 first avoids reading the
        // character before the text.
        for (std::size_t at = cpp.code.find('#'); at != std::string::npos; at = cpp.code.find('#', at + 1)) {
            if (at == 0 || cpp.code[at - 1] == '\n') {
                ++directives;
            }
        }
        EXPECT_EQ(directives, 1u) << label;
        // The leading line feed holds because the header comment stands before the include.
        EXPECT_NE(cpp.code.find("\n#include \"demo_scenes.h\"\n"), std::string::npos) << label;
        scenes.push_back({label, cpp.code});

        const SceneCodeResult swift = generateSceneCode(document, Language::Swift, sceneName);
        ASSERT_TRUE(swift.ok) << label;
        expectCleanLines(swift.code, Language::Swift, label);
        const std::string problem = swiftLexicalProblem(swift.code);
        EXPECT_TRUE(problem.empty()) << label << ": " << problem;
        ++index;
    }
    std::map<std::string, std::string> failures;
    std::string log;
    // All scenes go to the compiler together, after the loop, so a fatal assertion above means
    // nothing is compiled. This check is not fatal, which lets the messages of each failed scene
    // still be listed below.
    EXPECT_TRUE(codegentest::compileCppScenes(scenes, "hostile_cpp", failures, log)) << log;
    for (const auto& [label, messages] : failures) {
        ADD_FAILURE() << label << ":\n" << messages;
    }
}

TEST(HostileText, EveryCSharpComponentCompilesAndEveryLineStaysWhole) {
    // Without the tools the test fails instead of being skipped.
    ASSERT_TRUE(cstest::toolsFound())
        << "mcs and mono are needed (scripts/install-deps.sh installs mono-mcs)";
    std::vector<codegentest::GeneratedScene> scenes;
    int index = 0;
    for (const std::string& h : kHostile) {
        const std::string label = "hostile " + std::to_string(index);
        const SceneCodeResult result =
            generateSceneCode(hostileDocument(h), Language::CSharp, "name " + decoded(h));
        ASSERT_TRUE(result.ok) << label << ": " << result.error;
        expectCleanLines(result.code, Language::CSharp, label);
        scenes.push_back({label, result.code});
        ++index;
    }
    std::map<std::string, std::string> failures;
    std::string log;
    EXPECT_TRUE(codegentest::compileCsScenes(scenes, "hostile_cs", failures, log)) << log;
    for (const auto& [label, messages] : failures) {
        ADD_FAILURE() << label << ":\n" << messages;
    }
}

TEST(HostileText, CommentsOfTheScene) {
    // The scene name here is plain C++ text, not JSON: x, a line feed, y and one backslash.
    const SceneCodeResult cpp = generateSceneCode(hostileDocument("a\\u2028b"), Language::Cpp, "x\ny\\");
    ASSERT_TRUE(cpp.ok);
    // rfind with position 0 tests for a prefix. The line feed comes out as a backslash and an n,
    // while the final backslash stays single because the closing quote follows it.
    EXPECT_EQ(cpp.code.rfind("// Zorvan scene \"x\\ny\\\" (", 0), 0u);
    // The note comes from the parameter "u" + h, whose value is null. U+2028 is written as a
    // visible escape in both the path and the parameter name.
    EXPECT_NE(cpp.code.find("//  - /obj/geo1/na\\u2028b: the value of ua\\u2028b is not understood"),
              std::string::npos);
    EXPECT_NE(cpp.code.find("\n    // /obj/a\\u2028b\n"), std::string::npos);
    // The decoded name is "ends" with one backslash. The comment gets a full stop after it, so the
    // line does not end in the backslash and swallow the next line of code.
    const SceneCodeResult slash = generateSceneCode(hostileDocument("ends\\\\"), Language::Cpp, "s");
    EXPECT_NE(slash.code.find("\n    // /obj/ends\\.\n"), std::string::npos);
}

}  // namespace
}  // namespace codegen
