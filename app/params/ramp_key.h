// One key of a ramp parameter as the panel keeps it: its instance, the engine
// parameters behind its members with their value positions, and its values.
#pragma once

#include <QString>

namespace ParamsPanel {

struct RampKey {
    // An engine parameter behind one member of the key.
    struct Parm {
        int id = -1;   // parameter index, -1 when absent
        QString name;  // full name, ending in "pos", "value", "c" or "interp"
    };

    int instance = 0;      // the multiparm instance number
    int posIndex = -1;     // in the node's float values
    int valueIndex = -1;   // in the node's float values (float ramps)
    int interpIndex = -1;  // in the node's int values
    int colorIndex = -1;   // first of three in the node's float values (colour ramps)
    Parm posParm;
    Parm valueParm;
    Parm colorParm;
    Parm interpParm;
    double pos = 0.0;
    double value = 0.0;
    double color[3] = {0.0, 0.0, 0.0};
    int interp = 1;  // 0 constant, 1 linear, 2 Catmull-Rom, 3 monotone cubic, 4 Bezier, 5 B-spline, 6 Hermite
};

}  // namespace ParamsPanel
