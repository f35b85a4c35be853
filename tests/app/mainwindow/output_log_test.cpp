/*
 * Runs OutputLog against a live engine session: failing cooks leave error messages in the
 * session's console, and poll() moves them into the log's entries and, where the level's button is
 * checked, into the text pane. The fixture builds the widgets, the failing node and the log; the
 * tests then cook, poll and compare the entries with the pane's lines. The two tests at the end
 * need no session and check the static helpers for line ends, levels and colours.
 */
#include "mainwindow/output_log.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "engine_session.h"

namespace {

// An output log over a pane and three checked buttons, on a session whose geo1/xform1
// fails every cook with one error message.
class OutputLogTest : public ::testing::Test {
protected:
    OutputLogTest() {
        for (QPushButton*& button : buttons) {
            button = new QPushButton(&host);
            button->setCheckable(true);
            button->setChecked(true);
        }
        // The tests index buttons by level, so the order passed here has to match the values of
        // the level enum: buttons[OutputLog::Error] must be the button that governs errors.
        log = new OutputLog(pane, buttons[0], buttons[1], buttons[2], &host);
        geo = engine.create(0, "geo", "geo1");
        xform = engine.create(geo, "xform", "xform1");
        log->setSession(engine.id());
    }

    void failCooks(int count) {
        for (int i = 0; i < count; ++i) {
            engine.cook(xform);
        }
    }

    QStringList paneLines() const {
        QStringList lines;
        for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
            lines << block.text();
        }
        // An empty text document still holds one empty block, so a single empty line counts as no
        // lines.
        if (lines == QStringList{QString()}) {
            lines.clear();
        }
        return lines;
    }

    EngineSession engine;
    QWidget host;
    QPlainTextEdit* pane = new QPlainTextEdit(&host);
    QPushButton* buttons[3] = {};
    OutputLog* log = nullptr;
    int geo = -1;
    int xform = -1;
};

const QString errorLine = QStringLiteral("/obj/geo1/xform1: Not enough sources specified.");

TEST_F(OutputLogTest, ErrorsOfANodeCarryItsPathAndColour) {
    failCooks(2);
    log->poll();
    ASSERT_EQ(log->entries().size(), 2u);
    EXPECT_EQ(log->entries()[0].level, OutputLog::Error);
    EXPECT_EQ(log->entries()[0].text, errorLine);
    EXPECT_EQ(paneLines(), (QStringList{errorLine, errorLine}));
    // A cursor's charFormat() is that of the character before it, so the end of the block gives
    // the colour of the line's text.
    QTextCursor cursor(pane->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor("#ff5555"));
    // A second poll with no cook in between must not take the same messages again.
    log->poll();
    EXPECT_EQ(log->entries().size(), 2u);
}

TEST_F(OutputLogTest, HiddenLevelsAreStillKeptAndShownWhenChecked) {
    buttons[OutputLog::Error]->setChecked(false);
    failCooks(3);
    log->poll();
    EXPECT_EQ(log->entries().size(), 3u);
    EXPECT_TRUE(paneLines().isEmpty());
    // Checking the button brings the lines back from the kept entries, without another poll.
    buttons[OutputLog::Error]->setChecked(true);
    EXPECT_EQ(paneLines().size(), 3);
}

TEST_F(OutputLogTest, KeepsTheNewest10000) {
    failCooks(OutputLog::maxEntries + 50);
    log->poll();
    EXPECT_EQ(log->entries().size(), static_cast<size_t>(OutputLog::maxEntries));
    EXPECT_EQ(pane->document()->blockCount(), OutputLog::maxEntries);
}

TEST_F(OutputLogTest, ClearEmptiesPaneEntriesAndConsole) {
    failCooks(2);
    // There is no poll before this, so both messages still sit in the engine's console; if clear()
    // left them there, the next poll would bring them back.
    log->clear();
    EXPECT_TRUE(log->entries().empty());
    EXPECT_TRUE(paneLines().isEmpty());
    int32_t count = -1;
    ASSERT_EQ(zvGetConsoleMessageCount(engine.id(), 0, &count), 0);
    EXPECT_EQ(count, 0);
    failCooks(1);
    log->poll();
    EXPECT_EQ(paneLines(), QStringList{errorLine});
}

TEST_F(OutputLogTest, FollowsNewLinesOnlyFromTheBottom) {
    host.resize(300, 120);
    pane->resize(300, 120);
    host.show();
    failCooks(200);
    log->poll();
    QScrollBar* bar = pane->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    failCooks(20);
    log->poll();
    EXPECT_EQ(bar->value(), bar->maximum());
    // Away from the bottom, the view must hold its place while lines are added below.
    bar->setValue(3);
    failCooks(20);
    log->poll();
    EXPECT_EQ(bar->value(), 3);
}

TEST(OutputLogText, LineEndsAreStripped) {
    EXPECT_EQ(OutputLog::stripLineEnds("done\r\n\n"), "done");
    EXPECT_EQ(OutputLog::stripLineEnds("a\nb\n"), "a\nb");
    EXPECT_EQ(OutputLog::stripLineEnds("\r"), "");
    EXPECT_EQ(OutputLog::stripLineEnds("plain"), "plain");
}

TEST(OutputLogText, LevelsAndColours) {
    EXPECT_EQ(OutputLog::levelOf(0), OutputLog::Message);
    EXPECT_EQ(OutputLog::levelOf(1), OutputLog::Warning);
    EXPECT_EQ(OutputLog::levelOf(2), OutputLog::Error);
    // A number outside 0 to 2 falls back to Message.
    EXPECT_EQ(OutputLog::levelOf(3), OutputLog::Message);
    EXPECT_EQ(OutputLog::levelColor(OutputLog::Message), QColor("#4ed84e"));
    EXPECT_EQ(OutputLog::levelColor(OutputLog::Warning), QColor("#f0d040"));
    EXPECT_EQ(OutputLog::levelColor(OutputLog::Error), QColor("#ff5555"));
}

}  // namespace
