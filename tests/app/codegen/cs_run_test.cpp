// Generated C# compiled with mcs against the stand-in package, and run under mono into a new session:
// the fixture networks (one assembly) come back node for node, the spare template has the C record's layout,
// and refused calls are listed in ZvSession.Errors while the build goes on.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen/cs_runtime.h"
#include "codegen/scene_code.h"
#include "cs_package.h"
#include "engine_documents.h"

namespace {

using codegen::Language;

// Takes graph text through the whole chain: the engine loads it, the generator turns it into C#,
// mcs compiles that and mono runs it, and the document that comes back is compared by node path.
// fixture() reads files relative to the codegen test folder, and csharp() generates one component
// for a given scene name. The compile tests need only the tools, while the run tests also need an
// engine that mono can load. The last test follows calls that the engine refuses into the error
// lines of the run.
std::string fixture(const std::string& name) {
    return cstest::readText(std::string(ZV_CODEGEN_TEST_DIR) + "/" + name);
}

// Uses EXPECT because an ASSERT macro returns without a value and so cannot stand in a function
// that returns a string. After a failure the caller still gets whatever code there is.
std::string csharp(const std::string& document, const std::string& scene) {
    const codegen::SceneCodeResult result = codegen::generateSceneCode(document, Language::CSharp, scene);
    EXPECT_TRUE(result.ok) << result.error;
    return result.code;
}

class CsCompile : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so a missing compiler is reported
    // once here and not as a confusing build error.
    void SetUp() override {
        ASSERT_TRUE(cstest::toolsFound())
            << "mcs and mono are needed (scripts/install-deps.sh installs mono-mcs)";
    }
};

TEST_F(CsCompile, ABrokenComponentDoesNotCompile) {
    std::string log;
    // The class leaves the abstract members of its base without an override, which is what CS0534
    // reports. This shows that compile() does return failures and that the compiler's messages
    // reach the log.
    EXPECT_FALSE(cstest::compile({"public sealed class X : Zorvan.ZorvanGraphBuilder { }"}, "broken", log));
    EXPECT_NE(log.find("error CS0534"), std::string::npos) << log;
}

// A scene that carries every fixed text, named after each word that the frame and the texts use.
TEST_F(CsCompile, ScenesNamedAfterTheFrameNames) {
    const std::string document = codegentest::engineDocument(fixture("fixtures/run_spares.zvg"));
    ASSERT_FALSE(document.empty());
    std::vector<std::string> sources;
    // One component per word, each with that word as its scene name. All of them are built into
    // one assembly, so their class names must differ from each other as well as from the names
    // used inside the generated code.
    for (const std::string& word : codegen::csFrameNames()) {
        sources.push_back(csharp(document, word));
    }
    // An ordinary name is compiled beside the special ones.
    sources.push_back(csharp(document, "castle"));
    std::string log;
    EXPECT_TRUE(cstest::compile(sources, "frame_names", log)) << log;
}

// Paths are relative to the codegen test folder. The index in this list also names the scene and
// the class, and links the entries of sources and codes.
const char* const kRunFixtures[] = {"../../../examples/graphs/first.zvg", "fixtures/run_values.zvg",
                                    "fixtures/run_geometry.zvg", "fixtures/run_spares.zvg"};

