// The large sources fed to every input of the operators under test.
#pragma once

#include <span>

namespace zv::sweep {

struct Source {
    const char* name;
    // Graph nodes below /obj/g; the last one is /obj/g/src.
    const char* nodes;
};

std::span<const Source> sources();

}  // namespace zv::sweep
