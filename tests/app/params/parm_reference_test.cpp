/*
 * Checks how a parameter is copied to the clipboard as a reference, read back, and pasted into
 * another parameter or a code editor as an expression. Copying writes both plain text and a
 * private line format, and pasting turns either into ch-style calls with absolute or relative node
 * paths. A ParmTarget ties a parameter to its fields and to callbacks that write to the engine,
 * and the context menus act through it. The later tests cover keyframes, channel removal, choice
 * targets and the style properties, all against a live engine session whose time and frame rate
 * decide what counts as being on a key.
 */
#include "params/parm_reference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include "params/anim.h"
#include "params/parm_menu.h"
#include "params/parm_style.h"
#include "parm_test_session.h"
#include "popup_driver.h"

namespace {

using ParamsPanel::ParmRef;
using ParamsPanel::ParmTarget;

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// One entry per line: node path, parameter name, size, component (-1 for the whole parameter), a
// kind mark, process id, session id and node id.
QStringList clipboardLines() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return QString::fromUtf8(data->data("application/x-zorvan-parm-ref")).split('\n');
}

void setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// What a context menu offered: each action's text and whether it was enabled.
using Offer = QMap<QString, bool>;

// Opens widget's context menu, records its actions and triggers the one named pick (if any).
Offer runMenu(QWidget* widget, const QString& pick = {}) {
    // Keyed by action text, with separators left out. A lookup with value() gives false for a
    // missing action as well as a disabled one, so tests use contains() where the difference
    // matters.
    Offer offer;
    // Set up before the signal is emitted, so it is ready when the menu opens. Returning null
    // leaves the menu without triggering anything.
    PopupDriver driver([&](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                offer.insert(action->text(), action->isEnabled());
                if (action->text() == pick) {
                    chosen = action;
                }
            }
        }
        return chosen;
    });
    // Emits the signal directly instead of simulating a right click, so this reaches the menu only
    // if one was attached to the widget's customContextMenuRequested.
    emit widget->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(driver.opened()) << "no menu for " << widget->metaObject()->className();
    return offer;
}

// Counts the presses that get through to the label, which shows whether an Alt+Click was swallowed
// by the menu code's handling or passed on.
class PressCounter : public QLabel {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        QLabel::mousePressEvent(event);
    }
};

class ParmReferenceTest : public ::testing::Test {
protected:
    // Declared first because the node ids below are initialised from it in declaration order.
    // Members are destroyed in reverse, so host and its fields go before the session.
    ParmTestSession engine;
    int xform1 = engine.sop("xform", "xform1");
    int xform2 = engine.sop("xform", "xform2");
    int box = engine.sop("box", "box1");
    QWidget host;

    QString path(int node) {
        int32_t handle = -1;
        zvGetNodePath(engine.id(), node, -1, &handle);
        return engine.text(handle);
    }

    // A numeric row's target: component fields, expressions written to the engine and shown.
    std::shared_ptr<ParmTarget> numericTarget(int node, const QString& name) {
        const ZV_ParmInfo info = engine.parm(node, name);
        auto target = std::make_shared<ParmTarget>();
        target->session = engine.id();
        target->node = node;
        // Component -1 stands for the whole parameter; the component to act on is passed
        // separately when copying or pasting.
        target->ref = {
            path(node), name, info.size, -1, info.type == ZV_PARMTYPE_COLOR, ParmRef::Kind::Numeric, {}};
        target->isInt = info.type == ZV_PARMTYPE_INT;
        // Int and float values are kept in separate arrays, so the index only makes sense together
        // with isInt.
        target->valueIndex = target->isInt ? info.intValueStart : info.floatValueStart;
        target->parmIndex = info.id;
        for (int i = 0; i < info.size; ++i) {
            // Owned by host, not by the target, so the fields outlive the target.
            target->fields.append(new QLineEdit(&host));
        }
        // The callback is stored in the target itself; capturing the shared pointer would form a
        // cycle and the target would never be freed.
        ParmTarget* raw = target.get();
        const unsigned session = engine.id();
        target->setExpression = [raw, session, node, info](int c, const QString& text) {
            zvSetParmExpression(session, node, text.toUtf8().constData(), info.id, c);
            // Shows the text whether or not the engine accepted it, so tests that care about the
            // engine's state read the expression back.
            raw->fields[c]->setText(text);
        };
        // Removes the expression from the engine only; the field keeps its text.
        target->clearChannel = [session, node, info](int c) {
            zvRemoveParmExpression(session, node, info.id, c);
        };
        target->keysChanged = [this] {
            ++keysChanged;
        };
        return target;
    }

