/*
 * Edits the keys of one ramp parameter: it holds a working copy of them, writes each change to the
 * engine and then calls the change hook. The canvas and the entry fields both read this copy, and
 * the fields and menu targets follow the selected key. Changing a key updates copy and engine
 * together, whereas adding or removing one changes the engine alone and leaves the copy as it was.
 * The selection and an unfinished drag therefore live in static maps, stored before the hook is
 * called, from which the next editor with the same state key takes them in its constructor.
 */
#include "params/ramp_editor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/capi.h"
#include "params/elided_label.h"
#include "params/numeric_line_edit.h"
#include "params/panel_layout.h"
#include "params/parm_menu.h"
#include "params/parm_style.h"
#include "params/ramp_canvas.h"
#include "params/ramp_lookup.h"

namespace ParamsPanel {

namespace {

// Keyed by node path and ramp name; they carry the selection and a pending drag to the next editor.
QHash<QString, int>& selectedKeyByRamp() {
    // Lives until the program ends, and entries are not removed when an editor goes, so a rebuilt
    // editor finds its selection.
    static QHash<QString, int> map;
    return map;
}

QHash<QString, int>& pendingDragByRamp() {
    // An entry serves once: the next editor constructed for the ramp takes it out.
    static QHash<QString, int> map;
    return map;
}

NumericLineEdit* makeKeyField(QWidget* parent) {
    auto* field = new NumericLineEdit(QString(), parent, 0.01);
    field->setFixedHeight(15);
    makeStretchable(field);
    return field;
}

ElidedLabel* makeKeyLabel(const char* text, QWidget* parent) {
    return new ElidedLabel(QWidget::tr(text), parent);
}

// A negative index means the key has no such value, and nothing is written. The engine gets single
// precision while the working copy stays double.
void writeFloat(unsigned session, int node, int index, double value) {
    if (index >= 0) {
        const float single = static_cast<float>(value);
        zvSetParmFloatValues(session, node, &single, index, 1);
    }
}

QColor clampedColor(const double* rgb) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(rgb[0], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[1], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[2], 0.0, 1.0)));
}

}  // namespace

