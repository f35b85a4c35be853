/*
 * Tests the code field of the parameter panel: its font and height, the line number gutter, when
 * it commits, its syntax colours and the marks for errors. Most tests build editors through
 * make(), which puts them under a common host and records each commit in a list. Diagnostics are
 * given to the host and reach the editors below it. Tests that type show the host and give the
 * editor the focus first. Commits wait for a pause and highlighting is queued, so a test has to
 * let events or time pass before it looks at either.
 */
#include "params/code_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <memory>

namespace {

class CodeEditorTest : public ::testing::Test {
protected:
    // Declared before the host so that it outlives it: the editors die with the host, and their
    // commit callback writes to this list.
    QStringList commits;
    QWidget host;

    QPlainTextEdit* make(const QString& text, const QString& lines = "8-30") {
        QPlainTextEdit* editor = ParamsPanel::makeCodeEditor(text, "wrangle", lines,
                                                             [this](const QString& t) { commits.append(t); });
        editor->setParent(&host);
        return editor;
    }
    // The expected outer height: the text lines, the frame and the document margin on both sides,
    // and two more pixels.
    static int heightFor(QPlainTextEdit* editor, int lines) {
        return lines * editor->fontMetrics().lineSpacing() +
               2 * (editor->frameWidth() + static_cast<int>(editor->document()->documentMargin())) + 2;
    }
    static void loseFocus(QPlainTextEdit* editor) {
        // Delivered directly to the editor, so it works even when the window never had the real
        // focus.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(editor, &out);
    }
    static QString lines(int count) {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            list.append(QString::number(i));
        }
        // No newline at the end, so the text has exactly count lines.
        return list.join('\n');
    }
    // Foreground of the character at position of the first block holding text.
    static QColor colourAt(QPlainTextEdit* editor, int blockNumber, int position, bool* bold = nullptr) {
        QCoreApplication::processEvents();  // the highlighter's first pass is queued
        const QTextBlock block = editor->document()->findBlockByNumber(blockNumber);
        QColor colour;
        // There is no break on a match: when ranges overlap, the last one decides. Without a match
        // the colour stays invalid and bold is not written, so callers reset it.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (position >= range.start && position < range.start + range.length) {
                colour = range.format.foreground().color();
                if (bold != nullptr) {
                    *bold = range.format.fontWeight() == 700;
                }
            }
        }
        return colour;
    }
};

TEST_F(CodeEditorTest, MadeAsTheNamedFixedWidthEditor) {
    // Made without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QPlainTextEdit> editor(ParamsPanel::makeCodeEditor("x", "", "", {}));
    EXPECT_EQ(editor->parent(), nullptr);
    EXPECT_EQ(editor->objectName(), "ParmCodeEditor");
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch());
    EXPECT_EQ(editor->styleSheet(),
              QString("QPlainTextEdit#ParmCodeEditor { font-family: \"%1\"; background: "
                      "#131313; color: #d8d8d8; border: 1px solid #2a2a2a; }")
                  .arg(editor->font().family()));
    EXPECT_DOUBLE_EQ(editor->tabStopDistance(), 4 * editor->fontMetrics().horizontalAdvance(' '));
    // The style sheet's family is the face the editor draws with.
    editor->ensurePolished();
    EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch()) << QFontInfo(editor->font()).family().toStdString();
}

TEST_F(CodeEditorTest, FixedPitchFontStandsInForAProportionalFace) {
    // Both families come with the install script's font packages.
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPointSizeF(11.5);
    ASSERT_FALSE(QFontInfo(proportional).fixedPitch());
    const QFont chosen = ParamsPanel::fixedPitchFont(proportional);
    EXPECT_TRUE(QFontInfo(chosen).fixedPitch()) << QFontInfo(chosen).family().toStdString();
    EXPECT_DOUBLE_EQ(chosen.pointSizeF(), 11.5);

    const QFont fixed(QStringLiteral("Liberation Mono"));
    ASSERT_TRUE(QFontInfo(fixed).fixedPitch());
    // A font that is already fixed-width comes back unchanged, while a proportional one is
    // exchanged and only its size is kept.
    EXPECT_EQ(ParamsPanel::fixedPitchFont(fixed), fixed);
}

