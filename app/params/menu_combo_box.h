// A parameter menu's combo box that builds its popup only when it is needed.
#pragma once

#include <QComboBox>

namespace ParamsPanel {

class MenuComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Whether the popup (list view and its frame) exists yet.
    bool hasPopup() const;

protected:
    // Until the first show, a style or font change before the popup exists skips
    // QComboBox's handling, which builds the popup to restyle it; the first show measures the
    // box again (AdjustToContentsOnFirstShow) and a popup built later takes the style and
    // font it then finds.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

}  // namespace ParamsPanel
