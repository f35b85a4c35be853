// Writes the toy figure's tables below the repository root given as the
// only argument.

#include <cstdio>
#include <fstream>
#include <string>

#include "toy_figure_generator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
        return 2;
    }
    for (const toy_figure::GeneratedFile& file : toy_figure::generateFiles(toy_figure::buildLevels())) {
        const std::string path = std::string(argv[1]) + "/" + file.path;
        std::ofstream out(path, std::ios::binary);
        out << file.text;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
