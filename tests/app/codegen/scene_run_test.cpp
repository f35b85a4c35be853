// Generated C++ built with the stand-in host and run into a fresh session gives the graph document
// it was generated from, node for node, with its time and timeline. The fixtures' scenes are built
// into one program.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/scene_code.h"
#include "engine_documents.h"

namespace {

using codegentest::engineDocument;
using codegentest::nodesByPath;
using codegentest::timelineOf;

// Fixture files are loaded through the engine, turned into C++ scene functions, compiled together
// with a small runner, and run once per fixture in a process of their own. The document each run
// prints is then compared with the one the code came from. buildScenes has to succeed before
// runScene is called, because the two share the program and logs under kDir. readFile gives an
// empty string for a file that cannot be opened.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The position in this list ties everything together: entry i becomes the scene named fixture
// followed by i, the runner's function sceneFixture followed by i, and the argument i. A new
// fixture therefore also needs a declaration and an entry in the scenes array of kRunner. Paths
// are relative to ZV_CODEGEN_TEST_DIR.
const char* const kFixtures[] = {"../../../examples/graphs/first.zvg", "fixtures/run_values.zvg",
                                 "fixtures/run_geometry.zvg"};
constexpr std::size_t kFixtureCount = std::size(kFixtures);

// Runs the scene function that the argument names into a new session and prints its document.
const char* kRunner = R"(#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "demo_scenes.h"
namespace demo_scenes { void sceneFixture0(Vessimar& b); void sceneFixture1(Vessimar& b);
void sceneFixture2(Vessimar& b); }
int main(int argc, char** argv) {
    void (*const scenes[])(Vessimar&) = {demo_scenes::sceneFixture0, demo_scenes::sceneFixture1,
                                         demo_scenes::sceneFixture2};
    const int scene = argc > 1 ? std::atoi(argv[1]) : -1;
    if (scene < 0 || scene >= int(sizeof scenes / sizeof scenes[0])) {
        return 3;
    }
    int32_t session = -1;
    zvCreateSession(&session);
    Vessimar b{uint32_t(session)};
    scenes[scene](b);
    int32_t length = 0;
    zvGetGraphStringBufLength(uint32_t(session), &length);
    std::string text(std::size_t(length), '\0');
    zvGetGraphString(uint32_t(session), text.data(), length);
    std::fprintf(stderr, "failed calls: %d\n", b.failures);
    std::printf("@@@%s", text.c_str());
    zvCloseSession(uint32_t(session));
    return b.failures == 0 ? 0 : 2;
}
)";

const std::filesystem::path kDir = std::filesystem::path(ZV_CODEGEN_WORK_DIR) / "scene_run";

// The scenes of the fixtures' documents (as the engine saves them), built into one program with
// the stand-in host: false when the build fails.
bool buildScenes(const std::vector<std::string>& sources) {
    // All scenes go into one source file, so the number in each scene's name is what keeps their
    // functions apart.
    std::string scenes;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        scenes +=
            codegen::generateSceneCode(sources[i], codegen::Language::Cpp, "fixture" + std::to_string(i))
                .code;
    }
    std::filesystem::create_directories(kDir);
    // The streams are temporaries, so each file is flushed and closed at the end of its statement,
    // before the compiler reads it.
    std::ofstream(kDir / "scenes.cpp", std::ios::binary) << scenes;
    std::ofstream(kDir / "main.cpp", std::ios::binary) << kRunner;
    // Only the folder of this path is used, once for linking and once as the rpath that lets the
    // finished program find the library without any environment setting.
    const std::filesystem::path library(ZV_ZORVAN_LIBRARY);
    const std::string host = std::string(ZV_CODEGEN_TEST_DIR) + "/host";
    const std::string build = std::string(ZV_CODEGEN_CXX) + " -std=c++20 -Wall -O0 " + ZV_CODEGEN_CXX_FLAGS +
                              " -I" + host + " -I" + ZV_ENGINE_INCLUDE_DIR + " " +
                              (kDir / "scenes.cpp").string() + " " + (kDir / "main.cpp").string() + " " +
                              host + "/vessimar.cpp -L" + library.parent_path().string() +
                              " -lzorvan -Wl,-rpath," + library.parent_path().string() + " -o " +
                              (kDir / "scenes").string() + " 2>" + (kDir / "build.log").string();
    // Zero means that the shell ran and the compiler succeeded. On failure its messages are in
    // build.log, which the test points to.
    return std::system(build.c_str()) == 0;
}

