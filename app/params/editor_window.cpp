/*
 * Builds the animation editor window and ties its row of fields to the curve view. Edits go one
 * way: a field, the combo box or a check box passes a change to the view's applyToSelectedKeys.
 * Display goes the other way: the view's selectionHook runs updateKeyFields, which copies the one
 * selected key into the row. While that copying goes on, updatingFields_ keeps it from being taken
 * for an edit, and rebuildingList_ does the same for the channel list.
 */
#include "params/editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

#include "params/curve_view.h"
#include "params/key_functions.h"
#include "params/whole_text.h"

namespace Anim {

namespace {

QString numberText(double value) {
    return QString::number(value, 'g', 7);
}

}  // namespace

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    // Closing the window also deletes it, so a pointer kept elsewhere does not outlive the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Animation Editor"));
    resize(960, 460);
    auto* splitter = new QSplitter(Qt::Horizontal);
    list_ = new QListWidget;
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumWidth(110);
    view_ = new CurveView(this);
    splitter->addWidget(list_);
    splitter->addWidget(view_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 800});

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 4);
    frameField_ = addKeyField(row, tr("Frame"));
    valueField_ = addKeyField(row, tr("Value"));
    inSlopeField_ = addKeyField(row, tr("In Slope"));
    outSlopeField_ = addKeyField(row, tr("Out Slope"));
    inAccelField_ = addKeyField(row, tr("In Accel"));
    outAccelField_ = addKeyField(row, tr("Out Accel"));
    row->addWidget(new QLabel(tr("Function")));
    function_ = new QComboBox;
    for (const KeyFunctionEntry& entry : keyFunctionEntries()) {
        // The function value travels as item data, so the order of the entries need not follow the
        // values.
        function_->addItem(entry.text, entry.function);
    }
    row->addWidget(function_);
    autoSlope_ = new QCheckBox(tr("Auto Slope"));
    tied_ = new QCheckBox(tr("Tied"));
    row->addWidget(autoSlope_);
    row->addWidget(tied_);
    row->addStretch(1);
    auto* frameAll = new QPushButton(tr("Frame All"));
    row->addWidget(frameAll);

    // Setting the layout on this window makes the widgets in it, those of the nested row included,
    // descendants of the window, which deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addLayout(row);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        // Refilling the list changes its selection step by step, and reacting to that would load
        // curves from a half-built list.
        if (!rebuildingList_) {
            loadCurves(true);
        }
    });
    connect(frameAll, &QPushButton::clicked, view_, &CurveView::frameAll);
    view_->selectionHook = [this] {
        updateKeyFields();
    };
    bindKeyField(frameField_,
                 [this](ZV_KeyframeEx& k, double v) { k.time = std::round(v) / fps(view_->session); });
    bindKeyField(valueField_, [](ZV_KeyframeEx& k, double v) {
        k.value = v;
        if (k.tieValue != 0) {
            k.inValue = v;
        }
    });
    bindKeyField(inSlopeField_, [](ZV_KeyframeEx& k, double v) {
        k.inSlope = v;
        // A slope typed by hand ends auto slope, and on a tied key it goes to both sides.
        k.autoSlope = 0;
        if (k.tieSlope != 0) {
            k.slope = v;
        }
    });
    bindKeyField(outSlopeField_, [](ZV_KeyframeEx& k, double v) {
        k.slope = v;
        k.autoSlope = 0;
        if (k.tieSlope != 0) {
            k.inSlope = v;
        }
    });
    bindKeyField(inAccelField_, [](ZV_KeyframeEx& k, double v) {
        k.inAccel = v;
        if (k.tieAccel != 0) {
            k.accel = v;
        }
    });
    bindKeyField(outAccelField_, [](ZV_KeyframeEx& k, double v) {
        k.accel = v;
        if (k.tieAccel != 0) {
            k.inAccel = v;
        }
    });
    // activated, like clicked on the two check boxes below, is emitted for the user's action only,
    // so the values set by updateKeyFields do not come back as edits.
    connect(function_, &QComboBox::activated, this, [this](int index) {
        const int function = function_->itemData(index, Qt::UserRole).toInt();
        view_->applyToSelectedKeys([function](ZV_KeyframeEx& k) { k.function = function; });
    });
    connect(autoSlope_, &QCheckBox::clicked, this, [this](bool checked) {
        view_->applyToSelectedKeys([checked](ZV_KeyframeEx& k) {
            k.autoSlope = checked ? 1 : 0;
            if (checked) {
                k.tieSlope = 1;
            }
        });
    });
    connect(tied_, &QCheckBox::clicked, this, [this](bool checked) {
        view_->applyToSelectedKeys([checked](ZV_KeyframeEx& k) {
            k.tieSlope = checked ? 1 : 0;
            k.tieAccel = checked ? 1 : 0;
            // Tying copies the out side over the in side: in slope 1 and out slope 3 both become
            // 3. The box covers slope and acceleration; tieValue stays as it was.
            if (checked) {
                k.inSlope = k.slope;
                k.inAccel = k.accel;
            } else {
                k.autoSlope = 0;
            }
        });
    });
    updateKeyFields();
}

