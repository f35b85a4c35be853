// Every graph document of the repository and a table of hostile numbers and names, generated in each
// language: the C++ compiles against the stand-in host and the C# against the stand-in package, each
// language in one compiler run, and the Swift passes the lexical check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/scene_code.h"
#include "compile_batch.h"
#include "cs_package.h"
#include "engine_documents.h"
#include "swift_lexical_check.h"

namespace codegen {
namespace {

using codegentest::GeneratedScene;

// ZV_CODEGEN_TEST_DIR names this folder, tests/app/codegen, so three steps up reach the root of
// the repository. Labels are made relative to this path; moving the test to another depth means
// changing the steps here.
const std::filesystem::path kRoot = std::filesystem::path(ZV_CODEGEN_TEST_DIR) / "../../..";

// One input of the generator. The label goes into failure messages and tells documents read from
// disk from the derived ones; sceneName is handed to the generator as it stands, even when it
// could not be an identifier.
struct Document {
    std::string label;
    std::string text;
    std::string sceneName;
};

// Number texts as a document may write them: beyond the double, float, 64-bit and 32-bit ranges,
// and the malformed runs that the reader takes as numbers.
const char* const kHostileNumbers[] = {
    "1e999",
    "-1e999",
    "1e39",
    "-1e39",
    "3.4028236e38",
    "3.4028235e38",
    "-3.4028235e38",
    "1e-50",
    "1e-400",
    "4.9e-324",
    "2147483648",
    "-2147483649",
    "1099511627776",
    "-1099511627776",
    "9223372036854775807",
    "123456789012345678",
    "-9223372036854775808",
    "99999999999999999999",
    "-99999999999999999999",
    "012",
    "08",
    "-0",
    "+5",
    "-",
    "--5",
    "1-2",
    "1.",
    ".5",
    "1e",
    "0.1",
};

// The number in every place of a document that takes one: @ stands for it.
const char* const kNumbersTemplate = R"j({"format": "zorvan.graph", "time": @,
"timeline": {"fps": @, "start": @, "end": @}, "nodes": [
{"path": "/obj/geo1", "type": "geo", "flags": {"display": true}},
{"path": "/obj/geo1/a", "type": "box", "parms": {"s": @, "t": [@, @, @], "u": [@, @, @, @, @],
 "m": [@, "x"], "e": {"expr": "0/0"},
 "k": {"keys": [{"t": @, "v": @, "iv": @, "s": @, "is": @, "a": @, "ia": @, "fn": "easep(@)"}]},
 "kk": [{"keys": [{"t": @, "v": @}]}, @]},
 "spare": [{"name": "f", "label": "F", "type": "float", "default": [@], "range": {"min": @, "max": @}},
  {"name": "g", "label": "G", "type": "float", "size": 3, "default": [@, @, @],
   "range": {"min": @, "max": @, "minStrict": true}},
  {"name": "i", "label": "I", "type": "int", "default": [@], "range": {"min": @, "max": @}},
  {"name": "mn", "label": "M", "type": "menu", "default": [@], "menu": [["a", "a"], ["b", "b"]]},
  {"name": "tg", "label": "T", "type": "toggle", "default": [@]},
  {"name": "sz", "type": "float", "size": @}]},
{"path": "/obj/geo1/in", "type": "null", "input": true,
 "inputs": [{"input": @, "from": "/obj/geo1/a", "output": @}],
 "geometry": {"points": @, "primitives": [{"counts": [@, 3], "vertices": [0, @, 2, 1, 2, 0]}],
  "attributes": {"point": [{"name": "P", "values": [0, 0, 0, 1, 0, 0, @, @, @]},
   {"name": "i", "type": "int", "values": [@, 1, 2]}, {"name": "l", "type": "int64", "values": [@, 1, 2]},
   {"name": "d", "type": "float64", "values": [@, 1, 2]}, {"name": "f", "size": 2, "defaults": [@, @]},
   {"name": "fd", "type": "float64", "defaults": [@]}, {"name": "id", "type": "int", "defaults": [@]}]},
  "groups": {"point": [{"name": "g", "elements": [@, 1]}], "edge": [{"name": "e", "edges": [@, 1]}]}}},
{"path": "/obj/geo1/curve", "type": "null", "geometry": {"points": 4, "primitives": [{"type": "nurbs",
 "closed": false, "order": 4, "counts": [4], "vertices": [0, 1, 2, 3], "knots": [[0, 0, 0, 0, @, 1, 1, 1]]}]}},
{"path": "/obj/geo1/curve2", "type": "null", "geometry": {"points": 4, "primitives": [{"type": "bezier",
 "order": @, "counts": [4], "vertices": [0, 1, 2, 3]}]}}
]})j";