// status is the raw value from pclose and not an exit code: on Linux a runner that exits with 2
// after failed calls shows up as 512. It starts at -1, which is no success either.
struct SceneRunOutput {
    int status = -1;
    std::string document;
};

SceneRunOutput runScene(std::size_t index) {
    const std::string log = (kDir / ("run" + std::to_string(index) + ".log")).string();
    // Standard error goes to the log, so the runner's count of failed calls stays out of the
    // document, which comes through the pipe.
    const std::string command = (kDir / "scenes").string() + " " + std::to_string(index) + " 2>" + log;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[65536];
    std::size_t got = 0;
    // Reads until the program closes its output. Stopping early could leave it blocked on a full
    // pipe or end it while it is still writing.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    SceneRunOutput run;
    run.status = pclose(pipe);
    const std::size_t marker = output.find("@@@");
    // The engine reports sessions on standard output too; the document ends at its last brace.
    const std::size_t last = output.rfind('}');
    if (marker != std::string::npos && last != std::string::npos && last > marker) {
        // Skips the three marker characters and keeps the closing brace. For "x@@@{}y" the marker
        // is at 1 and the last brace at 5, so two characters from position 4 are taken: "{}".
        // Without a marker or a brace after it the document stays empty and the comparisons fail.
        run.document = output.substr(marker + 3, last - marker - 2);
    }
    return run;
}

TEST(SceneRun, EveryFixtureRebuildsItsDocumentNodeForNode) {
    // The two lists run in parallel: the fixture text as stored, and the same graph as the engine
    // saves it.
    std::vector<std::string> fixtures;
    std::vector<std::string> sources;
    for (const char* fixture : kFixtures) {
        fixtures.push_back(readFile(std::string(ZV_CODEGEN_TEST_DIR) + "/" + fixture));
        sources.push_back(engineDocument(fixtures.back()));
        ASSERT_FALSE(sources.back().empty()) << fixture << " does not load";
        for (const std::string& warning :
             codegen::generateSceneCode(sources.back(), codegen::Language::Cpp, "fixture").warnings) {
            // rfind with position 0 tests for a prefix. The Render flag has no API call, so its
            // note is the one accepted warning; any other would mean that part of the graph is not
            // rebuilt.
            EXPECT_EQ(warning.rfind("the Render flag", 0), 0u) << fixture << ": " << warning;
        }
    }
    ASSERT_TRUE(buildScenes(sources)) << "see " << (kDir / "build.log").string();
    for (std::size_t i = 0; i < kFixtureCount; ++i) {
        SCOPED_TRACE(kFixtures[i]);
        const SceneRunOutput run = runScene(i);
        EXPECT_EQ(run.status, 0) << "see " << (kDir / ("run" + std::to_string(i) + ".log")).string();
        // The timeline is checked against the stored fixture, the nodes below against the engine's
        // own document.
        EXPECT_EQ(timelineOf(run.document), timelineOf(fixtures[i]));
        const QJsonObject expected = nodesByPath(sources[i]);
        const QJsonObject rebuilt = nodesByPath(run.document);
        // Needed besides the loop, which visits expected paths only and would not notice an extra
        // node.
        EXPECT_EQ(rebuilt.keys().join(' ').toStdString(), expected.keys().join(' ').toStdString());
        // A path missing from the rebuilt scene gives an empty object and so a mismatch. Qt keeps
        // object keys sorted, which makes the compact texts comparable whatever order the fields
        // were written in.
        for (const QString& path : expected.keys()) {
            EXPECT_EQ(
                QJsonDocument(rebuilt.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString(),
                QJsonDocument(expected.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString())
                << path.toStdString();
        }
    }
}

}  // namespace