TEST_F(CodeEditorTest, HeightFollowsTheLineRange) {
    struct Case {
        QString range;
        int textLines;
        int shown;
    };
    // The field shows one line more than the text has, held within the range: with 8-30, 1 line
    // gives 8, 10 give 11 and 40 give 30. A range that is empty, incomplete, reversed, not numeric
    // or starting at 0 falls back to 8-30, which is why 0-5 with 40 lines shows 30.
    for (const Case& c :
         {Case{"8-30", 1, 8}, Case{"8-30", 10, 11}, Case{"8-30", 40, 30}, Case{"3-3", 1, 3},
          Case{"3-3", 9, 3}, Case{"2-5", 3, 4}, Case{"", 1, 8}, Case{"5", 1, 8}, Case{"0-5", 40, 30},
          Case{"10-4", 1, 8}, Case{"5-", 1, 8}, Case{"1-2-3", 40, 30}, Case{"a-b", 1, 8}}) {
        QPlainTextEdit* editor = make(lines(c.textLines), c.range);
        EXPECT_EQ(editor->height(), heightFor(editor, c.shown))
            << c.range.toStdString() << " " << c.textLines;
    }
    QPlainTextEdit* editor = make("", "2-5");
    // An empty text still counts as one line, plus the spare one. The height also follows later
    // changes: four lines give five.
    EXPECT_EQ(editor->height(), heightFor(editor, 2));
    editor->setPlainText(lines(4));
    EXPECT_EQ(editor->height(), heightFor(editor, 5));
}

TEST_F(CodeEditorTest, GutterCountsDigits) {
    for (const auto& [count, digits] : {std::pair{1, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}}) {
        QPlainTextEdit* editor = make(lines(count));
        // Room for the digits of the last line number, at least two, plus 8 pixels. The frame is
        // taken off because the viewport's x includes it.
        EXPECT_EQ((editor->viewport()->x() - editor->frameWidth()),
                  digits * editor->fontMetrics().horizontalAdvance('9') + 8)
            << count;
    }
}

TEST_F(CodeEditorTest, CommitsAfterAPauseOncePerText) {
    QPlainTextEdit* editor = make("a");
    host.show();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    // The keys take 1200 ms in all without a commit, so each one must restart the wait. The single
    // commit comes at most 800 ms after the last key and holds the whole text.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(editor, Qt::Key_B);
        QTest::qWait(300);
    }
    EXPECT_TRUE(commits.isEmpty());
    QTest::qWait(500);
    EXPECT_EQ(commits, QStringList{"abbbb"});

    // The text returns to what was committed last, so the pause ends without a second commit.
    QTest::keyClick(editor, Qt::Key_C);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::qWait(800);
    EXPECT_EQ(commits.size(), 1);
}

TEST_F(CodeEditorTest, KeysCommitIndentAndBreakLines) {
    QPlainTextEdit* editor = make("");
    host.show();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_X);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(commits, QStringList{"x"});
    // These combinations are commit keys too. They neither break the line nor report again,
    // because the text is still the committed one.
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key_Enter, Qt::MetaModifier);
    EXPECT_EQ(editor->toPlainText(), "x");
    EXPECT_EQ(commits.size(), 1);
    QTest::keyClick(editor, Qt::Key_Return);
    // Tab inserts four spaces instead of a tab character or moving the focus.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), "x\n    ");
    QTest::keyClick(editor, Qt::Key_Y);
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(commits.last(), "x\n    y");
    QTest::keyClick(editor, Qt::Key_Z);
    // Losing the focus commits at once, without waiting for the pause.
    loseFocus(editor);
    EXPECT_EQ(commits.last(), "x\n    yz");
    EXPECT_EQ(commits.size(), 3);
}

TEST_F(CodeEditorTest, UnchangedOrDestroyedEditorsNeverCommit) {
    QPlainTextEdit* editor = make("same");
    host.show();
    loseFocus(editor);
    EXPECT_TRUE(commits.isEmpty());
    editor->insertPlainText("!");
    // A change still waiting for its pause is dropped with the editor; the callback must not run
    // afterwards.
    delete editor;
    QTest::qWait(800);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CodeEditorTest, ColoursFollowRuleOrder) {
    QPlainTextEdit* editor =
        make("if (x) return 1.5e3;\nint f = foo(v@N, @P);\ns = \"a//b\" + 'q';\nfloat y = 0x1F; // note");
    bool bold = false;
    struct Case {
        int block;
        int position;
        QString colour;
        bool bold;
    };
    // Positions count from 0 within a block. Later rules win: the if before a parenthesis takes
    // the colour of a call such as foo, and in block 2 the comment colour covers everything from
    // the // at 6, including the 'q' at 14. The whole of v@N has one colour, from its type letter
    // to its name.
    for (const Case& c :
         {Case{0, 0, "#8ec8d8", false}, Case{0, 7, "#cc7fd4", true}, Case{0, 14, "#9cd68a", false},
          Case{1, 0, "#6fb3f0", false}, Case{1, 8, "#8ec8d8", false}, Case{1, 12, "#e8c06a", false},
          Case{1, 14, "#e8c06a", false}, Case{1, 17, "#e8c06a", false}, Case{2, 4, "#e09a6e", false},
          Case{2, 7, "#6f8f6f", false}, Case{2, 14, "#6f8f6f", false}, Case{3, 10, "#9cd68a", false},
          Case{3, 16, "#6f8f6f", false}}) {
        bold = false;
        EXPECT_EQ(colourAt(editor, c.block, c.position, &bold).name(), c.colour)
            << c.block << ":" << c.position;
        EXPECT_EQ(bold, c.bold) << c.block << ":" << c.position;
    }
}