    int keys(int node, const QString& name, int component) {
        // Looks the parameter up by name on each call, then counts the keys of a single component.
        return Anim::keyCount(engine.id(), node, engine.parm(node, name).id, component);
    }

    int keysChanged = 0;
};

TEST_F(ParmReferenceTest, CopiesComponentsAndWholeParameters) {
    auto target = numericTarget(xform1, "t");
    ParamsPanel::copyParameter(*target, 1);
    // Component 1 of t becomes ty. Copying the whole three-component parameter below gives chv and
    // the bare name instead.
    EXPECT_EQ(clipboardText(), "ch(\"/obj/geo1/xform1/ty\")");
    EXPECT_EQ(clipboardLines(), QStringList({"/obj/geo1/xform1", "t", "3", "1", "0",
                                             QString::number(QCoreApplication::applicationPid()),
                                             QString::number(engine.id()), QString::number(xform1)}));
    ParamsPanel::copyParameter(*target, -1);
    EXPECT_EQ(clipboardText(), "chv(\"/obj/geo1/xform1/t\")");
    EXPECT_EQ(clipboardLines()[3], "-1");

    auto scale = numericTarget(xform1, "scale");
    // A single-value parameter has no component suffix, so asking for component 0 is stored as -1
    // and the text names plain scale.
    ParamsPanel::copyParameter(*scale, 0);
    EXPECT_EQ(clipboardText(), "ch(\"/obj/geo1/xform1/scale\")");
    EXPECT_EQ(clipboardLines()[3], "-1");
    ParamsPanel::copyParameter(
        *ParamsPanel::copyOnlyTarget(engine.id(), box, "/obj/geo1/box1", "label", 1, ParmRef::Kind::String),
        0);
    EXPECT_EQ(clipboardText(), "chs(\"/obj/geo1/box1/label\")");
    // The kind mark is s for a string parameter, where the numeric one above had 0.
    EXPECT_EQ(clipboardLines()[4], "s");
}

