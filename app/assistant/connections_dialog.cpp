/*
 * Lets the user edit a provider profile and hands the result back to the caller. A change of
 * provider reloads the fields, shows the rows that fit and starts a search for the client's
 * models, whose result arrives later through modelsDiscovered. At most one search is tracked, in
 * `discovery`, and it is stopped before a new one starts and when the dialog ends. The caller's
 * profile and keys change in acceptConnections, after the dialog has closed, so cancelling leaves
 * them alone.
 */
#include "assistant/connections_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "assistant/cli_model_list.h"
#include "assistant/cli_process.h"
#include "assistant/model_discovery.h"

namespace graphassistant {

namespace {

// Wraps two widgets in a row widget that becomes their parent. updateProviderRows relies on this
// and hides the row through parentWidget().
QWidget* besideEachOther(QWidget* parent, QWidget* first, QWidget* second) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first, 1);
    layout->addWidget(second);
    return row;
}

QString providerHint(int provider) {
    switch (provider) {
        case localProvider:
            return QObject::tr(
                "For Ollama use http://localhost:11434/v1, for LM Studio http://localhost:1234/v1. "
                "Otherwise enter the address of your own OpenAI-compatible server.");
        case codexProvider:
            return QObject::tr(
                "Install the official Codex CLI and run \"codex login\" in a terminal to sign in with "
                "ChatGPT. "
                "Use the full path if Builder cannot find codex.");
        case claudeProvider:
            return QObject::tr(
                "Install the official Claude Code CLI and run \"claude auth login\" in a terminal. "
                "Use the full path if Builder cannot find claude.");
        // Covers the providers reached with an API key.
        default:
            return QObject::tr("Enter a model ID and your provider API key.");
    }
}

}  // namespace