TEST_F(CodeEditorTest, BlockCommentsSpanLines) {
    QPlainTextEdit* editor = make("a = 1; /* open\nint b = 2;\nc */ int d;\ne = \"/*\"; f = 3;");
    // This is the name of an invalid colour, meaning that no rule touched the character.
    EXPECT_EQ(colourAt(editor, 0, 0).name(), "#000000");
    EXPECT_EQ(colourAt(editor, 0, 9).name(), "#6f8f6f");
    EXPECT_EQ(colourAt(editor, 1, 0).name(), "#6f8f6f");
    EXPECT_EQ(colourAt(editor, 2, 3).name(), "#6f8f6f");
    EXPECT_EQ(colourAt(editor, 2, 5).name(), "#6fb3f0");
    EXPECT_EQ(colourAt(editor, 3, 14).name(), "#6f8f6f");
    // State 1 says that a block comment is still open at the end of the line, and the next line
    // starts from it. The mark opens a comment even between quotes.
    EXPECT_EQ(editor->document()->findBlockByNumber(3).userState(), 1);
    QTextCursor cursor(editor->document()->findBlockByNumber(0));
    cursor.setPosition(cursor.position() + 7);
    cursor.setPosition(cursor.position() + 2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(colourAt(editor, 1, 0).name(), "#6fb3f0");
    EXPECT_EQ(editor->document()->findBlockByNumber(1).userState(), 0);
}

TEST_F(CodeEditorTest, DiagnosticsMarkLinesAndTips) {
    QPlainTextEdit* editor = make("a;\nb;\nc;");
    QPlainTextEdit* other = make("x;");
    host.resize(300, 400);
    editor->resize(300, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // A null root must be accepted and do nothing.
    ParamsPanel::setCodeDiagnostics(nullptr, "Error: (1,1) ignored");
    ParamsPanel::setCodeDiagnostics(
        &host,
        "  Error: (2,1) bad thing\r\nnoise\nWarning: (2,3) odd\nWarning: (0,1) none\nError: (99,1) far\n");
    const QList<QTextEdit::ExtraSelection> marks = editor->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].cursor.blockNumber(), 1);
    EXPECT_EQ(marks[0].format.background().color().name(), "#5a1c1c");
    EXPECT_EQ(marks[1].format.background().color().name(), "#4a4016");
    EXPECT_TRUE(marks[0].format.property(QTextFormat::FullWidthSelection).toBool());
    EXPECT_TRUE(other->extraSelections().isEmpty());  // "x;" has no line 2

    const QRect line2 = editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(1)));
    const QPoint inLine2 = editor->viewport()->mapToGlobal(QPoint(5, line2.center().y()));
    // The event goes to the editor, so the point in the viewport is first turned into the editor's
    // own coordinates. Both messages of the line appear in the tip, without severity or position.
    QHelpEvent tip(QEvent::ToolTip, editor->mapFromGlobal(inLine2), inLine2);
    QApplication::sendEvent(editor, &tip);
    EXPECT_EQ(QToolTip::text(), "bad thing\nodd");

    // The gutter number of line 2 takes the warning's colour: yellow pixels in its row only.
    const QImage image = editor->grab().toImage();
    const int gutter = (editor->viewport()->x() - editor->frameWidth());
    auto yellowRows = [&] {
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < gutter; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Clearly more red and green than blue. That leaves out the grey of ordinary
                // numbers, whose channels are nearly equal.
                if (c.red() > 120 && c.red() - c.blue() > 60 && c.green() - c.blue() > 40) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    };
    const QList<int> rows = yellowRows();
    ASSERT_FALSE(rows.isEmpty());
    // The picture shows the whole editor, so the row of the line is moved from viewport to editor
    // coordinates. One pixel of slack is left on either side.
    const int top = editor->viewport()->mapTo(editor, line2.topLeft()).y();
    EXPECT_GE(rows.first(), top - 1);
    EXPECT_LE(rows.last(), top + line2.height() + 1);

    // An empty report clears the marks of the last one, and the gathered tips with them.
    ParamsPanel::setCodeDiagnostics(&host, "");
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    QApplication::sendEvent(editor, &tip);
    // A tool tip does not vanish at once when it is told to hide, so give it time.
    QTest::qWait(600);
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
