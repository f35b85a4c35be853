// The application's asset files (.zva): the engine's asset document of one
// subnetwork with the editor's "positions" of its nodes, keyed by paths relative
// to the subnetwork's parent network (subnet1, subnet1/box1).
#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>

// newRoot followed by the rest of path when path is assetRoot or lies below it
// (assetRoot followed by "/"); empty otherwise.
QString mapAssetPath(const QString& assetRoot, const QString& newRoot, const QString& path);

// The saved positions moved under newRoot (keys outside assetRoot dropped), with
// the new root itself placed at rootPosition.
QJsonObject mapAssetPositions(const QJsonObject& positions, const QString& assetRoot, const QString& newRoot,
                              QPointF rootPosition);

// The name with ".zva" appended unless it already ends in it (any letter case).
QString withAssetEnding(const QString& fileName);
