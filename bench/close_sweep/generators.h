// The generators: the operators that build geometry from their parameters
// alone, each in every entry of its primitive-type and connectivity menus,
// with the parameters that set its size.
#pragma once

#include <string>
#include <vector>

#include "case.h"

namespace zv::sweep {

// Each generator in each combination of its type menus' entries: a unit
// whose size parameters are searched, or a single case when it has none.
std::vector<Unit> generatorUnits();

// The generator types, for the summary.
bool isGenerator(const std::string& type);

// The base case with every size parameter at `size`.
Case sized(const Unit& unit, int size);

}  // namespace zv::sweep