// Puts the value in place of each @ as raw text, so a malformed run such as --5 reaches the reader
// unchanged. With 012 the template's "time": @ becomes "time": 012, and the function text easep(@)
// inside a string becomes easep(012). The template can therefore use @ for nothing else.
std::string numbersDocument(const std::string& value) {
    std::string document;
    for (const char* c = kNumbersTemplate; *c; ++c) {
        document += *c == '@' ? value : std::string(1, *c);
    }
    return document;
}

// Words of C++, C# and Swift, macros of the C and C++ libraries and the compilers, names of the
// generated code and its hosts, and names that only their counter makes reserved.
const std::string kHostileNames =
    "NULL EOF errno stdin stdout stderr INT32_MAX SIZE_MAX INT_MAX INFINITY NAN M_PI unix linux i386 "
    "TRUE FALSE __FILE__ __LINE__ __cplusplus _Pragma __attribute__ __arglist __makeref nullptr "
    "char8_t co_await requires concept std Node Key SpareParm Vessimar demo_scenes b object base "
    "checked fixed lock params ref out in is as typeof sizeof stackalloc decimal sbyte event delegate "
    "implicit explicit operator var dynamic nameof value yield async await global ZvNode ZvKey "
    "Geometry Spare Check CreateInput SetString AddSpare session obj double float string let func self "
    "Self Any Type protocol associatedtype fileprivate inout repeat guard defer deinit extension "
    "subscript typealias rethrows throws nil _ __ Double Float Int String some any ZV_RESULT_SUCCESS "
    "HOST_ATTRIBUTE_TYPE_POINT Zorvan System UnityEngine Marshal IntPtr ZorvanGraphBuilder BuildGraph";

// Each name as a connected node (so that it is declared) and as an object holding a node; names
// that only their counter makes reserved; input nodes and connections whose network is not written;
// key function parameters that are no finite decimal.
std::string namesDocument() {
    // The chain starts at this box, so that the first hostile name already has a source to connect
    // to.
    std::string nodes =
        R"j({"path": "/obj/geo1", "type": "geo"}, {"path": "/obj/geo1/first", "type": "box"})j";
    std::string previous = "/obj/geo1/first";
    std::istringstream names(kHostileNames);
    // Extraction splits at white space, which is why the adjoining literals of the list each end
    // in a space except the last.
    for (std::string name; names >> name;) {
        const std::string path = "/obj/geo1/" + name;
        // Input 0 comes from the name before: first feeds NULL, NULL feeds EOF, and so on. A name
        // is thereby used both where its node is made and where the next one connects to it.
        nodes += R"j(, {"path": ")j" + path + R"j(", "type": "xform", "inputs": [{"input": 0, "from": ")j" +
                 previous + R"j("}]})j";
        // The same word names a second node directly under /obj, so one scene holds it twice on
        // different levels.
        nodes += R"j(, {"path": "/obj/)j" + name + R"j(", "type": "geo"}, {"path": "/obj/)j" + name +
                 R"j(/x", "type": "box", "parms": {"t": {"expr": "$F"}}})j";
        previous = path;
    }
    // M_SQRT1 is no macro, but M_SQRT1_2 is one in the math header of common C libraries. The
    // nodes around it repeat the pieces M and SQRT1 so that names built from them meet and need a
    // counter.
    nodes += R"j(, {"path": "/obj/M", "type": "geo"}, {"path": "/obj/M/M_SQRT1", "type": "box"},
{"path": "/obj/geo1/SQRT1", "type": "box"},
{"path": "/obj/M/SQRT1", "type": "xform", "inputs": [{"input": 0, "from": "/obj/M/M_SQRT1"}]},
{"path": "/obj/missing/in", "type": "null", "input": true, "geometry": {"points": 1}},
{"path": "/obj/missing/sub", "type": "subnet"},
{"path": "/top", "type": "null", "input": true, "geometry": {"points": 1}},
{"path": "/obj/geo1/after", "type": "xform", "inputs": [{"input": 0, "from": "/obj/missing/in"},
 {"input": 1, "from": "/obj/missing/sub/1"}, {"input": 2, "from": "/obj/missing/sub"}, {"input": 3, "from": "/top"}],
 "parms": {"k": {"keys": [{"t": 0, "v": 1, "fn": "easep(nan)"}]}, "k2": {"keys": [{"t": 0, "v": 1, "fn": "easep(inf)"}]},
  "k3": {"keys": [{"t": 0, "v": 1, "fn": "easep(1e999)"}]},
  "k4": {"keys": [{"t": 0, "v": 1, "fn": "easep(0x10)"}]}}})j";
    return R"j({"format": "zorvan.graph", "nodes": [)j" + nodes + "]}";
}

