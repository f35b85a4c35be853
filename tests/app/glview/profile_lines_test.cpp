// The viewport's lines in the profile log: "paint" for every frame, "upload" when new geometry goes
// to the GPU. ZORVAN_PROFILE names a temporary file before anything logs.
#include <zorvan.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "view_fixture.h"
#include "viewport/gl_object.h"

using namespace zorvan3DView;

namespace glview {
namespace {

// The process id keeps test runs that execute at the same time from counting each other's lines.
QString profilePath() {
    static const QString path = QDir::temp().filePath(
        QStringLiteral("app_glview_tests_%1.profile").arg(QCoreApplication::applicationPid()));
    return path;
}

// Initialised before main runs, so the variable is set before any test creates a view.
const bool profileEnabled = [] {
    qputenv("ZORVAN_PROFILE", profilePath().toLocal8Bit());
    return true;
}();

int profileCount(const QString& label) {
    QFile file(profilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    int count = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // The space after the label prevents a longer word with the same beginning from counting.
        count += line.startsWith(label + QLatin1Char(' ')) ? 1 : 0;
    }
    return count;
}

TEST_F(ViewTest, FramesAndUploadsAreProfiled) {
    ASSERT_TRUE(profileEnabled);
    const int paints = profileCount(QStringLiteral("paint"));
    view->renderNow();
    view->renderNow();
    EXPECT_EQ(profileCount(QStringLiteral("paint")), paints + 2);

    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    auto drawable = std::make_shared<GLObject>(static_cast<unsigned>(id));
    view->m_drawable = drawable;
    const int uploads = profileCount(QStringLiteral("upload"));
    // Even an empty node list counts as new geometry and gives one upload; the second frame finds
    // nothing new and adds none.
    drawable->setNodes({});
    view->renderNow();
    view->renderNow();
    EXPECT_EQ(profileCount(QStringLiteral("upload")), uploads + 1);
    // The view drops its reference first, so the next line destroys the drawable while its session
    // is still open.
    view.reset();
    drawable.reset();
    zvCloseSession(static_cast<unsigned>(id));
}

}  // namespace
}  // namespace glview