// The fixtures' components in one assembly, each run by its class name.
TEST(CsRun, EveryFixtureRebuildsItsDocumentNodeForNode) {
    ASSERT_TRUE(cstest::toolsFound()) << "mcs and mono are needed";
    // The tools are checked before the skip, so a missing compiler fails the test even where the
    // run itself would be skipped.
    if (!cstest::canRun()) {
        GTEST_SKIP() << "the engine of this tree needs the sanitizer runtimes, which mono does not load";
    }
    std::vector<std::string> sources;
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < std::size(kRunFixtures); ++i) {
        // The expected side is the fixture after the engine has loaded and saved it, because the
        // rebuilt document is also written by an engine session. An empty string means that the
        // load was refused.
        sources.push_back(codegentest::engineDocument(fixture(kRunFixtures[i])));
        ASSERT_FALSE(sources.back().empty()) << kRunFixtures[i] << " does not load";
        const codegen::SceneCodeResult result =
            codegen::generateSceneCode(sources.back(), Language::CSharp, "fixture" + std::to_string(i));
        ASSERT_TRUE(result.ok) << result.error;
        // nodesByPath drops the Render flag, so only warnings about that flag are harmless to the
        // comparison. Any other warning fails the test.
        for (const std::string& warning : result.warnings) {
            EXPECT_EQ(warning.rfind("the Render flag", 0), 0u) << kRunFixtures[i] << ": " << warning;
        }
        codes.push_back(result.code);
    }
    std::string log;
    ASSERT_TRUE(cstest::compile(codes, "run_fixtures", log)) << log;
    for (std::size_t i = 0; i < std::size(kRunFixtures); ++i) {
        SCOPED_TRACE(kRunFixtures[i]);
        // The scene name "fixture0" becomes the class Fixture0, which is passed to the program to
        // choose one component of the shared assembly.
        const cstest::Run run = cstest::run("run_fixtures", "Fixture" + std::to_string(i));
        EXPECT_EQ(run.status, 0);
        for (const std::string& error : run.errors) {
            ADD_FAILURE() << error;
        }
        // Compared with the fixture's own text, not with the engine's copy of it. A member that is
        // present on one side only makes the two differ.
        EXPECT_EQ(codegentest::timelineOf(run.document), codegentest::timelineOf(fixture(kRunFixtures[i])));
        const QJsonObject expected = codegentest::nodesByPath(sources[i]);
        const QJsonObject rebuilt = codegentest::nodesByPath(run.document);
        // The loop below visits only the expected paths, so an extra node would be noticed only
        // here. QJsonObject keeps its keys sorted, so the order of the nodes in the document does
        // not matter.
        EXPECT_EQ(rebuilt.keys().join(' ').toStdString(), expected.keys().join(' ').toStdString());
        for (const QString& path : expected.keys()) {
            EXPECT_EQ(
                QJsonDocument(rebuilt.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString(),
                QJsonDocument(expected.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString())
                << path.toStdString();
        }
    }
}

// Builds the same line that the C# program prints for its own struct: the total size, then
// name=offset pairs, such as "168 type=... name=...". The names and their order must match the C#
// side exactly, so a field added to the record needs an entry here as well.
std::string cLayout() {
    const std::pair<const char*, std::size_t> fields[] = {
        {"type", offsetof(ZV_SpareParmTemplate, type)},
        {"name", offsetof(ZV_SpareParmTemplate, name)},
        {"label", offsetof(ZV_SpareParmTemplate, label)},
        {"size", offsetof(ZV_SpareParmTemplate, size)},
        {"defaults", offsetof(ZV_SpareParmTemplate, defaults)},
        {"stringDefault0", offsetof(ZV_SpareParmTemplate, stringDefault0)},
        {"stringDefault1", offsetof(ZV_SpareParmTemplate, stringDefault1)},
        {"stringDefault2", offsetof(ZV_SpareParmTemplate, stringDefault2)},
        {"stringDefault3", offsetof(ZV_SpareParmTemplate, stringDefault3)},
        {"hasRange", offsetof(ZV_SpareParmTemplate, hasRange)},
        {"min", offsetof(ZV_SpareParmTemplate, min)},
        {"max", offsetof(ZV_SpareParmTemplate, max)},
        {"minIsStrict", offsetof(ZV_SpareParmTemplate, minIsStrict)},
        {"maxIsStrict", offsetof(ZV_SpareParmTemplate, maxIsStrict)},
        {"menuItemCount", offsetof(ZV_SpareParmTemplate, menuItemCount)},
        {"menuItems", offsetof(ZV_SpareParmTemplate, menuItems)},
        {"menuLabels", offsetof(ZV_SpareParmTemplate, menuLabels)},
        {"folderType", offsetof(ZV_SpareParmTemplate, folderType)},
        {"joinNext", offsetof(ZV_SpareParmTemplate, joinNext)},
        {"labelNone", offsetof(ZV_SpareParmTemplate, labelNone)},
        {"disableWhen", offsetof(ZV_SpareParmTemplate, disableWhen)},
        {"hideWhen", offsetof(ZV_SpareParmTemplate, hideWhen)},
    };
    std::string layout = std::to_string(sizeof(ZV_SpareParmTemplate));
    for (const auto& [name, offset] : fields) {
        layout += " " + std::string(name) + "=" + std::to_string(offset);
    }
    return layout;
}

// A spare that the engine refuses, one whose folder is missing and a vertex beyond the points: each
// becomes one error line, and the nodes after them are still built.
TEST(CsRefusedCalls, AreListedAndTheBuildGoesOn) {
    ASSERT_TRUE(cstest::toolsFound()) << "mcs and mono are needed";
    if (!cstest::canRun()) {
        GTEST_SKIP() << "the engine of this tree needs the sanitizer runtimes, which mono does not load";
    }
    // Box1 carries the spare "1x", a name that the engine refuses, and "amp", whose parent folder
    // f does not exist. The geometry of "in" has two points, numbered 0 and 1, but uses vertex 5.
    // The node "after" comes last and is connected to box1, to show that the build went on.
    const std::string document =
        "{\"format\": \"zorvan.graph\", \"nodes\": [{\"path\": \"/obj/geo1\", \"type\": \"geo\"}, {\"path\": "
        "\"/obj/geo1/box1\", \"type\": \"box\", \"spare\": [{\"name\": \"1x\", \"type\": \"folder\"}, "
        "{\"name\": "
        "\"amp\", \"label\": \"Amp\", \"type\": \"float\", \"parent\": \"f\", \"range\": {\"min\": 0, "
        "\"max\": "
        "1}}]}, {\"path\": \"/obj/geo1/in\", \"type\": \"null\", \"input\": true, \"geometry\": {\"points\": "
        "2, "
        "\"primitives\": [{\"counts\": [3], \"vertices\": [0, 1, 5]}]}}, {\"path\": \"/obj/geo1/after\", "
        "\"type\": \"xform\", \"inputs\": [{\"input\": 0, \"from\": \"/obj/geo1/box1\"}]}]}";
    std::string log;
    ASSERT_TRUE(cstest::compile({csharp(document, "refused")}, "refused", log)) << log;
    const cstest::Run run = cstest::run("refused");
    // Refused calls go to the error list and do not change the exit status.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.layout, cLayout());
    // The line above compares two computed layouts and would still pass if both grew together, so
    // the size is also pinned as a number.
    EXPECT_EQ(run.layout.rfind("168 ", 0), 0u);
    // An ASSERT, since the lines below index the list. Further errors may follow the first three.
    ASSERT_GE(run.errors.size(), 3u);
    EXPECT_EQ(run.errors[0],
              "/obj/geo1/box1: add parameter '1x' \u2014 INVALID_ARGUMENT: Invalid parameter name.");
    EXPECT_EQ(run.errors[1], "/obj/geo1/box1: no folder f for amp");
    // Only the start is compared, which leaves the engine's wording after the result code open.
    EXPECT_EQ(run.errors[2].rfind("/obj/geo1/in: vertex list \u2014 INVALID_ARGUMENT: ", 0), 0u)
        << run.errors[2];
    const QJsonObject nodes = codegentest::nodesByPath(run.document);
    EXPECT_TRUE(nodes.contains("/obj/geo1/after"));
    EXPECT_EQ(nodes.value("/obj/geo1/after").toObject().value("inputs").toArray().size(), 1);
    const QJsonArray spares = nodes.value("/obj/geo1/box1").toObject().value("spare").toArray();
    // Only "1x" is lost. The spare with the missing folder is still added, besides being reported.
    ASSERT_EQ(spares.size(), 1);
    EXPECT_EQ(spares[0].toObject().value("name").toString(), "amp");
}

}  // namespace
