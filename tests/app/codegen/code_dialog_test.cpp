// The code window: how it is built, what it copies, and how it colours code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include "codegen/code_dialog.h"

namespace {

// Waits until the predicate holds or the time runs out, processing events; the event loop decides
// when timers fire, so this never asserts a duration.
template <class Predicate>
bool waitFor(Predicate predicate, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(CodeDialog, Construction) {
    auto* dialog = new codegen::CodeDialog("int x = 1;\n", codegen::Language::Cpp, "C++ Code \u2014 castle");
    EXPECT_EQ(dialog->windowTitle(), QString("C++ Code \u2014 castle"));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->size(), QSize(1000, 760));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(layout->spacing(), 6);
    QPlainTextEdit* view = dialog->view();
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(view->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EXPECT_EQ(view->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(view->tabStopDistance(),
                     4 * QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(view->styleSheet(),
              "QPlainTextEdit { background: #1e1e1e; color: #d4d4d4; border: 1px solid #2b2b2b; "
              "selection-background-color: #3d6aa8; }");
    EXPECT_EQ(view->toPlainText(), "int x = 1;\n");
    EXPECT_EQ(layout->stretch(0), 1);
    QPushButton* button = dialog->copyButton();
    EXPECT_EQ(button->text(), "Copy To Clipboard");
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(button->minimumWidth(), 160);
    QSignalSpy destroyed(dialog, &QObject::destroyed);
    dialog->show();
    dialog->close();
    EXPECT_TRUE(waitFor([&] { return destroyed.count() == 1; }, 5000));
}

TEST(CodeDialog, CopiesTheWholeTextAndComesBackAfterwards) {
    codegen::CodeDialog dialog("first line\nsecond line\n", codegen::Language::Swift, "Swift Code \u2014 x");
    QTextCursor cursor(dialog.view()->document());
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    dialog.view()->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    QPushButton* button = dialog.copyButton();
    button->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line\n");
    EXPECT_EQ(button->text(), "Copied");
    // A second click a second later: the first timer still returns the label 1.5 s after its click.
    QElapsedTimer clock;
    clock.start();
    ASSERT_FALSE(waitFor([&] { return button->text() != "Copied"; }, 1000));
    button->click();
    EXPECT_EQ(button->text(), "Copied");
    ASSERT_TRUE(waitFor([&] { return button->text() == "Copy To Clipboard"; }, 10000));
    EXPECT_GE(clock.elapsed(), 1500);
}

// The format of the character at `column` of the only line of a dialog showing `line`.
QTextCharFormat formatAt(codegen::CodeDialog& dialog, int column) {
    const QTextBlock block = dialog.view()->document()->firstBlock();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (column >= range.start && column < range.start + range.length) {
            return range.format;
        }
    }
    return {};
}

TEST(CodeHighlighter, Formats) {
    const QColor keyword("#569cd6"), type("#4ec9b0"), call("#dcdcaa"), number("#b5cea8"),
        directive("#c586c0"), string("#ce9178"), comment("#6a9955");
    const struct {
        const char* line;
        int language;
        int column;
        QColor colour;
        bool bold;
    } cases[] = {
        {"foreach (x)", 1, 0, keyword, true},
        {"foreach (x)", 0, 0, QColor(), false},
        {"return 1", 7, 0, QColor(), false},
        {"Node(x)", 0, 0, call, false},
        {"Node x", 0, 0, type, false},
        {"return(x)", 0, 0, call, false},
        {"@discardableResult func", 2, 0, keyword, true},
        {"@discardableResult func", 0, 1, QColor(), false},
        {"x@if y", 0, 2, QColor(), false},
        {"a = 1 // note", 0, 8, comment, false},
        {"a = 1 // note", 0, 4, number, false},
        {"s(\"a // b\")", 0, 5, string, false},
        {"s(\"open", 0, 5, string, false},
        {"x = 1.5f;", 1, 4, number, false},
        {"x = -2e-3;", 1, 4, number, false},
        {"x1 = 2;", 0, 1, QColor(), false},
        {"#include \"a.h\"", 0, 1, directive, false},
        {"#include \"a.h\"", 0, 10, string, false},
        {"[AddComponentMenu(\"x\")]", 1, 1, directive, false},
        {"ZV_PARMTYPE_INT", 0, 3, type, false},
        {"HOST_ATTRIBUTE_TYPE_POINT", 0, 3, type, false},
        {"SceneEntry e", 0, 0, type, false},
    };
    for (const auto& c : cases) {
        codegen::CodeDialog dialog(c.line, static_cast<codegen::Language>(c.language), "t");
        const QTextCharFormat format = formatAt(dialog, c.column);
        if (c.colour.isValid()) {
            EXPECT_EQ(format.foreground().color(), c.colour) << c.line << " @" << c.column;
        } else {
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << c.line << " @" << c.column;
        }
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << c.line << " @" << c.column;
    }
}

}  // namespace