TEST_F(ParmReferenceTest, ReferenceTexts) {
    struct Case {
        ParmRef ref;
        QString path;
        QString text;
    };
    // The node path comes from the second argument, so the one in the reference is left empty.
    // Whole parameters pick their function by size: 2 gives chu, 4 and 5 give chp. Component 3 of
    // q becomes qw, but component 4 of big has no letter and falls back to the bare name. An empty
    // path leaves just the parameter name.
    const Case cases[] = {
        {{"", "lift", 1, -1, false, ParmRef::Kind::Ramp, {}}, "/obj/a", "chramp(\"/obj/a/lift\", 0)"},
        {{"", "s", 1, -1, false, ParmRef::Kind::String, {}}, "", "chs(\"s\")"},
        {{"", "uv", 2, -1, false, ParmRef::Kind::Numeric, {}}, "p", "chu(\"p/uv\")"},
        {{"", "q", 4, -1, false, ParmRef::Kind::Numeric, {}}, "p", "chp(\"p/q\")"},
        {{"", "big", 5, -1, false, ParmRef::Kind::Numeric, {}}, "p", "chp(\"p/big\")"},
        {{"", "q", 4, 3, false, ParmRef::Kind::Numeric, {}}, "p", "ch(\"p/qw\")"},
        {{"", "big", 5, 4, false, ParmRef::Kind::Numeric, {}}, "p", "ch(\"p/big\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParamsPanel::referenceText(c.ref, c.path), c.text);
    }
    // One step up leads from xform2 to geo1, then down to xform1.
    EXPECT_EQ(ParamsPanel::relativeNodePath("/obj/geo1/xform2", "/obj/geo1/xform1"), "../xform1");
    EXPECT_EQ(ParamsPanel::relativeNodePath("/obj/geo1/a", "/obj/geo1/a"), "");
    // Three steps up, from a through sub and geo1 to obj, the deepest common parent, then down to
    // geo2/b.
    EXPECT_EQ(ParamsPanel::relativeNodePath("/obj/geo1/sub/a", "/obj/geo2/b"), "../../../geo2/b");
    // Names are compared with case, so Geo1 and geo1 are different parents and the path climbs to
    // obj.
    EXPECT_EQ(ParamsPanel::relativeNodePath("/obj/Geo1/a", "/obj/geo1/a"), "../../geo1/a");
}

TEST_F(ParmReferenceTest, PastesReferencesIntoComponents) {
    ParamsPanel::copyParameter(*numericTarget(xform1, "t"), -1);
    auto t2 = numericTarget(xform2, "t");
    const auto ref = ParamsPanel::pastableParmRef(engine.id());
    // Target component -1 pastes into the whole parameter, pairing components by position; true
    // asks for relative paths.
    ParamsPanel::pasteReference(ref, *t2, -1, true);
    EXPECT_EQ(engine.expression(xform2, "t", 0), "ch(\"../xform1/tx\")");
    EXPECT_EQ(engine.expression(xform2, "t", 1), "ch(\"../xform1/ty\")");
    EXPECT_EQ(engine.expression(xform2, "t", 2), "ch(\"../xform1/tz\")");

    // A target with two components takes the first two of the three in s; sz is dropped.
    ASSERT_GE(engine.addSpare(xform2, ZV_PARMTYPE_FLOAT, "pair", 2), 0);
    auto pair = numericTarget(xform2, "pair");
    ParamsPanel::copyParameter(*numericTarget(xform1, "s"), -1);
    // With false the path stays absolute.
    ParamsPanel::pasteReference(ParamsPanel::pastableParmRef(engine.id()), *pair, -1, false);
    EXPECT_EQ(engine.expression(xform2, "pair", 0), "ch(\"/obj/geo1/xform1/sx\")");
    EXPECT_EQ(engine.expression(xform2, "pair", 1), "ch(\"/obj/geo1/xform1/sy\")");
    // A two-component reference fills only the first two of three components.
    ParamsPanel::copyParameter(*pair, -1);
    auto boxT = numericTarget(box, "t");
    ParamsPanel::pasteReference(ParamsPanel::pastableParmRef(engine.id()), *boxT, -1, true);
    EXPECT_EQ(engine.expression(box, "t", 0), "ch(\"../xform2/pairx\")");
    EXPECT_EQ(engine.expression(box, "t", 1), "ch(\"../xform2/pairy\")");
    EXPECT_EQ(engine.expression(box, "t", 2), "");

    // A single-value source has nothing to pair by position, so all three components of the target
    // get the same reference.
    ParamsPanel::copyParameter(*numericTarget(xform1, "scale"), -1);
    auto r2 = numericTarget(xform2, "r");
    ParamsPanel::pasteReference(ParamsPanel::pastableParmRef(engine.id()), *r2, -1, true);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(engine.expression(xform2, "r", c), "ch(\"../xform1/scale\")") << c;
    }
    auto own = numericTarget(xform1, "r");
    ParamsPanel::pasteReference(ParamsPanel::pastableParmRef(engine.id()), *own, 1, true);
    // Source and target are on the same node, so the relative path is empty and only the name is
    // left. Component 1 alone was asked for, so component 0 stays untouched.
    EXPECT_EQ(engine.expression(xform1, "r", 1), "ch(\"scale\")");
    EXPECT_EQ(engine.expression(xform1, "r", 0), "");
}

TEST_F(ParmReferenceTest, PasteIntoAnExpressionInsertsAtTheCursor) {
    auto s2 = numericTarget(xform2, "s");
    // Gives component 0 a real expression, which makes the paste insert into it. Cursor position 2
    // lies between the plus sign and the 2.
    s2->setExpression(0, "1+2");
    s2->fields[0]->setCursorPosition(2);
    // Only a plain value, with no expression behind it, so pasting replaces it as a whole.
    s2->fields[1]->setText("5");
    ParamsPanel::copyParameter(*numericTarget(xform1, "scale"), -1);
    const auto ref = ParamsPanel::pastableParmRef(engine.id());
    ParamsPanel::pasteReference(ref, *s2, 0, true);
    EXPECT_EQ(s2->fields[0]->text(), "1+ch(\"../xform1/scale\")2");
    // The cursor ends up just behind the inserted text, ready for more typing.
    EXPECT_EQ(s2->fields[0]->cursorPosition(), 2 + QString("ch(\"../xform1/scale\")").size());
    ParamsPanel::pasteReference(ref, *s2, 1, true);
    EXPECT_EQ(s2->fields[1]->text(), "ch(\"../xform1/scale\")");
}

