// Many generated scenes compiled in one run of each compiler: the C++ ones as one translation unit
// against the stand-in host, the C# ones as one assembly against the stand-in package. Each scene
// stands in a namespace of its own, so that equal function and class names do not clash, and the
// compiler's messages name the scene that they are about.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cs_package.h"

namespace codegentest {

struct GeneratedScene {
    std::string label;
    std::string code;
};

// The scenes whose lines the log names, each with the log lines about it.
inline std::map<std::string, std::string> failuresByScene(const std::string& log, const std::regex& file,
                                                          const std::vector<GeneratedScene>& scenes) {
    std::map<std::string, std::string> failures;
    std::istringstream lines(log);
    std::string line;
    std::string current;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, file)) {
            const std::size_t index = std::stoul(match[1].str());
            current = index < scenes.size() ? scenes[index].label : std::string("?");
        }
        if (!current.empty()) {
            failures[current] += line + "\n";
        }
    }
    return failures;
}

// Compiles the C++ scenes with warnings as errors, except for variables that a scene declares and
// does not use again (as for C#); `log` receives the compiler's messages. False when
// the compiler fails; the scenes named in `failures` are those its messages are about.
inline bool compileCppScenes(const std::vector<GeneratedScene>& scenes, const std::string& name,
                             std::map<std::string, std::string>& failures, std::string& log) {
    const std::filesystem::path dir = std::filesystem::path(ZV_CODEGEN_WORK_DIR) / ("batch_" + name);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "scenes.cpp";
    {
        std::ofstream out(file, std::ios::binary);
        out << "#include \"demo_scenes.h\"\n";
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            out << "namespace batch_scene_" << i << " {\n#line 1 \"scene_" << i << ".cpp\"\n"
                << scenes[i].code << "\n}\n";
        }
    }
    const std::filesystem::path logFile = dir / "build.log";
    const std::string command =
        std::string(ZV_CODEGEN_CXX) +
        " -std=c++20 -fsyntax-only -Wall -Wextra -Werror -pedantic-errors -Wno-unused-variable "
        "-Wno-unused-but-set-variable -I" +
        ZV_CODEGEN_TEST_DIR + "/host -I" + ZV_ENGINE_INCLUDE_DIR + " " + file.string() + " >" +
        logFile.string() + " 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    log = cstest::readText(logFile);
    failures = failuresByScene(log, std::regex("scene_([0-9]+)\\.cpp:"), scenes);
    return ok;
}

// The same for C#, with mcs against the stand-in package.
inline bool compileCsScenes(const std::vector<GeneratedScene>& scenes, const std::string& name,
                            std::map<std::string, std::string>& failures, std::string& log) {
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        sources.push_back("namespace BatchScene" + std::to_string(i) + "\n{\n" + scenes[i].code + "\n}\n");
    }
    const bool ok = cstest::compile(sources, "batch_" + name, log);
    failures = failuresByScene(log, std::regex("scene([0-9]+)\\.cs\\("), scenes);
    return ok;
}

}  // namespace codegentest
