// Compiles generated C# with mcs against the stand-in package of tests/app/codegen/package/ and runs
// it under mono into a new session of the real engine.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cstest {

inline bool toolsFound() {
    const std::string mcs = ZV_CODEGEN_MCS;
    const std::string mono = ZV_CODEGEN_MONO;
    return !mcs.empty() && mcs.find("NOTFOUND") == std::string::npos && !mono.empty() &&
           mono.find("NOTFOUND") == std::string::npos;
}

// Whether generated C# can run into the engine of this tree (not one built with the sanitizers).
inline bool canRun() {
#ifdef ZV_CODEGEN_NO_MONO_RUN
    return false;
#else
    return true;
#endif
}

inline std::filesystem::path workDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZV_CODEGEN_WORK_DIR) / ("cs_" + name);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compiles the sources into dir/name.exe with warnings as errors, except for variables that a scene
// declares and does not use again; the compiler's messages are left in `log`.
inline bool compile(const std::vector<std::string>& sources, const std::string& name, std::string& log) {
    const std::filesystem::path dir = workDir(name);
    const std::string package = std::string(ZV_CODEGEN_TEST_DIR) + "/package/";
    // Earlier tests may leave the process in a folder that is gone; mcs and mono need a current one.
    std::string command = "cd " + dir.string() + " && " + std::string(ZV_CODEGEN_MCS) +
                          " -nologo -warnaserror+ -nowarn:219 -out:" + (dir / (name + ".exe")).string() +
                          " " + package + "ZvNative.cs " + package + "ZvSession.cs " + package + "Runner.cs";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::filesystem::path file = dir / ("scene" + std::to_string(i) + ".cs");
        std::ofstream(file, std::ios::binary) << sources[i];
        command += " " + file.string();
    }
    const std::filesystem::path logFile = dir / "build.log";
    const bool ok = std::system((command + " >" + logFile.string() + " 2>&1").c_str()) == 0;
    log = readText(logFile);
    return ok;
}

struct Run {
    int status = -1;
    std::string layout;
    std::vector<std::string> errors;
    std::string document;
};

// Runs dir/name.exe (the component class `component` when it holds several): the layout line of its
// spare template, its error lines and the document.
inline Run run(const std::string& name, const std::string& component = "") {
    const std::filesystem::path dir = workDir(name);
    const std::filesystem::path library(ZV_ZORVAN_LIBRARY);
    const std::string command = "cd " + dir.string() +
                                " && LD_LIBRARY_PATH=" + library.parent_path().string() + " " +
                                ZV_CODEGEN_MONO + " " + (dir / (name + ".exe")).string() + " " + component +
                                " 2>" + (dir / ("run" + component + ".log")).string();
    Run result;
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    result.status = pclose(pipe);
    const std::size_t marker = output.find("@@@");
    std::istringstream lines(output.substr(0, marker));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("L ", 0) == 0) {
            result.layout = line.substr(2);
        } else if (line.rfind("E ", 0) == 0) {
            result.errors.push_back(line.substr(2));
        }
    }
    // The engine reports sessions on standard output too; the document ends at its last brace.
    const std::size_t last = output.rfind('}');
    if (marker != std::string::npos && last != std::string::npos && last > marker) {
        result.document = output.substr(marker + 3, last - marker - 2);
    }
    return result;
}

}  // namespace cstest