TEST_F(ParmReferenceTest, PlainTextOffersAbsoluteParameterPaths) {
    struct Case {
        QString text;
        bool offered;
        QString node;
        QString name;
        int size;
        ParmRef::Kind kind;
    };
    // The function name alone sets size and kind: chv means 3, chu 2, chp 4, chs a string, chramp
    // a ramp, and a bare path one number. Blanks around the text or the parentheses and a second
    // argument are ignored. Refused are relative paths, /sizex, which names no node, a path ending
    // in a slash, which names no parameter, and a path with a blank inside.
    const Case cases[] = {
        {"/obj/geo1/box1/sizex", true, "/obj/geo1/box1", "sizex", 1, ParmRef::Kind::Numeric},
        {"  chv(\"/obj/geo1/box1/t\")  ", true, "/obj/geo1/box1", "t", 3, ParmRef::Kind::Numeric},
        {"chu ( \"/a/uv\" , 2)", true, "/a", "uv", 2, ParmRef::Kind::Numeric},
        {"chp(\"/a/q\")", true, "/a", "q", 4, ParmRef::Kind::Numeric},
        {"chs(\"/a/name\")", true, "/a", "name", 1, ParmRef::Kind::String},
        {"chramp(\"/a/lift\", 0)", true, "/a", "lift", 1, ParmRef::Kind::Ramp},
        {"box1/sizex", false, {}, {}, 0, {}},
        {"/sizex", false, {}, {}, 0, {}},
        {"/obj/geo1/", false, {}, {}, 0, {}},
        {"/obj/geo 1/sizex", false, {}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        // Replaces the whole clipboard, including any private format left by an earlier copy, so
        // only the plain text can be read.
        setClipboardText(c.text);
        const auto ref = ParamsPanel::pastableParmRef(engine.id());
        ASSERT_EQ(ref.has_value(), c.offered) << c.text.toStdString();
        // The assertion also passes when both sides are false, so refused texts get here without a
        // reference.
        if (ref) {
            EXPECT_EQ(ref->nodePath, c.node);
            EXPECT_EQ(ref->parmName, c.name);
            EXPECT_EQ(ref->size, c.size);
            EXPECT_EQ(ref->component, -1);
            EXPECT_EQ(ref->kind, c.kind);
        }
    }
}

TEST_F(ParmReferenceTest, ClipboardFormatLines) {
    struct Case {
        QString data;
        bool read;
        int size;
        int component;
        bool thisProcess;
    };
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // Five lines are enough and eight carry the origin, while four or seven are refused. A size
    // that isn't a number or doesn't fit an int becomes 1, and such a component becomes 0. The
    // origin counts as this process only if the process id matches.
    const Case cases[] = {
        {"/a\nt\n3\n1\n0", true, 3, 1, false},
        {"/a\nt\nx\ny\n1", true, 1, 0, false},
        {"/a\nt\n99999999999\n99999999999\n1", true, 1, 0, false},
        {"/a\nt\n3\n-1\n0\n" + pid + "\n" + QString::number(engine.id()) + "\n7", true, 3, -1, true},
        {"/a\nt\n3\n-1\n0\n1\n2\n7", true, 3, -1, false},
        {"/a\nt\n3\n-1", false, 0, 0, false},
        {"/a\nt\n3\n-1\n0\n\n", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The clipboard takes ownership in setMimeData, so the object isn't deleted here.
        auto* data = new QMimeData;
        data->setData("application/x-zorvan-parm-ref", c.data.toUtf8());
        QGuiApplication::clipboard()->setMimeData(data);
        const auto ref = ParamsPanel::clipboardParmRef();
        ASSERT_EQ(ref.has_value(), c.read) << c.data.toStdString();
        if (ref) {
            EXPECT_EQ(ref->size, c.size);
            EXPECT_EQ(ref->component, c.component);
            EXPECT_EQ(ref->origin.thisProcess, c.thisProcess);
        }
    }
}

TEST_F(ParmReferenceTest, CopiedReferenceFollowsRenames) {
    ParamsPanel::copyParameter(*numericTarget(xform1, "t"), 0);
    zvRenameNode(engine.id(), xform1, "mover");
    // The stored node id is used to find the node's current path. For another session that id
    // means nothing, so the path as copied is returned.
    EXPECT_EQ(ParamsPanel::pastableParmRef(engine.id())->nodePath, "/obj/geo1/mover");
    EXPECT_EQ(ParamsPanel::pastableParmRef(engine.id() + 1)->nodePath, "/obj/geo1/xform1");

    const int ramp =
        engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "myramp", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT);
    ASSERT_GE(ramp, 0);
    // The name of a field inside the ramp: the list name myramp, entry number 2, then pos.
    ParamsPanel::copyParameter(*ParamsPanel::copyOnlyTarget(engine.id(), box, "/obj/geo1/box1", "myramp2pos",
                                                            1, ParmRef::Kind::Numeric),
                               -1);
    // This list is for a different node, so the copied reference stays as it is.
    ParamsPanel::spareParmsRenamed(engine.id(), xform2, {{"myramp", "lift"}});
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, "myramp2pos");
    // Neither old name fits: after myramp2 comes pos rather than an entry number, and ramp isn't
    // where the name begins.
    ParamsPanel::spareParmsRenamed(engine.id(), box, {{"myramp2", "other"}, {"ramp", "x"}});
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, "myramp2pos");
    ASSERT_EQ(zvRenameSpareParm(engine.id(), box, ramp, "lift"), 0);
    // Both engine renames come before the notification, which then updates the parameter name and
    // the node path together.
    zvRenameNode(engine.id(), box, "cube");
    ParamsPanel::spareParmsRenamed(engine.id(), box, {{"myramp", "lift"}});
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, "lift2pos");
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->nodePath, "/obj/geo1/cube");
    // The plain text is rewritten too, so pasting into another program gives the new names as
    // well.
    EXPECT_EQ(clipboardText(), "ch(\"/obj/geo1/cube/lift2pos\")");
}