RampEditor::RampEditor(unsigned session, int node, const ZV_ParmInfo& ramp, std::vector<RampKey> keys,
                       const QList<QString>& interpLabels, QString nodePath, QString stateKey,
                       std::function<void(int)> changed, QWidget* parent)
    : QWidget(parent),
      session_(session),
      node_(node),
      rampId_(ramp.id),
      instanceOffset_(ramp.firstInstanceNumber),
      isColor_(ramp.rampKind == 1),
      keys_(std::move(keys)),
      nodePath_(std::move(nodePath)),
      stateKey_(std::move(stateKey)),
      changed_(std::move(changed)) {
    const int n = static_cast<int>(keys_.size());
    // The remembered index can be out of date: a stored 4 with three keys left becomes 2. With no
    // keys it is 0, so users of selected_ still have to check that it is valid.
    selected_ = std::clamp(selectedKeyByRamp().value(stateKey_, 0), 0, std::max(n - 1, 0));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    canvas_ = new RampCanvas(this);
    layout->addWidget(canvas_);
    const auto pending = pendingDragByRamp().constFind(stateKey_);
    if (pending != pendingDragByRamp().constEnd()) {
        // Copied out first, because removing the entry invalidates the iterator.
        const int h = pending.value();
        pendingDragByRamp().remove(stateKey_);
        // The entry is dropped even if it does not fit. After a key was added to three, the index
        // is 3, which is accepted when this editor has four keys and ignored when it still has
        // three.
        if (h >= 0 && h < n) {
            double lo = 0.0;
            double hi = 1.0;
            for (const RampKey& key : keys_) {
                lo = std::min(lo, key.value);
                hi = std::max(hi, key.value);
            }
            // This is the range valueRange would compute from the same keys, so the scale does not
            // jump when the drag resumes.
            canvas_->continueDrag(h, {lo, hi});
        }
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    ElidedLabel* posLabel = makeKeyLabel("Pos", this);
    posEdit_ = makeKeyField(this);
    row->addWidget(posLabel, 0);
    row->addWidget(posEdit_, 1);
    ElidedLabel* valueLabel = nullptr;
    if (!isColor_) {
        valueLabel = makeKeyLabel("Value", this);
        valueEdit_ = makeKeyField(this);
        row->addWidget(valueLabel, 0);
        row->addWidget(valueEdit_, 1);
    }
    interpCombo_ = new QComboBox(this);
    interpCombo_->addItems(interpLabels);
    interpCombo_->setFixedHeight(17);
    interpCombo_->setMinimumWidth(40);
    interpCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(interpCombo_, 0);
    layout->addLayout(row);

    if (isColor_) {
        auto* colorRow = new QHBoxLayout;
        colorRow->setContentsMargins(0, 0, 0, 0);
        colorRow->setSpacing(3);
        ElidedLabel* colorLabel = makeKeyLabel("Color", this);
        colorButton_ = new QToolButton(this);
        colorButton_->setFixedSize(30, 15);
        colorButton_->setToolTip(tr("Choose the key color"));
        colorRow->addWidget(colorLabel, 0);
        colorRow->addWidget(colorButton_, 0);
        for (int k = 0; k < 3; ++k) {
            colorEdits_[k] = makeKeyField(this);
            colorRow->addWidget(colorEdits_[k], 1);
            connect(colorEdits_[k], &QLineEdit::editingFinished, this, [this, k] { commitColor(k); });
        }
        layout->addLayout(colorRow);
        connect(colorButton_, &QToolButton::clicked, this, [this] { pickColor(); });
        // One target serves the three colour fields and their label; the component number tells
        // the fields apart.
        colorTarget_ = makeTarget(&RampKey::colorParm, 3, false);
        attachParmMenu(colorLabel, -1, colorTarget_);
        for (int k = 0; k < 3; ++k) {
            colorTarget_->fields.append(colorEdits_[k]);
            attachParmMenu(colorEdits_[k], k, colorTarget_);
        }
    }

    posTarget_ = makeTarget(&RampKey::posParm, 1, false);
    posTarget_->fields.append(posEdit_);
    attachParmMenu(posLabel, -1, posTarget_);
    attachParmMenu(posEdit_, 0, posTarget_);
    if (!isColor_) {
        valueTarget_ = makeTarget(&RampKey::valueParm, 1, false);
        valueTarget_->fields.append(valueEdit_);
        attachParmMenu(valueLabel, -1, valueTarget_);
        attachParmMenu(valueEdit_, 0, valueTarget_);
    }
    interpTarget_ = makeTarget(&RampKey::interpParm, 1, true);
    attachParmMenu(interpCombo_, -1, interpTarget_);

    connect(posEdit_, &QLineEdit::editingFinished, this,
            [this] { commitNumber(posEdit_, &RampKey::posParm); });
    if (valueEdit_ != nullptr) {
        connect(valueEdit_, &QLineEdit::editingFinished, this,
                [this] { commitNumber(valueEdit_, &RampKey::valueParm); });
    }
    // Connected after addItems, which selects the first entry of an empty combo box and would
    // otherwise call changeInterp during construction.
    connect(interpCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { changeInterp(index); });
    // Has to come last: it fills the fields and puts the selected key's parameter names into the
    // targets made above.
    updateFields();
}

RampEditor::~RampEditor() {
    // A focused field finishes editing while the children go; nothing may reach this editor then.
    for (QObject* child : findChildren<QObject*>()) {
        // The QWidget destructor deletes the children after this class's own members are
        // destroyed, so a late signal would run a lambda on keys that no longer exist.
        child->disconnect(this);
    }
}

// Moves the selection without touching the engine, so the change hook is not called. An index out
// of range leaves everything as it is.
void RampEditor::select(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) {
        return;
    }
    selected_ = index;
    selectedKeyByRamp()[stateKey_] = index;
    updateFields();
    canvas_->update();
}

