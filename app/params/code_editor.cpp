/*
 * Builds a plain-text editor with a line-number gutter and feeds it diagnostics parsed from cook
 * messages. Typing restarts a timer, and the timer, focus loss and a modified Return all end in
 * commitText, which drops text equal to the last commit. The gutter is a child widget that hands
 * its painting back to the editor, so both share one font, one scroll position and one diagnostics
 * list. The font must be set before setUp, because the tab, gutter and height sizes are measured
 * from it.
 */
#include "params/code_editor.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <vector>

#include "params/wrangle_highlighter.h"

namespace ParamsPanel {

namespace {

struct CodeDiagnostic {
    int line = 0;  // 1-based
    bool error = false;
    QString message;
};

class CodeEdit;

// A thin child of the editor: size and painting are delegated, because the block geometry calls
// they need are protected members of QPlainTextEdit.
class LineNumbers : public QWidget {
public:
    explicit LineNumbers(CodeEdit* editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeEdit* editor_;
};

class CodeEdit : public QPlainTextEdit {
public:
    // The initial text counts as already committed, so an editor that is opened and left unchanged
    // never calls onCommit.
    CodeEdit(int minLines, int maxLines, std::function<void(const QString&)> onCommit, const QString& text)
        : minLines_(minLines), maxLines_(maxLines), onCommit_(std::move(onCommit)), lastCommittedText_(text) {
        commitTimer_.setSingleShot(true);
        commitTimer_.setInterval(700);
    }

    // Call once, after the font and style sheet are set. The text is loaded before textChanged is
    // connected, so that loading it does not start the commit timer.
    void setUp(const QString& text) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        setPlainText(text);
        new WrangleHighlighter(document());
        lineNumbers_ = new LineNumbers(this);
        connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutter(); });
        connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
            // A nonzero dy is a vertical scroll in pixels, so the painted numbers are shifted
            // along; otherwise only the rows of the changed rectangle are repainted.
            if (dy != 0) {
                lineNumbers_->scroll(0, dy);
            } else {
                lineNumbers_->update(0, rect.y(), gutterWidth(), rect.height());
            }
        });
        connect(&commitTimer_, &QTimer::timeout, this, [this] { commitText(); });
        // Starting a running timer restarts it, so a commit waits for a pause in typing.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { commitTimer_.start(); });
        updateGutter();
    }

    int gutterWidth() const {
        const int blocks = blockCount();
        const int digits = blocks < 100 ? 2 : static_cast<int>(QString::number(blocks).size());
        return digits * fontMetrics().horizontalAdvance(QLatin1Char('9')) + 8;
    }

    // Replaces the previous diagnostics as a whole; an empty list removes every highlight.
    void setDiagnostics(std::vector<CodeDiagnostic> diagnostics) {
        diagnostics_ = std::move(diagnostics);
        QList<QTextEdit::ExtraSelection> selections;
        for (const CodeDiagnostic& diagnostic : diagnostics_) {
            // Block numbers start at 0 and diagnostic lines at 1. A line past the end of the text
            // has no block and gets no background.
            const QTextBlock block = document()->findBlockByNumber(diagnostic.line - 1);
            if (!block.isValid()) {
                continue;
            }
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(block);
            selection.format.setBackground(QColor(diagnostic.error ? "#5a1c1c" : "#4a4016"));
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
            selections.append(selection);
        }
        setExtraSelections(selections);
        // The number colours come from diagnostics_ too, and setting the selections alone does not
        // promise a repaint of the gutter.
        lineNumbers_->update();
    }

    // Walks the blocks from the first visible one down to the bottom of the dirty rectangle,
    // adding up heights, so the cost follows the visible lines and not the length of the text.
    void paintLineNumbers(QPaintEvent* event) {
        QPainter painter(lineNumbers_);
        painter.fillRect(event->rect(), QColor("#262626"));
        painter.setFont(font());
        QTextBlock block = firstVisibleBlock();
        // contentOffset turns document coordinates into viewport ones, which keeps each number
        // level with its line while scrolled.
        int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
        int bottom = top + qRound(blockBoundingRect(block).height());
        while (block.isValid() && top <= event->rect().bottom()) {
            if (block.isVisible() && bottom >= event->rect().top()) {
                const int line = block.blockNumber() + 1;
                QColor colour("#808080");
                // With several diagnostics on one line, the last one in the list decides the
                // colour.
                for (const CodeDiagnostic& diagnostic : diagnostics_) {
                    if (diagnostic.line == line) {
                        colour = QColor(diagnostic.error ? "#ff7060" : "#f0d060");
                    }
                }
                painter.setPen(colour);
                painter.drawText(0, top, lineNumbers_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                                 QString::number(line));
            }
            block = block.next();
            top = bottom;
            bottom = top + qRound(blockBoundingRect(block).height());
        }
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QPlainTextEdit::event(event);
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        // The help position is mapped to the viewport, not to the editor, because the gutter
        // margin shifts the text to the right.
        const int line = cursorForPosition(viewport()->mapFromGlobal(help->globalPos())).blockNumber() + 1;
        QStringList messages;
        for (const CodeDiagnostic& diagnostic : diagnostics_) {
            if (diagnostic.line == line) {
                messages.append(diagnostic.message);
            }
        }
        if (messages.isEmpty()) {
            // Moving to a line without messages must take down the tip of the previous line.
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), messages.join('\n'), this);
        }
        return true;
    }

    // Return with Ctrl, Alt or Meta commits at once and inserts no newline. A plain Tab becomes
    // four spaces, replacing any selected text; everything else, Shift+Return included, goes to
    // the base class.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            commitText();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
            insertPlainText(QStringLiteral("    "));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        commitText();
    }

    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        const QRect contents = contentsRect();
        // Lays the gutter over the strip that setViewportMargins keeps free on the left.
        lineNumbers_->setGeometry(QRect(contents.left(), contents.top(), gutterWidth(), contents.height()));
    }

