/*
 * Builds the code window: a read-only text view with a highlighter on its document, and a button
 * that copies the text. Qt calls the highlighter for each line of the document; it gets the colour
 * classes from colourLine and turns runs of equal class into text formats. The widgets belong to
 * the dialog through Qt's parent links, and the dialog deletes itself when it is closed.
 */
#include "codegen/code_dialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <string_view>
#include <vector>

#include "codegen/code_colours.h"

namespace codegen {

namespace {

QTextCharFormat colourFormat(const char* colour) {
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

// Colours one line at a time, one format run per colour class.
class CodeHighlighter : public QSyntaxHighlighter {
public:
    CodeHighlighter(QTextDocument* document, int language)
        : QSyntaxHighlighter(document), language_(language) {
        QTextCharFormat keyword = colourFormat("#569cd6");
        keyword.setFontWeight(QFont::Bold);
        // highlightBlock indexes this array with the value of CodeColour, so the order here must
        // match the enumerators, and a new class needs an entry and a larger array.
        formats_ = {QTextCharFormat(),       keyword,
                    colourFormat("#4ec9b0"), colourFormat("#dcdcaa"),
                    colourFormat("#b5cea8"), colourFormat("#c586c0"),
                    colourFormat("#ce9178"), colourFormat("#6a9955")};
    }
    ~CodeHighlighter() override = default;

protected:
    void highlightBlock(const QString& text) override {
        // QString holds UTF-16, so the indices of the colours are also the positions that
        // setFormat expects.
        colourLine(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()),
                   language_, colours_);
        const std::size_t length = colours_.size();
        for (std::size_t start = 0; start < length;) {
            std::size_t end = start + 1;
            while (end < length && colours_[end] == colours_[start]) {
                ++end;
            }
            // Units without a class keep the text colour of the view's style sheet.
            if (colours_[start] != CodeColour::None) {
                setFormat(int(start), int(end - start), formats_[std::size_t(colours_[start])]);
            }
            start = end;
        }
    }

private:
    int language_;
    std::array<QTextCharFormat, 8> formats_;
    // A member, so that its storage is reused from line to line.
    std::vector<CodeColour> colours_;
};

}  // namespace

CodeDialog::CodeDialog(const QString& code, Language language, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    // Closing deletes the dialog, so it must be created with new, and a pointer kept by the caller
    // is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    view_->setFont(font);
    // The distance is in pixels, measured with the font set above; a change of font needs it
    // computed again.
    view_->setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    view_->setStyleSheet(
        "QPlainTextEdit { background: #1e1e1e; color: #d4d4d4; border: 1px solid #2b2b2b; "
        "selection-background-color: #3d6aa8; }");
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new CodeHighlighter(view_->document(), static_cast<int>(language));
    view_->setPlainText(code);
    layout->addWidget(view_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    copyButton_ = new QPushButton(tr("Copy To Clipboard"), this);
    copyButton_->setDefault(true);
    copyButton_->setMinimumWidth(160);
    row->addWidget(copyButton_, 0);
    row->addStretch(1);
    layout->addLayout(row);
    connect(copyButton_, &QPushButton::clicked, this, &CodeDialog::copyCode);
}

void CodeDialog::copyCode() {
    QGuiApplication::clipboard()->setText(view_->document()->toPlainText(), QClipboard::Clipboard);
    copyButton_->setText(tr("Copied"));
    QPushButton* button = copyButton_;
    // The button is the context object of the timer: if the dialog is closed within the 1.5
    // seconds, Qt drops the call and the lambda does not touch a deleted button.
    QTimer::singleShot(1500, Qt::PreciseTimer, button,
                       [button] { button->setText(tr("Copy To Clipboard")); });
}

}  // namespace codegen
