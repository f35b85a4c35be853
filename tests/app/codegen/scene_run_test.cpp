// Generated C++ built with the stand-in host and run into a fresh session gives the graph document
// it was generated from, node for node.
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

#include "codegen/scene_code.h"
#include "engine_documents.h"

namespace {

using codegentest::engineDocument;
using codegentest::nodesByPath;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* kRunner = R"(#include <cstdio>
#include <cstring>
#include <string>
#include "demo_scenes.h"
namespace demo_scenes { void sceneFixture(Vessimar& b); }
int main() {
    int32_t session = -1;
    zvCreateSession(&session);
    Vessimar b{uint32_t(session)};
    demo_scenes::sceneFixture(b);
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

struct SceneProgram {
    bool built = false;
    int status = -1;
    std::string output;
};

SceneProgram buildAndRun(const std::string& code, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZV_CODEGEN_WORK_DIR) / ("run_" + name);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.cpp", std::ios::binary) << code;
    std::ofstream(dir / "main.cpp", std::ios::binary) << kRunner;
    const std::filesystem::path library(ZV_ZORVAN_LIBRARY);
    const std::string host = std::string(ZV_CODEGEN_TEST_DIR) + "/host";
    const std::string build = std::string(ZV_CODEGEN_CXX) + " -std=c++20 -Wall -O0 " + ZV_CODEGEN_CXX_FLAGS +
                              " -I" + host + " -I" + ZV_ENGINE_INCLUDE_DIR + " " +
                              (dir / "scene.cpp").string() + " " + (dir / "main.cpp").string() + " " + host +
                              "/vessimar.cpp -L" + library.parent_path().string() + " -lzorvan -Wl,-rpath," +
                              library.parent_path().string() + " -o " + (dir / "scene").string() + " 2>" +
                              (dir / "build.log").string();
    SceneProgram run;
    run.built = std::system(build.c_str()) == 0;
    if (!run.built) {
        return run;
    }
    const std::string command = (dir / "scene").string() + " 2>" + (dir / "run.log").string();
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    run.status = pclose(pipe);
    const std::size_t marker = run.output.find("@@@");
    // The engine reports sessions on standard output too; the document ends at its last brace.
    const std::size_t last = run.output.rfind('}');
    run.output = marker == std::string::npos || last == std::string::npos || last < marker
                     ? std::string()
                     : run.output.substr(marker + 3, last - marker - 2);
    return run;
}

class SceneRun : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneRun, RebuildsTheDocumentNodeForNode) {
    const std::string source = engineDocument(readFile(std::string(ZV_CODEGEN_TEST_DIR) + "/" + GetParam()));
    ASSERT_FALSE(source.empty()) << GetParam() << " does not load";
    const codegen::SceneCodeResult result =
        codegen::generateSceneCode(source, codegen::Language::Cpp, "fixture");
    ASSERT_TRUE(result.ok) << result.error;
    for (const std::string& warning : result.warnings) {
        EXPECT_EQ(warning.rfind("the Render flag", 0), 0u) << warning;
    }
    const std::string name = std::filesystem::path(GetParam()).stem().string();
    const SceneProgram run = buildAndRun(result.code, name);
    ASSERT_TRUE(run.built) << "see " << ZV_CODEGEN_WORK_DIR << "/run_" << name << "/build.log";
    EXPECT_EQ(run.status, 0) << "see " << ZV_CODEGEN_WORK_DIR << "/run_" << name << "/run.log";
    const QJsonObject expected = nodesByPath(source);
    const QJsonObject rebuilt = nodesByPath(run.output);
    EXPECT_EQ(rebuilt.keys().join(' ').toStdString(), expected.keys().join(' ').toStdString());
    for (const QString& path : expected.keys()) {
        EXPECT_EQ(QJsonDocument(rebuilt.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString(),
                  QJsonDocument(expected.value(path).toObject()).toJson(QJsonDocument::Compact).toStdString())
            << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SceneRun,
                         ::testing::Values("../../../examples/graphs/first.zvg", "fixtures/run_values.zvg",
                                           "fixtures/run_geometry.zvg"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