ConnectionsDialog::ConnectionsDialog(const ProviderProfile& profile, const QHash<int, QString>& keys,
                                     QWidget* parent)
    : QDialog(parent), apiKeys(keys) {
    setWindowTitle(tr("AI Connections"));
    setMinimumWidth(450);
    form = new QFormLayout(this);

    providerList = new QComboBox(this);
    providerList->setObjectName("providerList");
    providerList->addItems(providerNames());
    // The list index serves as the provider number here and in chosenProfile, so the order of
    // providerNames() must match the provider constants.
    providerList->setCurrentIndex(profile.provider);
    baseUrlField = new QLineEdit(profile.baseUrl, this);
    baseUrlField->setObjectName("baseUrlField");
    baseUrlField->setPlaceholderText(defaultLocalBaseUrl());
    modelField = new QLineEdit(profile.model, this);
    modelField->setObjectName("modelField");
    modelField->setPlaceholderText(tr("Model ID from the selected provider"));
    keyField = new QLineEdit(profile.apiKey, this);
    keyField->setObjectName("keyField");
    keyField->setEchoMode(QLineEdit::Password);
    keyField->setPlaceholderText(tr("Stored for this session"));
    cliPathField = new QLineEdit(profile.cliPath, this);
    cliPathField->setObjectName("cliPathField");
    browseButton = new QPushButton(tr("Browse…"), this);
    modelList = new QComboBox(this);
    modelList->setObjectName("modelList");
    modelList->setEditable(true);
    // Typed text is not added as an item; chosenCliModel reads it from the edit field.
    modelList->setInsertPolicy(QComboBox::NoInsert);
    // Takes the width from the minimum length below, so a long model name does not widen the
    // dialog.
    modelList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    modelList->setMinimumContentsLength(16);
    refreshButton = new QPushButton(tr("Refresh"), this);
    discoveryStatus = new QLabel(this);
    discoveryStatus->setObjectName("discoveryStatus");
    discoveryStatus->setWordWrap(true);
    hintLabel = new QLabel(this);
    hintLabel->setObjectName("hintLabel");
    hintLabel->setWordWrap(true);
    hintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* saveAndCheck = buttons->addButton(tr("Save and Check"), QDialogButtonBox::ActionRole);

    form->addRow(tr("Provider"), providerList);
    form->addRow(tr("Base URL"), baseUrlField);
    form->addRow(tr("CLI executable"), besideEachOther(this, cliPathField, browseButton));
    // Two rows are labelled Model: this one for command-line clients and the next for the other
    // providers. updateProviderRows shows one of them at a time.
    form->addRow(tr("Model"), besideEachOther(this, modelList, refreshButton));
    form->addRow(tr("Model"), modelField);
    form->addRow(tr("API key"), keyField);
    form->addRow(discoveryStatus);
    form->addRow(hintLabel);
    form->addRow(buttons);

    fillCliModelList(modelList, {}, profile.model, profile.provider == codexProvider);
    updateProviderRows(profile.provider);
    // Connected after the initial values are set. Earlier, selecting the provider would run
    // providerChanged and replace the given profile with the stored one.
    connect(providerList, &QComboBox::currentIndexChanged, this, &ConnectionsDialog::providerChanged);
    connect(browseButton, &QPushButton::clicked, this, &ConnectionsDialog::browse);
    connect(refreshButton, &QPushButton::clicked, this, &ConnectionsDialog::discoverCliModels);
    connect(cliPathField, &QLineEdit::editingFinished, this, &ConnectionsDialog::discoverCliModels);
    // Covers each way of closing that goes through done(), the three buttons included.
    connect(this, &QDialog::finished, this, &ConnectionsDialog::stopDiscovery);
    connect(save, &QPushButton::clicked, this, [this] { done(Saved); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(saveAndCheck, &QPushButton::clicked, this, [this] { done(SavedAndCheck); });
    discoverCliModels();
}

ConnectionsDialog::~ConnectionsDialog() {
    // For a dialog destroyed without having finished. The search callback captures this object and
    // must not outlive it.
    stopDiscovery();
}

// Reads the widgets, so it can be called after exec() returns as long as the dialog exists. Text
// is trimmed because pasted keys and addresses often carry spaces.
ProviderProfile ConnectionsDialog::chosenProfile() const {
    ProviderProfile chosen;
    chosen.provider = providerList->currentIndex();
    chosen.baseUrl = baseUrlField->text().trimmed();
    chosen.model = isCliProvider(chosen.provider) ? chosenCliModel(modelList) : modelField->text().trimmed();
    chosen.cliPath = cliPathField->text().trimmed();
    chosen.apiKey = keyField->text().trimmed();
    return chosen;
}

void ConnectionsDialog::updateProviderRows(int provider) {
    const bool cli = isCliProvider(provider);
    form->setRowVisible(baseUrlField, provider == localProvider);
    // The field sits inside a row widget, and the form knows that widget, not the field.
    form->setRowVisible(cliPathField->parentWidget(), cli);
    form->setRowVisible(modelList->parentWidget(), cli);
    form->setRowVisible(discoveryStatus, cli);
    form->setRowVisible(modelField, !cli);
    form->setRowVisible(keyField, !cli);
    cliPathField->setPlaceholderText(defaultCliProgram(provider));
    hintLabel->setText(providerHint(provider));
}

// Replaces all fields with the stored values of the new provider, so unsaved edits for the
// previous one are lost.
void ConnectionsDialog::providerChanged(int provider) {
    const StoredProfile stored = storedProfile(provider);
    baseUrlField->setText(stored.url);
    modelField->setText(stored.model);
    cliPathField->setText(stored.cli);
    // Must come before discoverCliModels, which carries the model shown in the list over into its
    // refilled list.
    fillCliModelList(modelList, {}, stored.model, provider == codexProvider);
    // A provider without an entry gets an empty key field.
    keyField->setText(apiKeys.value(provider));
    updateProviderRows(provider);
    discoverCliModels();
}

void ConnectionsDialog::browse() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Select AI Client"), cliPathField->text());
    if (!path.isEmpty()) {
        cliPathField->setText(path);
        // Needed because setText does not emit editingFinished.
        discoverCliModels();
    }
}

void ConnectionsDialog::discoverCliModels() {
    // Comes before the provider test, so that switching to a provider without a client also ends a
    // running search.
    stopDiscovery();
    const int provider = providerList->currentIndex();
    if (!isCliProvider(provider)) {
        return;
    }
    const QString path = cliPathField->text().trimmed();
    const QString program = resolveClientProgram(path.isEmpty() ? defaultCliProgram(provider) : path);
    // The chosen model is read before the call clears the list, so it survives as selection or
    // typed text.
    fillCliModelList(modelList, {}, chosenCliModel(modelList), provider == codexProvider);
    discoveryStatus->setText(tr("Loading models from the CLI…"));
    // The provider is captured by value, so the entries are read in the format of the client that
    // was asked.
    discovery = startModelDiscovery(this, provider, program, [this, provider](const QJsonArray& models) {
        modelsDiscovered(provider, models);
    });
    // Reports a failed start at once; the field stays editable, so a model can still be typed.
    if (discovery.isNull()) {
        discoveryStatus->setText(tr("Could not start model discovery. Enter a model ID manually."));
    }
}

void ConnectionsDialog::modelsDiscovered(int provider, const QJsonArray& models) {
    discovery = nullptr;
    // Reads the choice again, because the user may have picked or typed another model during the
    // search.
    fillCliModelList(modelList, models, chosenCliModel(modelList), provider == codexProvider);
    discoveryStatus->setText(
        models.isEmpty()
            ? tr("The CLI did not return a model list. Use its default or enter a model ID manually.")
            : QString());
}

void ConnectionsDialog::stopDiscovery() {
    stopModelDiscovery(discovery);
    discovery = nullptr;
}

// Any result other than the two save codes returns a default outcome and leaves the profile, the
// stored settings and the keys untouched.
ConnectionsOutcome acceptConnections(int result, const ProviderProfile& chosen, ProviderProfile& profile,
                                     QHash<int, QString>& apiKeys) {
    if (result != ConnectionsDialog::Saved && result != ConnectionsDialog::SavedAndCheck) {
        return {};
    }
    ConnectionsOutcome outcome;
    outcome.accepted = true;
    outcome.check = result == ConnectionsDialog::SavedAndCheck;
    // Must be worked out before the assignment below, after which both profiles are equal.
    outcome.changed = chosen.provider != profile.provider || chosen.baseUrl != profile.baseUrl ||
                      chosen.model != profile.model || chosen.cliPath != profile.cliPath ||
                      chosen.apiKey != profile.apiKey;
    profile = chosen;
    storeProfile(profile);
    // Kept per provider, so a later dialog can fill in the key when the user switches back. An
    // emptied field overwrites the old key.
    apiKeys.insert(profile.provider, profile.apiKey);
    return outcome;
}

ConnectionsOutcome configureConnections(QWidget* parent, ProviderProfile& profile,
                                        QHash<int, QString>& apiKeys) {
    ConnectionsDialog dialog(profile, apiKeys, parent);
    const int result = dialog.exec();
    // The profile is read even after a cancel, but acceptConnections then ignores it.
    return acceptConnections(result, dialog.chosenProfile(), profile, apiKeys);
}

}  // namespace graphassistant