// Inserts a key that lies on the present curve: value and colour are looked up at pos, so the
// height of the click plays no part. The key goes to the engine alone; keys_ is left unchanged.
void RampEditor::addKey(double pos, bool drag) {
    const int n = static_cast<int>(keys_.size());
    const double value = rampLookup(keys_, pos);
    double color[3] = {0.0, 0.0, 0.0};
    if (isColor_) {
        rampLookupColor(keys_, pos, color);
    }
    // Stays 1 when no key lies at or before pos.
    int kind = 1;
    const RampKey* left = nullptr;
    for (const RampKey& key : keys_) {
        // Finds the closest key at or before pos, whose interpolation the new key takes over. With
        // keys at 0, 0.4 and 0.8, a new key at 0.5 copies the one at 0.4; of several keys at the
        // same position the first is used.
        if (key.pos > -1.0 && key.pos <= pos && (left == nullptr || key.pos > left->pos)) {
            left = &key;
        }
    }
    if (left != nullptr) {
        kind = left->interp;
    }
    // Instances are numbered from the ramp's first instance number, so this appends: with a first
    // number of 1 and three keys the new one is 4.
    const int number = instanceOffset_ + n;
    if (zvInsertMultiparmInstance(session_, node_, rampId_, number) != ZV_RESULT_SUCCESS) {
        return;
    }
    // The records are read anew because the parameters of the new instance came into being with
    // the insertion. Those of this ramp and this instance are told apart by how their names end.
    const CApi api(session_);
    for (const ZV_ParmInfo& record : api.parmRecords(node_)) {
        if (record.isInstanceChild == 0 || record.parentId != rampId_ || record.instanceNumber != number) {
            continue;
        }
        const QString name = api.text(record.nameHandle);
        if (name.endsWith(QLatin1String("interp"))) {
            const int32_t interp = kind;
            zvSetParmIntValues(session_, node_, &interp, record.intValueStart, 1);
        } else if (name.endsWith(QLatin1String("pos"))) {
            writeFloat(session_, node_, record.floatValueStart, pos);
        } else if (name.endsWith(QLatin1String("value"))) {
            writeFloat(session_, node_, record.floatValueStart, value);
        } else if (isColor_ && name.endsWith(QLatin1Char('c')) && record.size >= 3) {
            const float rgb[3] = {static_cast<float>(color[0]), static_cast<float>(color[1]),
                                  static_cast<float>(color[2])};
            zvSetParmFloatValues(session_, node_, rgb, record.floatValueStart, 3);
        }
    }
    // The new key will be at index n, one past the end of the current keys_. Both entries are
    // stored before announce, so that an editor built in response to the hook finds them.
    selectedKeyByRamp()[stateKey_] = n;
    if (drag) {
        pendingDragByRamp()[stateKey_] = n;
    }
    announce();
}

// Removes the key from the engine and leaves keys_ as it is, like addKey. The last key of a ramp
// is refused.
void RampEditor::removeKey(int index) {
    const int n = static_cast<int>(keys_.size());
    if (index < 0 || n < 2 || index >= n) {
        return;
    }
    // The selection passes to the key before: removing 2 selects 1, while removing 0 keeps 0.
    selectedKeyByRamp()[stateKey_] = index == 0 ? 0 : index - 1;
    if (zvRemoveMultiparmInstance(session_, node_, rampId_, keys_[static_cast<size_t>(index)].instance) !=
        ZV_RESULT_SUCCESS) {
        return;
    }
    announce();
}

// Changes a key in place, without sorting keys_ again, so the index held by a drag stays right
// when the key passes a neighbour. It does not limit pos to 0..1; the canvas does that beforehand.
// Repainting is left to the caller.
void RampEditor::moveKey(int index, double pos, double value) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) {
        return;
    }
    RampKey& key = keys_[static_cast<size_t>(index)];
    key.pos = pos;
    writeFloat(session_, node_, key.posIndex, pos);
    if (!isColor_) {
        key.value = value;
        writeFloat(session_, node_, key.valueIndex, value);
    }
    updateFields();
    announce();
}

