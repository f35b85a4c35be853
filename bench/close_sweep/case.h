// What the sweep runs: cases, and the units of the run that hold them.
#pragma once

#include <string>
#include <vector>

namespace zv::sweep {

struct Case {
    std::string name;
    std::string op;
    std::string source;  // empty for a generator
    std::string parms;   // JSON object
    int inputs = 0;      // inputs fed from the source
};

struct SizeParm {
    std::string name;
    int components = 1;
};

enum class Family { kPlain, kTop, kGenerator };

// A case, or a generator whose size parameters are searched from `start`
// on, which gives two cases.
struct Unit {
    Case c;
    Family family = Family::kPlain;
    std::vector<SizeParm> sizes;
    int start = 0;
};

}  // namespace zv::sweep
