// The application on a graph with spare parameters: the panel's interface button opens the
// editor, which is grabbed to a PNG. Under a virtual display ZV_INTERFACE_SHOT names the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

#include "mainwindow/main_window.h"
#include "popup_driver.h"

namespace {

TEST(SpareDialogSmoke, GearOpensTheEditorOnATestGraph) {
    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.loadGraphFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/app/params/interface_smoke_graph.zvg"));
    ASSERT_TRUE(window.selectNodeByPath(QStringLiteral("/obj/geo1/box1")));
    window.show();
    QApplication::processEvents();
    auto* gear = window.findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"));
    ASSERT_NE(gear, nullptr);

    QImage shot;
    QString path;
    int spareRows = 0;
    auto driver = PopupDriver::forDialog<QDialog>([&](QDialog* dialog) {
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("SpareParmTree"));
        const QList<QTreeWidgetItem*> amount =
            tree->findItems(QStringLiteral("Amount (amount)"), Qt::MatchExactly | Qt::MatchRecursive);
        if (amount.size() == 1) {
            tree->setCurrentItem(amount.front());
        }
        spareRows = tree->topLevelItem(0)->childCount();
        path = dialog->findChild<QLabel*>(QStringLiteral("SpareNodePath"))->text();
        QApplication::processEvents();
        shot = dialog->grab().toImage();
        dialog->reject();
    });
    gear->click();
    ASSERT_TRUE(driver->opened());
    EXPECT_EQ(path, QStringLiteral("/obj/geo1/box1"));
    // The box's nine parameters, then Shaping, Profile and Note.
    EXPECT_EQ(spareRows, 12);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1150, 720));
    const QString file = qEnvironmentVariable("ZV_INTERFACE_SHOT");
    if (!file.isEmpty()) {
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    }
}

}  // namespace