EditorWindow::~EditorWindow() {
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
    }
    // The hook captures this window, and the view is deleted only later, by the base class.
    view_->selectionHook = nullptr;
}

QString EditorWindow::channelKey(int parm, int component) {
    // Parameter 3, component 1 gives "3/1". List items carry this text, which ties them to their
    // channels.
    return QStringLiteral("%1/%2").arg(parm).arg(component);
}

QLineEdit* EditorWindow::addKeyField(QHBoxLayout* row, const QString& label) {
    row->addWidget(new QLabel(label));
    auto* field = new QLineEdit;
    field->setValidator(new QDoubleValidator(field));
    // At most 80 pixels wide unless a value needs more (some of seven digits do).
    ParamsPanel::keepTextWhole(field, 80);
    row->addWidget(field);
    return field;
}

void EditorWindow::bindKeyField(QLineEdit* field, std::function<void(ZV_KeyframeEx&, double)> setter) {
    connect(field, &QLineEdit::editingFinished, this, [this, field, setter] {
        // editingFinished comes on Enter but also on loss of focus, which happens when
        // updateKeyFields disables the field in use. Both conditions keep such a signal from
        // changing a key.
        if (view_->selection.size() != 1 || updatingFields_) {
            return;
        }
        bool ok = false;
        const double v = field->text().toDouble(&ok);
        // Text that does not parse leaves the key as it was.
        if (!ok) {
            return;
        }
        view_->applyToSelectedKeys([&setter, v](ZV_KeyframeEx& k) { setter(k, v); });
    });
}

void EditorWindow::updateKeyFields() {
    // Numbers are shown for exactly one selected key. With none or several, the whole row is
    // disabled and the fields are emptied.
    updatingFields_ = true;
    const bool one = view_->selection.size() == 1;
    const QList<QLineEdit*> fields = {frameField_,    valueField_,   inSlopeField_,
                                      outSlopeField_, inAccelField_, outAccelField_};
    for (QLineEdit* field : fields) {
        field->setEnabled(one);
    }
    function_->setEnabled(one);
    autoSlope_->setEnabled(one);
    tied_->setEnabled(one);
    if (one) {
        const CurveView::KeyRef ref = view_->selection.front();
        const ZV_KeyframeEx& k = view_->curves[ref.curve].keys[ref.key];
        // Key times are in seconds. The frame is shown to a thousandth, so 12.34567 appears as
        // 12.346.
        const double frame = std::round(k.time * fps(view_->session) * 1000.0) / 1000.0;
        // The order must match that of fields, since the loop pairs the two by index.
        const double shown[] = {frame, k.value, k.inSlope, k.slope, k.inAccel, k.accel};
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // The field with the focus is left alone, so that a refresh does not overwrite what is
            // being typed.
            if (!fields[i]->hasFocus()) {
                fields[i]->setText(numberText(shown[i]));
            }
        }
        // findData gives -1 for a function that is not in the list; the first entry is shown then.
        function_->setCurrentIndex(qMax(0, function_->findData(k.function)));
        autoSlope_->setChecked(k.autoSlope != 0);
        tied_->setChecked(k.tieSlope != 0);
    } else {
        for (QLineEdit* field : fields) {
            field->clear();
        }
    }
    updatingFields_ = false;
}

}  // namespace Anim
