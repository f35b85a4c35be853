/*
 * Holds the table of file keys and editor labels that the panel walks by map index, and reduces a
 * material path to its bare library name.
 */
#include "viewport/material.h"

namespace zorvan3DView {

const std::array<MaterialMapInfo, kMaterialMapCount> kMaterialMaps = {{
    {"baseColor", "Albedo / Base Color"},
    {"normal", "Normal Map"},
    {"roughness", "Roughness Map"},
    {"metallic", "Metallic Map"},
    {"ao", "Ambient Occlusion (AO)"},
    {"height", "Height / Displacement"},
    {"emissive", "Emissive"},
    {"opacity", "Opacity / Alpha"},
}};

QString materialNameFromPath(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.startsWith("/mat/")) {
        // A bare "/mat/" gives an empty name, which renaming and loading refuse.
        return trimmed.mid(5).trimmed();
    }
    return trimmed;
}

}  // namespace zorvan3DView
