// The parameter panel's style sheet. Its rules select widgets by object names (all
// beginning "Parm") and by the dynamic properties "expression" and "keyframe".
#pragma once

#include <QString>

namespace ParamsPanel {

// The panel's point size, 26/3.
inline constexpr double kPanelPointSize = 8.666666666666666;

// The rules after the font-size line.
extern const char* const kPanelStyle;

// Makes the icons named by the style sheet and the header available (once).
void initPanelResources();

// The font-size line for kPanelPointSize followed by kPanelStyle.
QString panelStyleSheet();

}  // namespace ParamsPanel
