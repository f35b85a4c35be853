// The parameter that a row's context menu and Alt+click act on, and a copied
// reference to a parameter.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QLineEdit;

namespace ParamsPanel {

struct ParmRef {
    enum class Kind { Numeric = 0, String = 1, Ramp = 2 };
    // Where a reference was copied; known for copies made by this process.
    struct Origin {
        bool thisProcess = false;
        unsigned session = 0;
        int node = -1;
    };

    QString nodePath;
    QString parmName;
    int size = 1;
    int component = -1;  // -1: the whole parameter
    bool isColor = false;
    Kind kind = Kind::Numeric;
    Origin origin;
};

struct ParmTarget {
    unsigned session = 0;
    int node = -1;
    ParmRef ref;
    bool isInt = false;
    int valueIndex = 0;  // component 0 in the node's flat int or float values
    bool acceptsReferences = true;
    QList<QLineEdit*> fields;
    std::function<void(int component, const QString& text)> setExpression;
    std::function<void(int component)> clearChannel;  // -1: the whole ramp
    int parmIndex = -1;                               // -1: no keyframe actions
    std::function<void()> keysChanged;
    std::function<bool()> hasChannels;

    // The number of fields when there are any, else the parameter's size.
    int componentCount() const;
    // All components for a negative component, else that one alone.
    QList<int> relevantComponents(int component) const;
};

}  // namespace ParamsPanel
