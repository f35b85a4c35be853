// The scene code generator on the engine's document of 1,000 geometry objects of ten nodes each
// (box1 inside subnet1 in every one, keys or an expression on every tenth node): the C++ code
// against a simdjson walk that appends as many bytes of paths, types and parameter texts
// (target: at most 6 times); the code dialog showing that text, every line coloured, against a
// plain text view with the same text (target: at most 3 times); and 100,000 nodes against
// 10,000 in C++, Swift and C# (target: at most 12 times). The C# code is measured against the same
// walk writing as many bytes as the C# text holds (target: at most 6 times).
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zorvan.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstring>
#include <string>

#include "codegen/code_dialog.h"
#include "codegen/scene_code.h"

namespace {

// The document of `objects` objects, as the engine writes it after loading them.
std::string engineDocument(int objects) {
    std::string text =
        "{\"format\": \"zorvan.graph\", \"version\": 1, \"time\": 0, \"timeline\": {\"fps\": 24, \"start\": "
        "0, "
        "\"end\": 10}, \"nodes\": [";
    for (int i = 0; i < objects; ++i) {
        const std::string geo = "/obj/geo" + std::to_string(i + 1);
        text += std::string(i ? ", " : "") + "{\"path\": \"" + geo + "\", \"type\": \"geo\"}";
        text += ", {\"path\": \"" + geo + "/subnet1\", \"type\": \"subnet\"}";
        text +=
            ", {\"path\": \"" + geo + "/subnet1/box1\", \"type\": \"box\", \"parms\": {\"size\": [1, 2, 3]}}";
        std::string previous = geo + "/subnet1";
        for (int k = 1; k <= 7; ++k) {
            const std::string path = geo + "/xform" + std::to_string(k);
            std::string parms = "\"t\": [0.5, 1.25, 0]";
            if (k == 7) {
                parms += i % 2 ? ", \"ry\": {\"expr\": \"$T * 90\"}"
                               : ", \"ry\": {\"keys\": [{\"t\": 0, \"v\": 0}, {\"t\": 1, \"v\": 90, \"fn\": "
                                 "\"linear\"}]}";
            }
            text += ", {\"path\": \"" + path + "\", \"type\": \"xform\", \"parms\": {" + parms +
                    "}, \"inputs\": [{\"input\": 0, \"from\": \"" + previous + "\", \"output\": 0}]" +
                    (k == 7 ? ", \"flags\": {\"display\": true}" : "") + "}";
            previous = path;
        }
    }
    text += "]}";
    int32_t session = -1;
    zvCreateSession(&session);
    std::string saved;
    if (zvLoadGraphString(uint32_t(session), text.c_str(), 0) == ZV_RESULT_SUCCESS) {
        int32_t length = 0;
        zvGetGraphStringBufLength(uint32_t(session), &length);
        saved.resize(std::size_t(length));
        zvGetGraphString(uint32_t(session), saved.data(), length);
        saved.resize(std::strlen(saved.c_str()));
    }
    zvCloseSession(uint32_t(session));
    return saved;
}

// The document of 1,000 objects repeated with its objects renumbered: what the engine writes for
// `copies` times as many objects, without loading them all first.
std::string repeated(const std::string& document, int copies) {
    const std::size_t open = document.find("\"nodes\": [") + 10;
    const std::size_t close = document.rfind(']');
    const std::string nodes = document.substr(open, close - open);
    const std::string prefix = "/obj/geo";
    std::string out = document.substr(0, open);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy) {
            out += ",";
        }
        std::size_t at = 0;
        for (std::size_t found = nodes.find(prefix); found != std::string::npos;
             found = nodes.find(prefix, at)) {
            std::size_t digits = found + prefix.size();
            while (digits < nodes.size() && nodes[digits] >= '0' && nodes[digits] <= '9') {
                ++digits;
            }
            const int number = std::stoi(nodes.substr(found + prefix.size(), digits - found - prefix.size()));
            out.append(nodes, at, found - at);
            out += prefix + std::to_string(number + copy * 1000);
            at = digits;
        }
        out.append(nodes, at, std::string::npos);
    }
    return out + document.substr(close);
}