private:
    // Runs on each change of the line count. The height leaves one spare line below the text and
    // is held within the range: with 8 to 30, 3 lines give 8, 12 give 13 and 40 give 30.
    void updateGutter() {
        setViewportMargins(gutterWidth(), 0, 0, 0);
        const int wanted = blockCount() + 1;
        const int lines = wanted > maxLines_ ? maxLines_ : wanted < minLines_ ? minLines_ : wanted;
        setFixedHeight(lines * fontMetrics().lineSpacing() +
                       2 * (frameWidth() + static_cast<int>(document()->documentMargin())) + 2);
    }

    void commitText() {
        // A commit by focus loss or key makes the pending timer pointless.
        commitTimer_.stop();
        const QString text = toPlainText();
        if (text == lastCommittedText_) {
            return;
        }
        // Recorded before the callback runs, so that a commit triggered from inside it, for
        // instance by losing focus, finds the text unchanged and stops.
        lastCommittedText_ = text;
        if (onCommit_) {
            onCommit_(text);
        }
    }

    LineNumbers* lineNumbers_ = nullptr;
    int minLines_;
    int maxLines_;
    std::function<void(const QString&)> onCommit_;
    QString lastCommittedText_;
    QTimer commitTimer_;
    std::vector<CodeDiagnostic> diagnostics_;
};

LineNumbers::LineNumbers(CodeEdit* editor) : QWidget(editor), editor_(editor) {}

QSize LineNumbers::sizeHint() const {
    return QSize(editor_->gutterWidth(), 0);
}

void LineNumbers::paintEvent(QPaintEvent* event) {
    editor_->paintLineNumbers(event);
}

// The "min-max" line range, else 8 to 30.
std::pair<int, int> lineRange(const QString& range) {
    const QStringList parts = range.split('-', Qt::KeepEmptyParts);
    // Empty parts are kept, so "12-" fails on its second number and "-5-10" has three parts; both
    // fall back to the default.
    if (parts.size() == 2) {
        bool minOk = false;
        bool maxOk = false;
        const int minimum = parts[0].toInt(&minOk);
        const int maximum = parts[1].toInt(&maxOk);
        if (minOk && maxOk && minimum >= 1 && maximum >= minimum) {
            return {minimum, maximum};
        }
    }
    return {8, 30};
}

}  // namespace

QFont fixedPitchFont(const QFont& preferred) {
    if (QFontInfo(preferred).fixedPitch()) {
        return preferred;
    }
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono"}) {
        QFont candidate = preferred;
        candidate.setFamilies({QString::fromLatin1(family)});
        const QFontInfo info(candidate);
        // QFontInfo describes the font actually resolved. Comparing the family rejects a
        // substitute that stands in for one not installed.
        if (info.fixedPitch() && info.family() == candidate.family()) {
            return candidate;
        }
    }
    return preferred;
}

QPlainTextEdit* makeCodeEditor(const QString& text, const QString&, const QString& lines,
                               const std::function<void(const QString&)>& commit) {
    const auto [minimum, maximum] = lineRange(lines);
    auto* editor = new CodeEdit(minimum, maximum, commit, text);
    // This name ties three places together: the style sheet selector below and the search in
    // setCodeDiagnostics both depend on it.
    editor->setObjectName(QStringLiteral("ParmCodeEditor"));
    const QFont font = fixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setFont(font);
    // The family is repeated here so that a style sheet inherited from a parent does not replace
    // the chosen font.
    editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit#ParmCodeEditor { font-family: \"%1\"; background: %2; "
                       "color: %3; border: 1px solid #2a2a2a; }")
            .arg(font.family(), QColor(0x13, 0x13, 0x13).name(), QColor(0xd8, 0xd8, 0xd8).name()));
    editor->setUp(text);
    return editor;
}

void setCodeDiagnostics(QWidget* container, const QString& cookMessages) {
    if (container == nullptr) {
        return;
    }
    static const QRegularExpression kPattern(QStringLiteral("^(Error|Warning): \\((\\d+),(\\d+)\\) (.*)$"));
    std::vector<CodeDiagnostic> diagnostics;
    for (const QString& part : cookMessages.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = kPattern.match(part.trimmed());
        if (!match.hasMatch()) {
            continue;
        }
        diagnostics.push_back(
            {match.captured(2).toInt(), match.captured(1) == QLatin1String("Error"), match.captured(4)});
    }
    for (QPlainTextEdit* found : container->findChildren<QPlainTextEdit*>(QStringLiteral("ParmCodeEditor"),
                                                                          Qt::FindChildrenRecursively)) {
        // The cast passes over a plain text edit that merely carries the same object name.
        if (auto* editor = dynamic_cast<CodeEdit*>(found)) {
            editor->setDiagnostics(diagnostics);
        }
    }
}

}  // namespace ParamsPanel