TEST_F(ParmReferenceTest, MenusOfferOnlyMatchingReferences) {
    const int rampIndex =
        engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT);
    auto ramp = ParamsPanel::rampTarget(engine.id(), box, "/obj/geo1/box1", engine.parm(box, "lift"), {});
    ASSERT_GE(rampIndex, 0);
    auto numeric = numericTarget(xform2, "t");
    QLabel rampLabel(&host);
    QLabel numericLabel(&host);
    QPlainTextEdit code(&host);
    ParamsPanel::attachParmMenu(&rampLabel, -1, ramp);
    ParamsPanel::attachParmMenu(&numericLabel, -1, numeric);
    ParamsPanel::attachCodeMenu(&code, ParamsPanel::copyOnlyTarget(engine.id(), box, "/obj/geo1/box1",
                                                                   "snippet", 1, ParmRef::Kind::String));
    const QString paste = "Paste Copied References";
    struct Case {
        QString clipboard;
        bool ramp;
        bool numeric;
        bool code;
    };
    // A ramp accepts only ramp references and a numeric row only numeric ones, while the code
    // editor accepts each kind. A relative path isn't a reference, so it is offered nowhere.
    for (const Case& c : {Case{"chramp(\"/obj/geo1/box1/lift\", 0)", true, false, true},
                          Case{"/obj/geo1/xform1/tx", false, true, true},
                          Case{"chs(\"/obj/geo1/box1/label\")", false, false, true},
                          Case{"box1/sizex", false, false, false}}) {
        setClipboardText(c.clipboard);
        EXPECT_EQ(runMenu(&rampLabel).value(paste), c.ramp) << c.clipboard.toStdString();
        EXPECT_EQ(runMenu(&numericLabel).value(paste), c.numeric) << c.clipboard.toStdString();
        EXPECT_EQ(runMenu(&code).value("Paste Copied Reference"), c.code) << c.clipboard.toStdString();
    }
    const Offer numericOffer = runMenu(&numericLabel);
    EXPECT_TRUE(numericOffer.contains("Set Keyframe\tAlt+Click"));
    // No key or expression has been set on t yet, so there is nothing to delete.
    EXPECT_FALSE(numericOffer.value("Delete Keyframe"));
    EXPECT_FALSE(numericOffer.value("Delete Channels"));
    const Offer rampOffer = runMenu(&rampLabel);
    EXPECT_FALSE(rampOffer.contains("Set Keyframe\tAlt+Click"));
    EXPECT_TRUE(rampOffer.contains("Delete Channels"));

    setClipboardText("chramp(\"/obj/geo1/box1/other\", 0)");
    runMenu(&rampLabel, "Paste Copied Relative References");
    // The ramp's channel is written as a plain ch on component 0. Source and target share the node
    // box, so only the name is left of the path.
    EXPECT_EQ(engine.expression(box, "lift", 0), "ch(\"other\")");
    EXPECT_TRUE(runMenu(&rampLabel).value("Delete Channels"));
    runMenu(&rampLabel, "Delete Channels");
    EXPECT_EQ(engine.expression(box, "lift", 0), "");

    QLineEdit copyOnly(&host);
    ParamsPanel::attachParmMenu(
        &copyOnly, -1,
        ParamsPanel::copyOnlyTarget(engine.id(), box, "/obj/geo1/box1", "count", 1, ParmRef::Kind::Numeric));
    const Offer copyOffer = runMenu(&copyOnly);
    EXPECT_TRUE(copyOffer.value("Copy Parameter"));
    // A copy-only target has no way to write an expression, so paste is left out rather than
    // disabled.
    EXPECT_FALSE(copyOffer.contains(paste));
    EXPECT_TRUE(copyOffer.size() > 1);  // the line edit's own actions follow
}