// Collects the inputs anew for each test that calls it. Directory iteration has no fixed order, so
// tests look documents up by label and not by position.
std::vector<Document> documents() {
    std::vector<Document> all;
    // Every graph document of the examples and of the tests, as written and as the engine saves it.
    for (const char* folder : {"examples", "tests"}) {
        // The iterator throws when the folder does not exist, so a wrong root fails the test
        // instead of leaving a shorter list.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot / folder)) {
            if (entry.path().extension() != ".zvg") {
                continue;
            }
            // The first test counts the labels that end in .zvg and looks for one of them by its
            // full text, so the form of the label matters.
            const std::string label = std::filesystem::relative(entry.path(), kRoot).string();
            const std::string text = cstest::readText(entry.path());
            // The document as written goes in before the engine is asked, so one that the engine
            // does not load is still generated once.
            all.push_back({label, text, entry.path().stem().string()});
            // Documents with operators that the engine does not have are not loaded.
            if (const std::string saved = codegentest::engineDocument(text); !saved.empty()) {
                // The suffix keeps the saved copy out of the count of files, since its label no
                // longer ends in .zvg.
                all.push_back({label + " as saved", saved, "saved"});
            }
        }
    }
    // The seeds of the fuzz harness: the first byte gives the length of the scene name.
    for (const auto& entry : std::filesystem::directory_iterator(kRoot / "fuzz/corpus/scene_code")) {
        const std::string data = cstest::readText(entry.path());
        // This has to come before the length is worked out: for an empty seed data[0] is no real
        // byte and data.size() - 1 would wrap around.
        if (data.empty()) {
            continue;
        }
        // A first byte of 70 gives 70 % 64 = 6: bytes 1 to 6 are the scene name and the text
        // starts at byte 7. The cast matters where char is signed, as a negative byte would turn
        // into a huge size. The minimum keeps both substr calls in range when the seed is shorter
        // than its name.
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(data[0]) % 64, data.size() - 1);
        all.push_back(
            {"seed " + entry.path().filename().string(), data.substr(1 + length), data.substr(1, length)});
    }
    // One document per number, so that a failure names the number that caused it.
    for (const char* value : kHostileNumbers) {
        all.push_back({std::string("number ") + value, numbersDocument(value), "numbers"});
    }
    // The same nodes under different scene names. NULL, object, Check, __FILE__ and Type are also
    // node names in the document, class is a keyword, and 3d starts with a digit.
    for (const char* scene : {"names", "NULL", "object", "Check", "class", "3d", "__FILE__", "Type"}) {
        all.push_back({std::string("names in scene ") + scene, namesDocument(), scene});
    }
    return all;
}

// Gives one scene per document in the same order. EXPECT_TRUE does not end the function, so a
// refused document is reported with its label and the remaining ones are still generated.
std::vector<GeneratedScene> generated(const std::vector<Document>& all, Language language) {
    std::vector<GeneratedScene> scenes;
    for (const Document& document : all) {
        const SceneCodeResult result = generateSceneCode(document.text, language, document.sceneName);
        EXPECT_TRUE(result.ok) << document.label << ": " << result.error;
        scenes.push_back({document.label, result.code});
    }
    return scenes;
}

// The generated text of the goldens, which the golden test holds equal to the generator's.
void addGoldens(std::vector<GeneratedScene>& scenes, const std::string& suffix) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZV_CODEGEN_TEST_DIR) / "goldens")) {
        const std::string name = entry.path().filename().string();
        // The size test guards the subtraction after it, which would wrap around for a name
        // shorter than the suffix and make compare throw.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            scenes.push_back({"golden " + name, cstest::readText(entry.path())});
        }
    }
}

