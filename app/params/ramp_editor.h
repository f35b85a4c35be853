// The editor in a ramp parameter's row: the ramp canvas and the fields of the
// selected key (position, value or colour, interpolation). Every edit goes to
// the engine at once and is announced through the change hook. Selection and a
// drag just begun survive the panel's rebuild through per-ramp maps.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "params/parm_target.h"
#include "params/ramp_key.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace ParamsPanel {

class NumericLineEdit;

class RampCanvas;

class RampEditor : public QWidget {
    Q_OBJECT

public:
    // A member of a key addressed generically: one of RampKey's four Parm members.
    using Member = RampKey::Parm RampKey::*;

    RampEditor(unsigned session, int node, const ZV_ParmInfo& ramp, std::vector<RampKey> keys,
               const QList<QString>& interpLabels, QString nodePath, QString stateKey,
               std::function<void(int)> changed, QWidget* parent = nullptr);
    ~RampEditor() override;

    const std::vector<RampKey>& keys() const { return keys_; }
    int selected() const { return selected_; }
    bool isColor() const { return isColor_; }

    void select(int index);
    // Adds a key at pos with the ramp's value there; drag asks the next editor to keep dragging it.
    void addKey(double pos, bool drag);
    void removeKey(int index);
    // Moves a key during a drag (value is ignored for colour ramps).
    void moveKey(int index, double pos, double value);
    // Re-reads every key's members from the engine.
    void reloadKeys();
    void updateFields();
    void pickColor();

    bool keyHasExpression(Member member, int component) const;
    QString keyExpression(Member member, int component) const;
    void setKeyExpression(Member member, int component, const QString& text);
    void deleteKeyChannel(Member member, int component);
    std::shared_ptr<ParmTarget> makeTarget(Member member, int components, bool menu);

private:
    bool selectionValid() const { return selected_ >= 0 && selected_ < static_cast<int>(keys_.size()); }
    void showMember(QLineEdit* field, Member member, int component, double number);
    void commitNumber(QLineEdit* field, Member member);
    void commitColor(int component);
    void changeInterp(int index);
    void writeColor(const RampKey& key);
    void announce();

    unsigned session_;
    int node_;
    int rampId_;
    int instanceOffset_;
    bool isColor_;
    std::vector<RampKey> keys_;
    int selected_ = 0;
    QString nodePath_;
    QString stateKey_;
    std::function<void(int)> changed_;
    RampCanvas* canvas_ = nullptr;
    NumericLineEdit* posEdit_ = nullptr;
    NumericLineEdit* valueEdit_ = nullptr;
    QComboBox* interpCombo_ = nullptr;
    QToolButton* colorButton_ = nullptr;
    NumericLineEdit* colorEdits_[3] = {nullptr, nullptr, nullptr};
    std::shared_ptr<ParmTarget> posTarget_;
    std::shared_ptr<ParmTarget> valueTarget_;
    std::shared_ptr<ParmTarget> colorTarget_;
    std::shared_ptr<ParmTarget> interpTarget_;
};

}  // namespace ParamsPanel
