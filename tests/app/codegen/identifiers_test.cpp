// Node identifiers: valid in every language, none of the reserved or host words, unique per call.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codegen/identifiers.h"
#include "codegen/scene_code.h"

namespace codegen {
namespace {

TEST(MakeIdentifier, Examples) {
    // Replacement works by byte, so the two bytes of U+00E9 give two underscores. The reserved
    // check comes after it: "and-eq" becomes "and_eq" and then "and_eq_", and a single space
    // becomes "_", itself reserved, and so "__". Case matters, as "class" and "Class" show. A
    // leading digit, an empty text, or names like "__FILE__" and "_Pragma" get an n in front,
    // whereas "_x" and "_pragma" stay.
    const std::pair<std::string, std::string> cases[] = {
        {"box1", "box1"},
        {"my node", "my_node"},
        {"box-1", "box_1"},
        {"3d", "n3d"},
        {"", "n"},
        {"class", "class_"},
        {"Class", "Class"},
        {"b", "b_"},
        {"session", "session_"},
        {"\xC3\xA9", "__"},
        {"!?.", "___"},
        {" ", "__"},
        {"42", "n42"},
        {"and-eq", "and_eq_"},
        {"Return", "Return"},
        {"SESSION", "SESSION"},
        {"ZV_FOO", "ZV_FOO_"},
        {"HOST_X", "HOST_X_"},
        {"ZVx", "ZVx"},
        {"zv_x", "zv_x"},
        // Macros of the libraries and compilers, and the compilers' own names.
        {"NULL", "NULL_"},
        {"errno", "errno_"},
        {"INT32_MAX", "INT32_MAX_"},
        {"unix", "unix_"},
        {"Double", "Double_"},
        {"__FILE__", "n__FILE__"},
        {"__FILE_", "n__FILE_"},
        {"__arglist", "n__arglist"},
        {"_Pragma", "n_Pragma"},
        {"_pragma", "_pragma"},
        {"_x", "_x"},
        {"Null", "Null"},
    };
    for (const auto& [text, identifier] : cases) {
        EXPECT_EQ(makeIdentifier(text), identifier) << text;
    }
}

TEST(MakeIdentifier, EveryReservedAndHostWordGetsAnUnderscore) {
    // Pins the size of the list, so adding or removing a word needs a change here as well.
    EXPECT_EQ(reservedWords().size(), 137u);
    for (const std::string& word : reservedWords()) {
        EXPECT_EQ(makeIdentifier(word), word + "_");
    }
    // These words must get the underscore although reservedWords() does not contain them, which
    // the count check below confirms. Moving one of them into that list makes this test fail.
    for (const char* word : {"abstract",
                             "await",
                             "precedencegroup",
                             "char8_t",
                             "char16_t",
                             "char32_t",
                             "concept",
                             "consteval",
                             "constinit",
                             "const_cast",
                             "co_await",
                             "co_return",
                             "co_yield",
                             "dynamic_cast",
                             "not_eq",
                             "or_eq",
                             "reinterpret_cast",
                             "requires",
                             "static_assert",
                             "static_cast",
                             "thread_local",
                             "wchar_t",
                             "xor_eq",
                             "_",
                             "Node",
                             "Key",
                             "SpareParm",
                             "ZvNode",
                             "ZvKey",
                             "Geometry",
                             "Spare",
                             "CreateInput",
                             "SetString",
                             "AddSpare",
                             "Double",
                             "NULL",
                             "EOF",
                             "stdin",
                             "SIZE_MAX",
                             "INFINITY",
                             "M_PI",
                             "M_SQRT1_2",
                             "TRUE",
                             "linux"}) {
        EXPECT_EQ(makeIdentifier(word), std::string(word) + "_");
        EXPECT_EQ(reservedWords().count(word), 0u) << word;
    }
}

// Collects the declared names by scanning the text: from "Node box_1 = " it takes what lies
// between the five characters of "Node " and the next " = ". The order is that of the code, and
// repeats are kept so that callers can detect them. Any other "Node " in the generated code would
// be taken for a declaration too.
std::vector<std::string> declarations(const std::string& code) {
    std::vector<std::string> names;
    for (std::size_t at = code.find("Node "); at != std::string::npos; at = code.find("Node ", at + 1)) {
        const std::size_t end = code.find(" = ", at);
        names.push_back(code.substr(at + 5, end - at - 5));
    }
    return names;
}

TEST(GenerateSceneCode, IdentifiersAreUniqueAndResumeTheirCounter) {
    std::string nodes = "{\"path\": \"/obj/geo1\", \"type\": \"geo\"}";
    // All four become "box_1". The first keeps it, the second takes its parent's name in front,
    // "geo1_box_1", and the later ones add a counter that starts at 2 and goes on to 3 instead of
    // starting over.
    const std::string names[] = {"box_1", "box-1", "box.1", "box 1"};
    for (const std::string& name : names) {
        nodes += ", {\"path\": \"/obj/geo1/" + name +
                 "\", \"type\": \"box\", \"inputs\": [{\"from\": \"/obj/geo1/" + name + "\"}]}";
    }
    const std::string document = "{\"format\": \"zorvan.graph\", \"nodes\": [" + nodes + "]}";
    const SceneCodeResult result = generateSceneCode(document, Language::Cpp, "ids");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(declarations(result.code),
              (std::vector<std::string>{"geo1", "box_1", "geo1_box_1", "geo1_box_1_2", "geo1_box_1_3"}));
}

// Names that become used by the node just before, in the order the code declares the nodes.
TEST(GenerateSceneCode, NamesUsedByTheNodeBeforeAreSeen) {
    // Names are given in document order, but declared lists them in the order of the code, where
    // the children of an object stand together. In the first case /obj/q/x finds "x" taken and
    // becomes "q_x"; /obj/q/q_x then becomes "q_q_x", and /obj/a/q_x, last in the document,
    // becomes "a_q_x" although it is declared third.
    const struct {
        std::vector<std::string> paths;
        std::vector<std::string> declared;
    } cases[] = {
        {{"/obj/a", "/obj/a/x", "/obj/q", "/obj/q/x", "/obj/q/q_x", "/obj/a/q_x"},
         {"a", "x", "a_q_x", "q", "q_x", "q_q_x"}},
        {{"/obj/h", "/obj/h/y", "/obj/g", "/obj/g/g_y", "/obj/g/y"}, {"h", "y", "g", "g_y", "g_y_2"}},
        {{"/obj/k", "/obj/k/z", "/obj/k/z"}, {"k", "z", "k_z"}},
    };
    for (const auto& c : cases) {
        std::string nodes;
        for (const std::string& path : c.paths) {
            // A last slash at index 4 is the one right after "/obj", so such a path is an object
            // and becomes a geo; deeper paths become boxes.
            nodes += (nodes.empty() ? "" : ", ") + std::string("{\"path\": \"") + path + "\", \"type\": \"" +
                     (path.rfind('/') == 4 ? "geo" : "box") + "\", \"inputs\": [{\"from\": \"" + path +
                     "\"}]}";
        }
        const std::string document = "{\"format\": \"zorvan.graph\", \"nodes\": [" + nodes + "]}";
        const SceneCodeResult result = generateSceneCode(document, Language::Cpp, "ids");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(declarations(result.code), c.declared) << c.paths.back();
    }
}

// A counter that completes a reserved name is passed over.
TEST(GenerateSceneCode, CountersSkipReservedNames) {
    std::string nodes;
    // For the last path "SQRT1" and "M_SQRT1" are already used. The counter would next give
    // "M_SQRT1_2", which is a reserved word, so the result is "M_SQRT1_3".
    for (const char* path : {"/obj/q", "/obj/q/SQRT1", "/obj/M", "/obj/M/M_SQRT1", "/obj/M/SQRT1"}) {
        nodes += (nodes.empty() ? "" : ", ") + std::string("{\"path\": \"") + path +
                 "\", \"type\": \"box\", \"inputs\": [{\"from\": \"" + path + "\"}]}";
    }
    const std::string document = "{\"format\": \"zorvan.graph\", \"nodes\": [" + nodes + "]}";
    const SceneCodeResult result = generateSceneCode(document, Language::Cpp, "ids");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(declarations(result.code),
              (std::vector<std::string>{"q", "SQRT1", "M", "M_SQRT1", "M_SQRT1_3"}));
}

TEST(GenerateSceneCode, TenThousandClashesStayDistinct) {
    std::string nodes;
    // Each object adds twelve nodes: itself, a subnet and ten boxes, which makes 12000
    // declarations in all. The boxes alternate between "box_1" and "box-1", so paths repeat within
    // a subnet and all 10000 boxes compete for one identifier. Trying every counter again from 2
    // for each box would take about fifty million attempts.
    for (int i = 0; i < 1000; ++i) {
        const std::string object = "/obj/geo" + std::to_string(i);
        nodes += (i ? ", " : "") + std::string("{\"path\": \"") + object +
                 "\", \"type\": \"geo\"}, {\"path\": \"" + object + "/subnet1\", \"type\": \"subnet\"}";
        for (int k = 0; k < 10; ++k) {
            nodes += ", {\"path\": \"" + object + "/subnet1/box" + std::string(k % 2 ? "-" : "_") +
                     "1\", \"type\": \"box\", \"inputs\": [{\"from\": \"" + object + "\"}]}";
        }
    }
    const std::string document = "{\"format\": \"zorvan.graph\", \"nodes\": [" + nodes + "]}";
    const SceneCodeResult result = generateSceneCode(document, Language::Cpp, "clash");
    ASSERT_TRUE(result.ok) << result.error;
    const std::vector<std::string> names = declarations(result.code);
    // Fatal, because the fixed indexes below need a list of this length.
    ASSERT_EQ(names.size(), 12000u);
    // The set drops repeats, so equal sizes mean that no name was given twice.
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(names[1], "subnet1");
    EXPECT_EQ(names[2], "box_1");
    EXPECT_EQ(names[3], "subnet1_box_1");
    EXPECT_EQ(names[4], "subnet1_box_1_2");
    // Index 12 is the second object, geo1, and 13 its subnet, which clashes with the first
    // "subnet1" and takes the object's name in front.
    EXPECT_EQ(names[13], "geo1_subnet1");
    // The first box has no prefix, the second no counter and the third gets 2, so box number 10000
    // gets 9999. The prefix is the parent's name in its path, "subnet1", not the longer identifier
    // that the parent itself received.
    EXPECT_EQ(names.back(), "subnet1_box_1_9999");
}

}  // namespace
}  // namespace codegen
