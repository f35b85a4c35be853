// Drag and drop in the parameter interface editor: where a dropped type goes, and drops
// that come from outside the dialog.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <memory>

#include "params/parm_drop_place.h"
#include "spare_dialog_fixture.h"

namespace {

using ParamsPanel::DropSpot;

// The place is a parent and an index among its children. Position -1 goes with every case that has
// no index: a drop on an item, on the viewport, or beside something without a parent item.
TEST(TypeDropPlaceTest, BesideIntoOrAtTheEnd) {
    QTreeWidget view;
    // The view owns root, and each item owns its children, so the items go with the view at the
    // end of the test.
    auto* root = new QTreeWidgetItem(&view, {QStringLiteral("root")});
    auto* first = new QTreeWidgetItem(root, {QStringLiteral("first")});
    auto* folder = new QTreeWidgetItem(root, {QStringLiteral("folder")});
    auto* inner = new QTreeWidgetItem(folder, {QStringLiteral("inner")});
    struct DropCase {
        const char* what;
        QTreeWidgetItem* target;
        DropSpot spot;
        QTreeWidgetItem* parent;
        int position;
    };
    // Above gives the target's own index and below gives one more: folder is child 1 of root, so
    // below it is position 2. Root has no parent item, so both sides of it give a null parent. A
    // drop on first returns first itself, although it has no children; the spot alone decides.
    // OnViewport ignores even a target that is passed along.
    const DropCase cases[] = {
        {"above first", first, DropSpot::AboveItem, root, 0},
        {"below first", first, DropSpot::BelowItem, root, 1},
        {"above inner", inner, DropSpot::AboveItem, folder, 0},
        {"below inner", inner, DropSpot::BelowItem, folder, 1},
        {"below folder", folder, DropSpot::BelowItem, root, 2},
        {"above root", root, DropSpot::AboveItem, nullptr, -1},
        {"below root", root, DropSpot::BelowItem, nullptr, -1},
        {"above nothing", nullptr, DropSpot::AboveItem, nullptr, -1},
        {"below nothing", nullptr, DropSpot::BelowItem, nullptr, -1},
        {"on folder", folder, DropSpot::OnItem, folder, -1},
        {"on first", first, DropSpot::OnItem, first, -1},
        {"on nothing", nullptr, DropSpot::OnItem, nullptr, -1},
        {"viewport with a target", first, DropSpot::OnViewport, nullptr, -1},
        {"viewport", nullptr, DropSpot::OnViewport, nullptr, -1},
    };
    for (const DropCase& c : cases) {
        const ParamsPanel::TypeDropPlace place = ParamsPanel::typeDropPlace(c.target, c.spot);
        // The cases share these two checks, so the text is needed to tell which one failed.
        EXPECT_EQ(place.parent, c.parent) << c.what;
        EXPECT_EQ(place.position, c.position) << c.what;
    }
}

using SpareTreeDropTest = SpareDialogTest;

// A drag from another application has no source widget; the tree and the type list refuse it.
TEST_F(SpareTreeDropTest, DropsFromOutsideAreIgnored) {
    withDialog(plain, [](QDialog* dialog) {
        for (QAbstractItemView* view :
             std::initializer_list<QAbstractItemView*>{tree(dialog), types(dialog)}) {
            QMimeData data;
            // This is the format that Qt's item views use for their own drags, so a refusal cannot
            // be put down to an unknown format.
            data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
            const QPointF middle = QRectF(view->viewport()->rect()).center();
            QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            // Drag events of a scroll area arrive at its viewport, so they are sent there and not
            // to the view. Copy and move are both offered, which leaves the action no part in the
            // refusal.
            QCoreApplication::sendEvent(view->viewport(), &enter);
            EXPECT_FALSE(enter.isAccepted()) << view->objectName().toStdString();
            QDropEvent drop(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &drop);
            EXPECT_FALSE(drop.isAccepted()) << view->objectName().toStdString();
        }
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        // Besides refusing the events, neither view may have gained or lost a row, and Discard
        // stays disabled because no edit was recorded.
        EXPECT_EQ(types(dialog)->count(), 20);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        dialog->reject();
    });
}

}  // namespace
