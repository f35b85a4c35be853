/*
 * Builds the scrolling panel for one node: a header with name, path and buttons, the cook
 * messages, and the body of parameter rows. createParameterPanel() wraps the caller's change
 * callback in a hook that also rereads the cook messages, and hands it to the body and the
 * interface button. A rename or an interface edit replaces just the body, which rebuildParmsBody()
 * finds by object name; header and layout stay.
 */
#include "params/parameter_panel.h"

#include <zorvan.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "engine/capi.h"
#include "params/code_editor.h"
#include "params/panel_style.h"
#include "params/parms_body.h"
#include "params/spare_parms_dialog.h"

namespace {

QString tr(const char* text) {
    return QObject::tr(text);
}

QString nodePath(unsigned session, int node) {
    return CApi(session).nodePath(node);
}

// The header widgets that rename() updates. The widget tree owns them, so copies of this struct
// hold plain pointers.
struct Header {
    QLineEdit* name = nullptr;
    QLabel* error = nullptr;
    QLabel* path = nullptr;
};

// Runs on editingFinished, which comes on Return and on leaving the field, even with an unchanged
// name. On success the path label, its tooltip and the body follow the new name; on failure the
// rejected text stays in the field beside the error.
void rename(const Header& header, QVBoxLayout* layout, unsigned session, int node,
            const std::function<void(int)>& hook, const std::function<void(int)>& renamed) {
    const QString text = header.name->text().trimmed();
    const CApi api(session);
    const std::optional<ZV_NodeInfo> info = api.nodeInfo(node);
    if (!info) {
        return;
    }
    // An unchanged name ends here without a rename call: blanks typed around it are removed and an
    // old error is cleared.
    if (text == api.text(info->nameHandle)) {
        header.name->setText(text);
        header.error->hide();
        return;
    }
    const ZV_Result result = zvRenameNode(session, node, text.toUtf8().constData());
    if (result != ZV_RESULT_SUCCESS) {
        header.error->setText(result == ZV_RESULT_INVALID_ARGUMENT
                                  ? tr("Invalid name \"%1\"").arg(text)
                                  : tr("Name conflict: \"%1\" already exists").arg(text));
        header.error->show();
        return;
    }
    header.error->hide();
    header.name->setText(text);
    header.path->setText(nodePath(session, node));
    header.path->setToolTip(header.path->text());
    // The body was built with the old path, so it is built again with the new one.
    rebuildParmsBody(layout, session, node, hook);
    if (renamed) {
        renamed(node);
    }
}

QToolButton* interfaceButton(QVBoxLayout* layout, unsigned session, int node,
                             const std::function<void(int)>& hook) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("ParmInterfaceButton"));
    button->setIcon(QIcon(QStringLiteral(":/icons/parm_gear.svg")));
    button->setIconSize(QSize(15, 15));
    button->setAutoRaise(true);
    button->setToolTip(tr("Edit Parameter Interface..."));
    QObject::connect(button, &QToolButton::clicked, button, [button, layout, session, node, hook] {
        ParamsPanel::editParameterInterface(session, node, button->window(), [layout, session, node, hook] {
            // The rebuild goes before the hook, because the hook passes the cook messages to the
            // panel as code diagnostics, and the new rows should be there to take them. The hook
            // is called untested, so it must not be empty.
            rebuildParmsBody(layout, session, node, hook);
            hook(node);
        });
    });
    return button;
}