// Brings the values of the known keys up to date with the engine, including results of
// expressions. The number of keys and their indices stay fixed, so it does not notice added or
// removed keys. A value that can't be read keeps its old content, and the hook is not called.
void RampEditor::reloadKeys() {
    const CApi api(session_);
    for (RampKey& key : keys_) {
        if (const std::optional<float> pos = api.floatValue(node_, key.posIndex)) {
            key.pos = *pos;
        }
        if (const std::optional<float> value = api.floatValue(node_, key.valueIndex)) {
            key.value = *value;
        }
        if (const auto rgb = key.colorIndex >= 0 ? api.floatValues(node_, key.colorIndex, 3) : std::nullopt) {
            for (int c = 0; c < 3; ++c) {
                key.color[c] = (*rgb)[static_cast<size_t>(c)];
            }
        }
        if (const std::optional<int> interp = api.intValue(node_, key.interpIndex)) {
            key.interp = *interp;
        }
    }
    updateFields();
    canvas_->update();
}

// Shows the selected key in all fields, or disables them when there is none. It has to run after
// each change of the selection, because the menus would otherwise still name the parameters of the
// previous key.
void RampEditor::updateFields() {
    const bool valid = selectionValid();
    posEdit_->setEnabled(valid);
    if (valueEdit_ != nullptr) {
        valueEdit_->setEnabled(valid);
    }
    interpCombo_->setEnabled(valid);
    if (colorButton_ != nullptr) {
        colorButton_->setEnabled(valid);
        for (QLineEdit* field : colorEdits_) {
            field->setEnabled(valid);
        }
    }
    if (!valid) {
        return;
    }
    const RampKey& key = keys_[static_cast<size_t>(selected_)];
    // The targets are shared with the menus already attached, so changing the name here redirects
    // those menus to the selected key.
    posTarget_->ref.parmName = key.posParm.name;
    if (valueTarget_) {
        valueTarget_->ref.parmName = key.valueParm.name;
    }
    if (colorTarget_) {
        colorTarget_->ref.parmName = key.colorParm.name;
    }
    interpTarget_->ref.parmName = key.interpParm.name;
    // Keeps setCurrentIndex from being taken for a choice by the user.
    const QSignalBlocker blocker(interpCombo_);
    showMember(posEdit_, &RampKey::posParm, 0, key.pos);
    if (valueEdit_ != nullptr) {
        showMember(valueEdit_, &RampKey::valueParm, 0, key.value);
    }
    interpCombo_->setCurrentIndex(key.interp);
    applyExpressionStyle(interpCombo_, keyHasExpression(&RampKey::interpParm, 0));
    if (isColor_) {
        colorButton_->setStyleSheet(
            QStringLiteral("QToolButton { background-color: %1; border: 1px solid #131313; }")
                .arg(clampedColor(key.color).name()));
        for (int k = 0; k < 3; ++k) {
            showMember(colorEdits_[k], &RampKey::colorParm, k, key.color[k]);
        }
    }
}

// Writes each colour tried in the dialog straight to the engine, as a live preview, and puts the
// old colour back if the dialog is cancelled.
void RampEditor::pickColor() {
    if (!selectionValid()) {
        return;
    }
    // The index is fixed for as long as the dialog is open, so a change of selection does not send
    // the colour to another key.
    const int i = selected_;
    double before[3];
    std::copy(std::begin(keys_[static_cast<size_t>(i)].color), std::end(keys_[static_cast<size_t>(i)].color),
              before);
    // Parented to the window and not to the editor, so deleting the editor while the dialog runs
    // does not delete the dialog as well.
    QColorDialog dialog(clampedColor(before), window());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(tr("Key Color"));
    // The dialog runs its own event loop, in which this editor can be deleted; after exec, members
    // may be used only if this pointer is still set.
    QPointer<RampEditor> self(this);
    connect(&dialog, &QColorDialog::currentColorChanged, this, [this, i](const QColor& color) {
        if (i < static_cast<int>(keys_.size())) {
            RampKey& key = keys_[static_cast<size_t>(i)];
            key.color[0] = color.redF();
            key.color[1] = color.greenF();
            key.color[2] = color.blueF();
            writeColor(key);
            updateFields();
            canvas_->update();
        }
        announce();
    });
    if (dialog.exec() == QDialog::Accepted || self.isNull()) {
        return;
    }
    if (i < static_cast<int>(keys_.size())) {
        RampKey& key = keys_[static_cast<size_t>(i)];
        // The copy was taken unclamped, so a component of 1.8 comes back as 1.8 although the
        // dialog started from 1.0.
        std::copy(std::begin(before), std::end(before), key.color);
        writeColor(key);
        updateFields();
        canvas_->update();
    }
    announce();
}