TEST_F(ParmReferenceTest, CodeMenuInsertsAtTheCursor) {
    QPlainTextEdit code(&host);
    code.setPlainText("@P.y = ;");
    QTextCursor cursor = code.textCursor();
    // Position 7 is just before the semicolon. textCursor() returns a copy, so the moved cursor
    // has to be set back on the editor.
    cursor.setPosition(7);
    code.setTextCursor(cursor);
    ParamsPanel::attachCodeMenu(&code, ParamsPanel::copyOnlyTarget(engine.id(), box, "/obj/geo1/box1",
                                                                   "snippet", 1, ParmRef::Kind::String));
    ParamsPanel::copyParameter(*numericTarget(xform1, "t"), 1);
    runMenu(&code, "Paste Copied Relative Reference");
    EXPECT_EQ(code.toPlainText(), "@P.y = ch(\"../xform1/ty\");");
}

TEST_F(ParmReferenceTest, KeyframeActions) {
    engine.setFps(24);
    engine.setTime(1.0);
    auto t = numericTarget(xform1, "t");
    QLabel label(&host);
    // The label stands for all components (-1), while each field below stands for its own.
    ParamsPanel::attachParmMenu(&label, -1, t);
    for (int c = 0; c < 3; ++c) {
        ParamsPanel::attachParmMenu(t->fields[c], c, t);
    }
    // One click on the label sets a key on all three components at time 1.
    QTest::mouseClick(&label, Qt::LeftButton, Qt::AltModifier);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(keys(xform1, "t", c), 1) << c;
    }
    engine.setTime(2.0);
    QTest::mouseClick(t->fields[1], Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(keys(xform1, "t", 0), 1);
    EXPECT_EQ(keys(xform1, "t", 1), 2);
    // Two clicks, two calls: the hook runs once per action, even though the first one set three
    // keys.
    EXPECT_EQ(keysChanged, 2);
    // Without Alt the click is an ordinary one and sets no key.
    QTest::mouseClick(t->fields[1], Qt::LeftButton);
    EXPECT_EQ(keys(xform1, "t", 1), 2);

    engine.setTime(1.5);
    // Time 1.5 lies between the keys at 1 and 2: there is no key to delete here, but there are
    // channels.
    EXPECT_FALSE(runMenu(&label).value("Delete Keyframe"));
    EXPECT_TRUE(runMenu(&label).value("Delete Channels"));
    // 0.4 of a frame past the key at 2, about 0.017 seconds at 24 frames per second, still counts
    // as being on it.
    engine.setTime(2.0 + 0.4 / 24);
    EXPECT_TRUE(runMenu(t->fields[1]).value("Delete Keyframe"));
    EXPECT_FALSE(runMenu(t->fields[0]).value("Delete Keyframe"));
    // Acts on the components that have a key at this time. Only component 1 does, so the keys at
    // time 1 remain.
    runMenu(&label, "Delete Keyframe");
    EXPECT_EQ(keys(xform1, "t", 1), 1);
    EXPECT_EQ(keys(xform1, "t", 0), 1);
    runMenu(t->fields[2], "Set Keyframe\tAlt+Click");
    EXPECT_EQ(keys(xform1, "t", 2), 2);
    runMenu(&label, "Delete Channels");
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(keys(xform1, "t", c), 0) << c;
    }
    EXPECT_FALSE(runMenu(&label).value("Delete Channels"));

    const int rampIndex =
        engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT);
    ASSERT_GE(rampIndex, 0);
    PressCounter rampLabel;
    ParamsPanel::attachParmMenu(
        &rampLabel, -1,
        ParamsPanel::rampTarget(engine.id(), box, "/obj/geo1/box1", engine.parm(box, "lift"), {}));
    QTest::mouseClick(&rampLabel, Qt::LeftButton, Qt::AltModifier);
    // A ramp can't be keyed, so the click goes through to the label and no key is made on the
    // node.
    EXPECT_EQ(rampLabel.presses, 1);
    EXPECT_EQ(Anim::nodeKeyTimes(engine.id(), box).size(), 0);
}

