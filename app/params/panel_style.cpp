/*
 * Holds the panel's look as one style sheet and makes the icons it names loadable.
 * panelStyleSheet() puts a font-size rule in front of kPanelStyle; initPanelResources() registers
 * the icons and has to run before they are needed, the order createParameterPanel() follows.
 */
#include "params/panel_style.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerPanelResources() {
    // Refers to the resource collection by name, which keeps the linker from dropping it when it
    // sits in a static library.
    Q_INIT_RESOURCE(params);
}

namespace ParamsPanel {

// Each rule starts at #ParmPanel, so it reaches just the widgets inside the object of that name.
// Order matters: where two selectors weigh the same, the later one wins. A line edit with
// expression "true" and keyframe "on" therefore shows the keyframe colour #4f8a3a, and a disabled
// expression field keeps #3f6b3f instead of #343434. A widget whose property changes must be
// polished again, as NumericLineEdit does. In combo boxes the 18px right padding leaves room for
// the 14px drop-down.
const char* const kPanelStyle = R"(
#ParmPanel { background-color: #3d3d3d; }
#ParmPanel QLabel { color: #d2d2d2; }
#ParmPanel QLabel:disabled { color: #7a7a7a; }
#ParmPanel QLineEdit { padding: 0px 3px; border: none; border-radius: 1px;
  background-color: #131313; color: #e6e6e6; selection-background-color: #3d6aa8; }
#ParmPanel QLineEdit:disabled { background-color: #343434; color: #7a7a7a; }
#ParmPanel QLineEdit[expression="true"] { background-color: #3f6b3f; color: #eef6ee; }
#ParmPanel QComboBox { padding: 0px 18px 0px 6px; border: 1px solid #2c2c2c; border-radius: 2px;
  background-color: #474747; color: #e0e0e0; }
#ParmPanel QComboBox:disabled { background-color: #404040; color: #7a7a7a; }
#ParmPanel QComboBox[expression="true"] { background-color: #3f6b3f; color: #eef6ee; }
#ParmPanel QLineEdit[keyframe="between"] { background-color: #2c4a2c; color: #e6f2e6; }
#ParmPanel QLineEdit[keyframe="on"] { background-color: #4f8a3a; color: #f4fbf0; }
#ParmPanel QComboBox[keyframe="between"] { background-color: #2c4a2c; color: #e6f2e6; }
#ParmPanel QComboBox[keyframe="on"] { background-color: #4f8a3a; color: #f4fbf0; }
#ParmPanel QComboBox::drop-down { border: none; width: 14px; }
#ParmPanel QComboBox::down-arrow { image: url(:/icons/parm_menu_arrows.svg); width: 6px; height: 9px; }
#ParmPanel QComboBox QAbstractItemView { background-color: #2f2f2f; color: #e0e0e0; selection-background-color: #3d6aa8; border: 1px solid #1e1e1e; }
#ParmPanel QCheckBox { color: #d2d2d2; spacing: 5px; }
#ParmPanel QCheckBox:disabled { color: #7a7a7a; }
#ParmPanel QCheckBox::indicator { width: 9px; height: 9px; background-color: #131313; border: 1px solid #131313; }
#ParmPanel QCheckBox::indicator:checked { image: url(:/icons/parm_check.svg); }
#ParmPanel QCheckBox::indicator:disabled { background-color: #343434; border-color: #343434; }
#ParmPanel QCheckBox[expression="true"]::indicator { background-color: #3f6b3f; border-color: #3f6b3f; }
#ParmPanel QCheckBox[keyframe="between"]::indicator { background-color: #2c4a2c; border-color: #2c4a2c; }
#ParmPanel QCheckBox[keyframe="on"]::indicator { background-color: #4f8a3a; border-color: #4f8a3a; }
#ParmPanel QPushButton { padding: 1px 10px; }
#ParmPanel QTabWidget::pane { border: 1px solid palette(mid); top: -1px; }
#ParmPanel QTabBar::tab { padding: 2px 10px; min-height: 13px; }
#ParmPanel QSlider::groove:horizontal { height: 2px; background: #000000; }
#ParmPanel QSlider::sub-page:horizontal { height: 2px; background: #004a98; }
#ParmPanel QSlider::sub-page:horizontal:disabled { background: #000000; }
#ParmPanel QSlider::handle:horizontal { width: 5px; margin: -6px 0; border-radius: 1px; background: #8a8a8a; }
#ParmPanel QSlider:disabled { background: transparent; }
#ParmPanel QToolButton#ParmFolderHeader { border: none; padding: 0px 2px; background-color: #4f4f4f; color: #e0e0e0; text-align: left; }
#ParmPanel QFrame#ParmFolderBody { background-color: #363636; border: none; }
#ParmPanel QLabel#ParmSimpleHeader { background-color: #4f4f4f; color: #e0e0e0; padding: 0px 6px; }
#ParmPanel QLineEdit#ParmNodeName { font-weight: bold; }
#ParmPanel QLabel#ParmNodeNameError { color: #e04040; }
#ParmPanel QToolButton#ParmMultiHandle { border: none; padding: 0px; }
#ParmPanel QToolButton#ParmMultiHandle::menu-indicator { image: none; width: 0px; }
#ParmPanel QToolButton#ParmMultiButton { padding: 0px; }
#ParmPanel QToolButton#ParmInterfaceButton { border: none; padding: 0px; }
#ParmPanel QToolButton#ParmExportAssetButton { border: none; padding: 0px 2px; color: #e0e0e0; }
#ParmPanel QToolButton#ParmExportAssetButton:hover { background-color: #4f4f4f; }
)";

void initPanelResources() {
    // The initializer runs on the first call and is skipped afterwards, even when calls come from
    // several threads.
    static const bool done = [] {
        registerPanelResources();
        return true;
    }();
    (void)done;
}

QString panelStyleSheet() {
    // Six significant digits give 8.66667pt, with a decimal point in any locale, as a style sheet
    // needs. The rules are appended after arg() has run, so a percent sign in them would not be
    // taken for a placeholder. QLatin1String reads each byte as one character, so kPanelStyle has
    // to stay ASCII.
    return QStringLiteral("#ParmPanel, #ParmPanel * { font-size: %1pt; }\n")
               .arg(QString::number(kPanelPointSize, 'g', 6)) +
           QLatin1String(kPanelStyle);
}

}  // namespace ParamsPanel
