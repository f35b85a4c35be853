// A parameter menu's combo box that builds its popup only when it is needed, and draws its
// current text cut with an ellipsis when the box is narrower than the text.
#pragma once

#include <QComboBox>

namespace ParamsPanel {

class MenuComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Whether the popup (list view and its frame) exists yet.
    bool hasPopup() const;
    // Keeps the box as wide as its widest item needs (a menu that more parameters follow on
    // its line), whichever item it shows; otherwise it may shrink to its minimum width.
    void setKeepsItemsWhole(bool keep);
    // The current text as the box draws it.
    QString shownText() const;

protected:
    // Until the first show, a style or font change before the popup exists skips
    // QComboBox's handling, which builds the popup to restyle it; the first show measures the
    // box again (AdjustToContentsOnFirstShow) and a popup built later takes the style and
    // font it then finds.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
    void keepWidth();

    bool shown_ = false;
    bool keepsItems_ = false;
    int ownMinimum_ = 0;
};

}  // namespace ParamsPanel