TEST_F(ParmReferenceTest, DeleteChannelsWithoutClearingShowsTheValue) {
    auto s = numericTarget(xform1, "s");
    // Without this callback the action can't remove the expression; it only puts the evaluated
    // value into the field.
    s->clearChannel = nullptr;
    zvSetParmExpression(engine.id(), xform1, "2.5", engine.parm(xform1, "s").id, 1);
    s->fields[1]->setText("stale");
    s->fields[0]->setText("typed");
    ParamsPanel::attachParmMenu(s->fields[1], 1, s);
    runMenu(s->fields[1], "Delete Channels");
    EXPECT_EQ(s->fields[1]->text(), "2.5");
    // The expression is still in the engine, which confirms that only the display changed.
    EXPECT_EQ(engine.expression(xform1, "s", 1), "2.5");
    ParamsPanel::attachParmMenu(s->fields[0], -1, s);
    runMenu(s->fields[0], "Delete Channels");
    EXPECT_EQ(s->fields[0]->text(), "typed");  // component 0 has no channel
}

TEST_F(ParmReferenceTest, ChoiceTargetsRestoreTheirValue) {
    const ZV_ParmInfo info = engine.parm(box, "type");
    ASSERT_GE(info.id, 0);
    int hooks = 0;
    auto target = ParamsPanel::choiceTarget(engine.id(), box, "/obj/geo1/box1", info, "type",
                                            [&](int node) { hooks += node == box ? 1 : 100; });
    target->setExpression(0, "1");
    EXPECT_EQ(hooks, 1);
    // An incomplete expression is refused: the hook isn't called and the value stays at 1.
    target->setExpression(0, "1+");
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(engine.intValue(box, info.intValueStart), 1);
    target->clearChannel(0);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(engine.expression(box, "type", 0), "");
    // Removing the expression keeps the value it last gave, so the choice doesn't jump back to its
    // default.
    EXPECT_EQ(engine.intValue(box, info.intValueStart), 1);
}

TEST_F(ParmReferenceTest, StylePropertiesFollowKeysAndExpressions) {
    engine.setFps(24);
    const int size = engine.parm(box, "size").id;
    QLineEdit field(&host);
    ParamsPanel::applyKeyframeStyle(&field, engine.id(), box, size, 0);
    EXPECT_EQ(field.property("keyframe").toString(), "");
    zvAddKeyframe(engine.id(), box, size, 0, 1.0);
    // On a key means within half a frame, which at 24 frames per second is 1/48 or about 0.0208
    // seconds. So 1.02 is still on the key at 1.0, while 1.021 is already between keys.
    engine.setTime(1.02);
    ParamsPanel::applyKeyframeStyle(&field, engine.id(), box, size, 0);
    EXPECT_EQ(field.property("keyframe").toString(), "on");
    engine.setTime(1.021);
    ParamsPanel::applyKeyframeStyle(&field, engine.id(), box, size, 0);
    EXPECT_EQ(field.property("keyframe").toString(), "between");
    ParamsPanel::applyExpressionStyle(&field, true);
    EXPECT_TRUE(field.property("expression").toBool());
    ParamsPanel::applyExpressionStyle(&field, false);
    EXPECT_FALSE(field.property("expression").toBool());
}

}  // namespace