// Row 0 holds the name, the error and the buttons; row 1 has the path under the first two columns.
// Column 1 stretches, which pushes the buttons to the right edge.
Header buildHeader(QVBoxLayout* layout, unsigned session, int node, const ZV_NodeInfo& info,
                   const QString& path, const std::function<void(int)>& hook,
                   const std::function<void(int)>& exportAsset) {
    auto* header = new QWidget;
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    Header parts;
    parts.name = new QLineEdit(CApi(session).text(info.nameHandle));
    parts.name->setObjectName(QStringLiteral("ParmNodeName"));
    parts.name->setFixedHeight(15);
    parts.name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    parts.name->setMaximumWidth(140);
    parts.name->setMinimumWidth(48);
    parts.name->setToolTip(tr("Node name"));
    parts.error = new QLabel;
    parts.error->setObjectName(QStringLiteral("ParmNodeNameError"));
    parts.error->setWordWrap(true);
    parts.error->hide();
    parts.path = new QLabel(path);
    parts.path->setObjectName(QStringLiteral("ParmNodePath"));
    QPalette palette = parts.path->palette();
    QColor dim = palette.color(QPalette::WindowText);
    dim.setAlphaF(0.6f);
    palette.setColor(QPalette::All, QPalette::WindowText, dim);
    parts.path->setPalette(palette);
    parts.path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut rather than widening the panel; the tooltip shows it whole.
    parts.path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    parts.path->setToolTip(path);
    grid->addWidget(parts.name, 0, 0);
    grid->addWidget(parts.error, 0, 1);
    // An empty callback means no export button; column 2 then stays empty.
    if (exportAsset) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("ParmExportAssetButton"));
        button->setIcon(QIcon(QStringLiteral(":/icons/asset_export.svg")));
        button->setIconSize(QSize(15, 15));
        button->setText(tr("Export Asset"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setToolTip(
            tr("Export Asset... \u2014 save this subnetwork with its spare parameters to a .zva file"));
        QObject::connect(button, &QToolButton::clicked, button, [exportAsset, node] { exportAsset(node); });
        grid->addWidget(button, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
    grid->addWidget(interfaceButton(layout, session, node, hook), 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(parts.path, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(header);
    return parts;
}

}  // namespace

QWidget* createParameterPanel(unsigned session, int node, QWidget* parent,
                              const std::function<void(int)>& changed,
                              const std::function<void(int)>& renamed,
                              const std::function<void(int)>& exportAsset) {
    // Comes first, because the style sheet and the header buttons name icons from these resources.
    ParamsPanel::initPanelResources();
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ParmPanel"));
    panel->setStyleSheet(ParamsPanel::panelStyleSheet());
    QFont font = panel->font();
    font.setPointSizeF(ParamsPanel::kPanelPointSize);
    panel->setFont(font);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // QScrollArea needs the panel's layout in place before setWidget(), which also takes ownership
    // of the panel.
    scroll->setWidget(panel);
    auto* messages = new QLabel;
    messages->setObjectName(QStringLiteral("ParmCookMessages"));
    messages->setWordWrap(true);
    messages->setTextFormat(Qt::RichText);
    messages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messages->setContentsMargins(6, 3, 6, 3);
    messages->hide();
    // The hook is copied into other callbacks, so it must not rely on these widgets being alive; a
    // QPointer turns null when its widget is deleted.
    const QPointer<QLabel> guardedMessages(messages);
    const QPointer<QWidget> guardedPanel(panel);
    const std::function<void(int)> hook = [changed, guardedMessages, guardedPanel, session, node](int id) {
        // The caller goes first, so the messages read afterwards reflect what it did.
        if (changed) {
            changed(id);
        }
        if (guardedMessages && guardedPanel) {
            showCookMessages(guardedMessages, guardedPanel, session, node);
        }
    };
    const std::optional<ZV_NodeInfo> info = CApi(session).nodeInfo(node);
    if (!info) {
        // No layout has taken the label yet, so nothing else would delete it. The caller gets a
        // scroll area with an empty panel.
        delete messages;
        return scroll;
    }
    const QString path = nodePath(session, node);
    const Header header = buildHeader(layout, session, node, *info, path, hook, exportAsset);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(messages);
    layout->addWidget(ParamsPanel::buildParmsBody(session, node, path, hook));
    layout->addStretch();
    // A rename replaces the body and leaves the header, so the field that sent the signal outlives
    // its own handler.
    QObject::connect(header.name, &QLineEdit::editingFinished, header.name,
                     [header, layout, session, node, hook, renamed] {
                         rename(header, layout, session, node, hook, renamed);
                     });
    showCookMessages(messages, panel, session, node);
    return scroll;
}

void showCookMessages(QLabel* label, QWidget* panel, unsigned session, int node) {
    const QString text = CApi(session).cookMessages(node, ZV_STATUSVERBOSITY_WARNINGS);
    // Done before the label is looked at: a null label still updates the diagnostics, and an empty
    // text is passed on as well.
    ParamsPanel::setCodeDiagnostics(panel, text);
    if (label == nullptr) {
        return;
    }
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    QString html;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines that start with "Error" are red, others amber. Escaping keeps a less-than sign in
        // a message from being parsed as a tag, and the two-argument arg() fills both places in
        // one pass, so a %1 inside a message stays as it is.
        html += QStringLiteral("<div style=\"color:%1\">%2</div>")
                    .arg(line.startsWith(QLatin1String("Error")) ? QStringLiteral("#ff6f5e")
                                                                 : QStringLiteral("#f0cf5a"),
                         line.toHtmlEscaped());
    }
    label->setText(html);
    label->show();
}

void rebuildParmsBody(QVBoxLayout* layout, unsigned session, int node, const std::function<void(int)>& hook) {
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (widget != nullptr && widget->objectName() == QLatin1String("ParmsBody")) {
            // The loop ends with the first match, since the replacement may change the items it
            // counts. Without a body in the layout nothing happens.
            ParamsPanel::replaceParmsBody(widget, session, node, nodePath(session, node), hook);
            return;
        }
    }
}
