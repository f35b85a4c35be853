// One entry of the material library: a name and its eight texture paths.
#pragma once

#include <QString>

struct Material {
    QString name;
    QString baseColor;
    QString normal;
    QString roughness;
    QString metallic;
    QString ao;
    QString height;
    QString emissive;
    QString opacity;
};