bool RampEditor::keyHasExpression(Member member, int component) const {
    if (!selectionValid()) {
        return false;
    }
    const QString& name = (keys_[static_cast<size_t>(selected_)].*member).name;
    if (name.isEmpty()) {
        return false;
    }
    return CApi(session_).hasExpression(node_, name.toUtf8().constData(), component);
}

// An empty string stands for no expression; showMember and the commit methods rely on that.
QString RampEditor::keyExpression(Member member, int component) const {
    if (!keyHasExpression(member, component)) {
        return {};
    }
    const QString& name = (keys_[static_cast<size_t>(selected_)].*member).name;
    return CApi(session_).expression(node_, name.toUtf8().constData(), component);
}

void RampEditor::setKeyExpression(Member member, int component, const QString& text) {
    if (!selectionValid()) {
        return;
    }
    const int id = (keys_[static_cast<size_t>(selected_)].*member).id;
    if (id >= 0 &&
        zvSetParmExpression(session_, node_, text.toUtf8().constData(), id, component) == ZV_RESULT_SUCCESS) {
        announce();
    }
    // Runs after a failure too, so that text the engine refused is replaced in the field by the
    // stored value or expression.
    reloadKeys();
}

// Turns an expression into a plain number. The current value is read first and written back after
// the removal, so an expression yielding 0.37 leaves a constant 0.37.
void RampEditor::deleteKeyChannel(Member member, int component) {
    if (!selectionValid()) {
        return;
    }
    const RampKey& key = keys_[static_cast<size_t>(selected_)];
    const int id = (key.*member).id;
    if (member == &RampKey::interpParm) {
        const int32_t value = CApi(session_).intValue(node_, key.interpIndex).value_or(0);
        zvRemoveParmExpression(session_, node_, id, component);
        zvSetParmIntValues(session_, node_, &value, key.interpIndex, 1);
    } else {
        // Components lie one after another: with a colorIndex of 40, component 2 is at 42.
        const int index = member == &RampKey::posParm     ? key.posIndex
                          : member == &RampKey::valueParm ? key.valueIndex
                                                          : key.colorIndex + component;
        const float value = CApi(session_).floatValue(node_, index).value_or(0.0f);
        zvRemoveParmExpression(session_, node_, id, component);
        zvSetParmFloatValues(session_, node_, &value, index, 1);
    }
    announce();
    reloadKeys();
}

// The target keeps a pointer to a RampKey member, not to a key, so its callbacks act on whichever
// key is selected when they run. The parameter name is left for updateFields to fill in.
std::shared_ptr<ParmTarget> RampEditor::makeTarget(Member member, int components, bool menu) {
    auto target = std::make_shared<ParmTarget>();
    target->session = session_;
    target->node = node_;
    target->ref.nodePath = nodePath_;
    target->ref.size = components;
    target->ref.isColor = components == 3;
    target->acceptsReferences = menu;
    // The target is shared and can outlive the editor, so the callbacks hold a guarded pointer and
    // do nothing once the editor is gone.
    QPointer<RampEditor> editor(this);
    target->setExpression = [editor, member](int component, const QString& text) {
        if (editor) {
            editor->setKeyExpression(member, component, text);
        }
    };
    target->clearChannel = [editor, member](int component) {
        if (editor) {
            editor->deleteKeyChannel(member, component);
        }
    };
    return target;
}

// An expression is shown in place of its result. Numbers get six significant digits, and the
// commit methods compare against this same format, so the two must be changed together.
void RampEditor::showMember(QLineEdit* field, Member member, int component, double number) {
    const QSignalBlocker blocker(field);
    const QString expression = keyExpression(member, component);
    field->setText(expression.isEmpty() ? QString::number(number, 'g', 6) : expression);
    field->setCursorPosition(0);
    applyExpressionStyle(field, !expression.isEmpty());
}