// Reports the messages of each scene as a failure of their own. The final check catches a run that
// failed without a message tied to a scene; the log is cut to 4000 characters to keep the output
// readable.
void expectCompiled(bool ok, const std::map<std::string, std::string>& failures, const std::string& log) {
    for (const auto& [label, messages] : failures) {
        ADD_FAILURE() << label << ":\n" << messages;
    }
    EXPECT_TRUE(ok) << log.substr(0, 4000);
}

// Keeps the compile tests from passing on a list that has quietly become short or empty.
TEST(GeneratedCode, TheDocumentsAreThereToCompile) {
    const std::vector<Document> all = documents();
    std::size_t files = 0;
    for (const Document& document : all) {
        // The comparison adds 0 or 1. A saved copy ends in "as saved" and does not count.
        files +=
            document.label.size() > 4 && document.label.compare(document.label.size() - 4, 4, ".zvg") == 0;
        EXPECT_FALSE(document.text.empty()) << document.label;
    }
    EXPECT_GE(files, 10u);
    // Saved copies are dropped without a message when the engine gives none, so this one document
    // proves that the engine path still yields something.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const Document& document) {
                                return document.label == "examples/graphs/first.zvg as saved";
                            }),
              1);
    // The sum is a lower bound: the files as written, the eight scene names of the names document
    // and one document per number. Seeds and saved copies come on top.
    EXPECT_GE(all.size(), files + 8 + std::size(kHostileNumbers));
}

TEST(GeneratedCode, CppCompilesInOneRun) {
    std::map<std::string, std::string> failures;
    std::string log;
    // A scene that cannot compile goes first. If the batch did not notice it or filed the error
    // under another label, a clean result of the long run below would prove nothing, so the
    // assertions end the test here.
    ASSERT_FALSE(
        codegentest::compileCppScenes({{"broken", "void f() { Node n = ; }"}}, "cpp_broken", failures, log));
    ASSERT_EQ(failures.count("broken"), 1u) << log;

    std::vector<GeneratedScene> scenes = generated(documents(), Language::Cpp);
    addGoldens(scenes, "_cpp.golden");
    const bool ok = codegentest::compileCppScenes(scenes, "cpp", failures, log);
    expectCompiled(ok, failures, log);
}

TEST(GeneratedCode, CSharpCompilesInOneRun) {
    // An assertion and not a skip: without the tools the test fails, so the C# output cannot go
    // unchecked unnoticed.
    ASSERT_TRUE(cstest::toolsFound())
        << "mcs and mono are needed (scripts/install-deps.sh installs mono-mcs)";
    std::map<std::string, std::string> failures;
    std::string log;
    // The second class leaves the abstract BuildGraph without an override, while the first is
    // complete. Compiling them together shows that an error is filed under its own scene and not
    // under its neighbour.
    ASSERT_FALSE(codegentest::compileCsScenes(
        {{"fine",
          "public sealed class F : Zorvan.ZorvanGraphBuilder { public override void "
          "BuildGraph(Zorvan.ZvSession session) { } }"},
         {"broken", "public sealed class X : Zorvan.ZorvanGraphBuilder { }"}},
        "cs_broken", failures, log));
    // The count comes before the lookup below, because operator[] would insert a missing entry and
    // hide that it was not there.
    EXPECT_EQ(failures.size(), 1u) << log;
    EXPECT_NE(failures["broken"].find("error CS0534"), std::string::npos) << log;

    std::vector<GeneratedScene> scenes = generated(documents(), Language::CSharp);
    addGoldens(scenes, "_cs.golden");
    const bool ok = codegentest::compileCsScenes(scenes, "cs", failures, log);
    expectCompiled(ok, failures, log);
}

TEST(GeneratedCode, SwiftPassesTheLexicalCheck) {
    std::vector<GeneratedScene> scenes = generated(documents(), Language::Swift);
    addGoldens(scenes, "_swift.golden");
    // No compiler is run here: the check takes one scene at a time, so a problem needs no mapping
    // back from a shared log to its label.
    for (const GeneratedScene& scene : scenes) {
        EXPECT_EQ(swiftLexicalProblem(scene.code), "") << scene.label;
    }
}

}  // namespace
}  // namespace codegen