const std::string& document(int objects) {
    static const std::string small = engineDocument(1000);
    if (objects == 1000) {
        return small;
    }
    static const std::string large = repeated(small, 10);
    return large;
}

void generate(benchmark::State& state, codegen::Language language, int objects) {
    const std::string& text = document(objects);
    for (auto _ : state) {
        const codegen::SceneCodeResult result = codegen::generateSceneCode(text, language, "castle");
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.code.data());
    }
}

void BM_SceneCodeCpp10k(benchmark::State& state) {
    generate(state, codegen::Language::Cpp, 1000);
}
void BM_SceneCodeCpp100k(benchmark::State& state) {
    generate(state, codegen::Language::Cpp, 10000);
}
void BM_SceneCodeSwift10k(benchmark::State& state) {
    generate(state, codegen::Language::Swift, 1000);
}
void BM_SceneCodeSwift100k(benchmark::State& state) {
    generate(state, codegen::Language::Swift, 10000);
}

void BM_SceneCodeCs10k(benchmark::State& state) {
    generate(state, codegen::Language::CSharp, 1000);
}
void BM_SceneCodeCs100k(benchmark::State& state) {
    generate(state, codegen::Language::CSharp, 10000);
}

// simdjson's parse of the document, walked for paths, types and parameter texts until as many
// bytes as the generated code of the language holds are appended.
void walk(benchmark::State& state, codegen::Language language) {
    const std::string& text = document(1000);
    const std::size_t target = codegen::generateSceneCode(text, language, "castle").code.size();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        std::string out;
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("the document does not parse");
            break;
        }
        simdjson::dom::array nodes;
        if (root["nodes"].get_array().get(nodes) != simdjson::SUCCESS) {
            state.SkipWithError("no nodes");
            break;
        }
        while (out.size() < target) {
            for (simdjson::dom::element node : nodes) {
                std::string_view path, type;
                if (node["path"].get_string().get(path) == simdjson::SUCCESS) {
                    out += path;
                }
                if (node["type"].get_string().get(type) == simdjson::SUCCESS) {
                    out += type;
                }
                simdjson::dom::object parms;
                if (node["parms"].get_object().get(parms) == simdjson::SUCCESS) {
                    for (auto [key, value] : parms) {
                        out += key;
                        out += simdjson::minify(value);
                    }
                }
                if (out.size() >= target) {
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_SceneCodeJsonWalk10k(benchmark::State& state) {
    walk(state, codegen::Language::Cpp);
}
void BM_SceneCodeJsonWalkCs10k(benchmark::State& state) {
    walk(state, codegen::Language::CSharp);
}

const QString& code10k() {
    static const QString code = QString::fromStdString(
        codegen::generateSceneCode(document(1000), codegen::Language::Cpp, "castle").code);
    return code;
}

void BM_SceneCodeDialog10k(benchmark::State& state) {
    const QString& code = code10k();
    for (auto _ : state) {
        codegen::CodeDialog dialog(code, codegen::Language::Cpp, "C++ Code");
        benchmark::DoNotOptimize(dialog.view()->document());
    }
}

void BM_SceneCodePlainView10k(benchmark::State& state) {
    const QString& code = code10k();
    for (auto _ : state) {
        QPlainTextEdit view;
        view.setPlainText(code);
        benchmark::DoNotOptimize(view.document());
    }
}

BENCHMARK(BM_SceneCodeCpp10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeJsonWalk10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeCpp100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeSwift10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeSwift100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeCs10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeJsonWalkCs10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeCs100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodeDialog10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneCodePlainView10k)->Unit(benchmark::kMillisecond);

}  // namespace
