/*
 * Finds, parses and draws the SVG icons of node types. nodeIcon and paintNodeIcon both go through
 * nodeIconRenderer, which keeps one parsed renderer per icon key for the whole run, while
 * nodeIconPath looks the file up afresh on each call. A null renderer means no usable icon, and
 * each caller turns it into its own empty result.
 */
#include "nodeeditor/app_style.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initNodeIconResources() {
    // Qt needs this explicit call when the resource is linked in from a static library.
    Q_INIT_RESOURCE(icons);
}

namespace nodegraph {

namespace {

QString iconKey(QString const& typeName) {
    // "a/b/box" gives "box", and a name without "/" is used whole. Types that share the last part
    // share an icon and a cache entry.
    return typeName.section(QLatin1Char('/'), -1);
}

// One file check and one parse per key and run; misses are kept as empty entries.
std::shared_ptr<QSvgRenderer> nodeIconRenderer(QString const& typeName) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache = [] {
        initNodeIconResources();
        return QHash<QString, std::shared_ptr<QSvgRenderer>>();
    }();
    QString const key = iconKey(typeName);
    auto const found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    // Stays null both for a missing file and for one that does not parse, so neither is tried
    // again.
    std::shared_ptr<QSvgRenderer> renderer;
    QString const path = zorvanStyle::nodeIconPath(typeName);
    if (!path.isNull()) {
        renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid()) {
            renderer.reset();
        }
    }
    cache.insert(key, renderer);
    return renderer;
}

}  // namespace

QString zorvanStyle::nodeIconPath(QString const& typeName) {
    initNodeIconResources();
    QString const path = QStringLiteral(":/icons/nodes/%1.svg").arg(iconKey(typeName));
    return QFile::exists(path) ? path : QString();
}

QIcon zorvanStyle::nodeIcon(QString const& typeName) {
    std::shared_ptr<QSvgRenderer> const renderer = nodeIconRenderer(typeName);
    if (!renderer) {
        return QIcon();
    }
    QIcon icon;
    for (int const edge : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(edge, edge);
        // A new pixmap has undefined contents, so it must be cleared before the icon is rendered
        // with transparency.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(0, 0, edge, edge));
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

bool zorvanStyle::paintNodeIcon(QPainter* painter, QRectF const& rect, QString const& typeName) {
    std::shared_ptr<QSvgRenderer> const renderer = nodeIconRenderer(typeName);
    if (!renderer) {
        return false;
    }
    renderer->render(painter, rect);
    return true;
}

}  // namespace nodegraph