// Takes a number as a plain value and other text as an expression. Empty or unchanged text writes
// nothing, and the field goes back to what is stored.
void RampEditor::commitNumber(QLineEdit* field, Member member) {
    const bool isPos = member == &RampKey::posParm;
    if (!selectionValid() || (!isPos && valueEdit_ == nullptr)) {
        return;
    }
    const QString text = field->text().trimmed();
    bool ok = false;
    double number = text.toDouble(&ok);
    if (ok) {
        RampKey& key = keys_[static_cast<size_t>(selected_)];
        double& current = isPos ? key.pos : key.value;
        // Leaving a field untouched must not round the key: 0.123456789 is shown as 0.123457,
        // which parses to a different number, so the text is compared as well. A number typed over
        // an expression is stored in any case, once the expression is removed.
        bool store = false;
        if (keyHasExpression(member, 0)) {
            zvRemoveParmExpression(session_, node_, (key.*member).id, 0);
            store = true;
        } else if ((number != current || std::isnan(number) || std::isnan(current)) &&
                   text != QString::number(current, 'g', 6)) {
            store = true;
        }
        if (store) {
            if (isPos) {
                // Positions are limited, so a typed 1.5 becomes 1, which updateFields then shows.
                // Values are taken as typed.
                number = std::clamp(number, 0.0, 1.0);
            }
            current = number;
            writeFloat(session_, node_, isPos ? key.posIndex : key.valueIndex, number);
            canvas_->update();
            announce();
            updateFields();
        }
        return;
    }
    if (!text.isEmpty() && text != keyExpression(member, 0)) {
        setKeyExpression(member, 0, text);
        return;
    }
    updateFields();
}

// Follows the steps of commitNumber for one colour component, without limiting the number, so
// components above 1 can be entered.
void RampEditor::commitColor(int component) {
    if (!selectionValid()) {
        return;
    }
    const QString text = colorEdits_[component]->text().trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok) {
        RampKey& key = keys_[static_cast<size_t>(selected_)];
        double& current = key.color[component];
        bool store = false;
        if (keyHasExpression(&RampKey::colorParm, component)) {
            zvRemoveParmExpression(session_, node_, key.colorParm.id, component);
            store = true;
        } else if ((number != current || std::isnan(number) || std::isnan(current)) &&
                   text != QString::number(current, 'g', 6)) {
            store = true;
        }
        if (store) {
            current = number;
            writeColor(key);
            updateFields();
            canvas_->update();
            announce();
        }
        return;
    }
    if (!text.isEmpty() && text != keyExpression(&RampKey::colorParm, component)) {
        setKeyExpression(&RampKey::colorParm, component, text);
        return;
    }
    updateFields();
}

void RampEditor::changeInterp(int index) {
    // Choosing the entry already in force counts as no change, so nothing is written and an
    // expression on it stays.
    if (index < 0 || !selectionValid() || index == keys_[static_cast<size_t>(selected_)].interp) {
        return;
    }
    RampKey& key = keys_[static_cast<size_t>(selected_)];
    key.interp = index;
    // As in the other edits, the expression is removed before the plain value is written.
    zvRemoveParmExpression(session_, node_, key.interpParm.id, 0);
    const int32_t value = index;
    zvSetParmIntValues(session_, node_, &value, key.interpIndex, 1);
    canvas_->update();
    announce();
}

void RampEditor::writeColor(const RampKey& key) {
    if (key.colorIndex >= 0) {
        // The three components are consecutive floats in the engine, so one call starting at
        // colorIndex writes them all.
        const float rgb[3] = {static_cast<float>(key.color[0]), static_cast<float>(key.color[1]),
                              static_cast<float>(key.color[2])};
        zvSetParmFloatValues(session_, node_, rgb, key.colorIndex, 3);
    }
}

void RampEditor::announce() {
    // The hook may be empty, and calling an empty std::function throws.
    if (changed_) {
        changed_(node_);
    }
}

}  // namespace ParamsPanel
