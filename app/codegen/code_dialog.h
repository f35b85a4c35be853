// A window that shows generated source code, coloured, with a button that copies all of it.
#pragma once

#include <QDialog>
#include <QString>

#include "codegen/scene_code.h"

class QPlainTextEdit;
class QPushButton;

namespace codegen {

class CodeDialog : public QDialog {
    Q_OBJECT

public:
    CodeDialog(const QString& code, Language language, const QString& title, QWidget* parent = nullptr);

    QPlainTextEdit* view() const { return view_; }
    QPushButton* copyButton() const { return copyButton_; }

private:
    void copyCode();

    QPlainTextEdit* view_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

}  // namespace codegen
