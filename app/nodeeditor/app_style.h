// The application's fixed node colours and the node type icons, shared by its
// node painter and the node menu.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace nodegraph {

class zorvanStyle {
public:
    static inline const QColor kBodyBorder{92, 92, 92};
    static inline const QColor kBodyTop{216, 216, 216};
    static inline const QColor kBodyBottom{194, 194, 194};
    static inline const QColor kDividerColor{154, 154, 154};
    static inline const QColor kOperatorColor{74, 74, 74};
    static inline const QColor kSelectedColor{255, 210, 30};
    static inline const QColor kLabelColor{207, 207, 207};

    // ":/icons/nodes/<key>.svg" for the part of the type name after its last "/",
    // or a null string when there is no such icon.
    static QString nodeIconPath(QString const& typeName);
    // The icon at 16 to 64 pixels; empty for a type without a usable icon.
    static QIcon nodeIcon(QString const& typeName);
    // Renders the type's icon into rect; false (drawing nothing) without one.
    static bool paintNodeIcon(QPainter* painter, QRectF const& rect, QString const& typeName);
};

}  // namespace nodegraph
