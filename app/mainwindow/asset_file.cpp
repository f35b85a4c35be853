/*
 * Moves node paths and their saved positions from one root to another, and completes asset file
 * names. mapAssetPositions relies on mapAssetPath to drop foreign keys.
 */
#include "mainwindow/asset_file.h"

#include <QJsonArray>

QString mapAssetPath(const QString& assetRoot, const QString& newRoot, const QString& path) {
    if (path == assetRoot) {
        return newRoot;
    }
    // The slash test keeps out siblings with the same prefix: for the root subnet1, subnet1/box1
    // is mapped but subnet10/box1 gives an empty string.
    if (path.size() > assetRoot.size() && path.startsWith(assetRoot) &&
        path[assetRoot.size()] == QLatin1Char('/')) {
        return newRoot + path.mid(assetRoot.size());
    }
    return {};
}

QJsonObject mapAssetPositions(const QJsonObject& positions, const QString& assetRoot, const QString& newRoot,
                              QPointF rootPosition) {
    QJsonObject mapped;
    for (auto entry = positions.constBegin(); entry != positions.constEnd(); ++entry) {
        const QString path = mapAssetPath(assetRoot, newRoot, entry.key());
        if (!path.isEmpty()) {
            mapped.insert(path, entry.value());
        }
    }
    // Inserted last to replace the root's own saved position.
    mapped.insert(newRoot, QJsonArray{rootPosition.x(), rootPosition.y()});
    return mapped;
}

QString withAssetEnding(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".zva"), Qt::CaseInsensitive)) {
        return fileName;
    }
    return fileName + QLatin1String(".zva");
}
