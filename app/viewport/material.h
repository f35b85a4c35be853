// A material of the library: its name and eight texture maps, and the rule that
// turns a material path on geometry into a library name.
#pragma once

#include <QString>
#include <array>

namespace zorvan3DView {

enum class MaterialMap : int {
    BaseColor = 0,
    Normal = 1,
    Roughness = 2,
    Metallic = 3,
    AO = 4,
    Height = 5,
    Emissive = 6,
    Opacity = 7,
};

inline constexpr int kMaterialMapCount = 8;

// File key and editor label of each map, indexed by MaterialMap.
struct MaterialMapInfo {
    const char* key;
    const char* label;
};
extern const std::array<MaterialMapInfo, kMaterialMapCount> kMaterialMaps;

struct Material {
    QString name;
    // Absolute, cleaned texture paths; empty for no map.
    std::array<QString, kMaterialMapCount> maps;

    QString& map(MaterialMap m) { return maps[static_cast<int>(m)]; }
    const QString& map(MaterialMap m) const { return maps[static_cast<int>(m)]; }
};

// Trimmed, without a leading "/mat/": "/mat/wood", " wood " and "/mat/ wood" all give "wood".
QString materialNameFromPath(const QString& path);

}  // namespace zorvan3DView
