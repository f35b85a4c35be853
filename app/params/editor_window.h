// The animation editor window: the node's keyed channels on the left, their curves on the
// right, and under both the numbers, function and slope flags of the one selected key.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "params/anim.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;

namespace Anim {

class CurveView;

class EditorWindow : public QWidget {
    Q_OBJECT

public:
    explicit EditorWindow(QWidget* parent);
    // Cuts the children's connections first: their signals while they are deleted must not
    // reach this half-destroyed window.
    ~EditorWindow() override;

    // "%1/%2" of the parameter index and the component.
    static QString channelKey(int parm, int component);

    // Shows the node's channels; a parameter index of 0 or more focuses that component.
    void setTarget(unsigned session, int node, int parm, int component);
    // Re-reads the channels (rebuilding the list only when they changed) and the keys.
    void refresh();

    CurveView* view() const { return view_; }
    QListWidget* channelList() const { return list_; }

private:
    void rebuildChannelList(const QString& focus);
    QList<ChannelEntry> collectChannels() const;
    void loadCurves(bool frame);
    void updateKeyFields();
    QLineEdit* addKeyField(QHBoxLayout* row, const QString& label);
    void bindKeyField(QLineEdit* field, std::function<void(ZV_KeyframeEx&, double)> setter);
    // The components of each parameter among the node's channels, by parameter index.
    QList<int> componentCounts() const;

    QListWidget* list_ = nullptr;
    CurveView* view_ = nullptr;
    QLineEdit* frameField_ = nullptr;
    QLineEdit* valueField_ = nullptr;
    QLineEdit* inSlopeField_ = nullptr;
    QLineEdit* outSlopeField_ = nullptr;
    QLineEdit* inAccelField_ = nullptr;
    QLineEdit* outAccelField_ = nullptr;
    QComboBox* function_ = nullptr;
    QCheckBox* autoSlope_ = nullptr;
    QCheckBox* tied_ = nullptr;
    QList<ChannelEntry> channels_;
    QString focusKey_;
    bool rebuildingList_ = false;
    bool updatingFields_ = false;
};

}  // namespace Anim
