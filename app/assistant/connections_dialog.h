// The "AI Connections" dialog: provider, base URL, client path, model and API key of the
// assistant's profile. Keys stay in memory; only the rest reaches the settings.
#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>
#include <QString>

#include "assistant/provider_profile.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace graphassistant {

class ConnectionsDialog : public QDialog {
public:
    // Results of exec(): 0 Cancel, 1 Save, 2 Save and Check.
    enum Result { Cancelled = 0, Saved = 1, SavedAndCheck = 2 };

    ConnectionsDialog(const ProviderProfile& profile, const QHash<int, QString>& apiKeys, QWidget* parent);
    ~ConnectionsDialog() override;

    // The profile the fields describe (trimmed; the model from the list for a client).
    ProviderProfile chosenProfile() const;
    // Stops a running model discovery and, for a client provider, lists its models anew.
    void discoverCliModels();

private:
    void updateProviderRows(int provider);
    void providerChanged(int provider);
    void browse();
    void modelsDiscovered(int provider, const QJsonArray& models);
    void stopDiscovery();

    const QHash<int, QString> apiKeys;
    QFormLayout* form = nullptr;
    QComboBox* providerList = nullptr;
    QLineEdit* baseUrlField = nullptr;
    QLineEdit* modelField = nullptr;
    QLineEdit* keyField = nullptr;
    QLineEdit* cliPathField = nullptr;
    QPushButton* browseButton = nullptr;
    QComboBox* modelList = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* discoveryStatus = nullptr;
    QLabel* hintLabel = nullptr;
    QPointer<QProcess> discovery;
};

// Whether an accepted dialog changed the profile and whether it asked for a check.
struct ConnectionsOutcome {
    bool accepted = false;
    bool changed = false;
    bool check = false;
};

// Stores an accepted dialog: the panel's profile, the settings (never the key) and the
// key typed for the chosen provider.
ConnectionsOutcome acceptConnections(int result, const ProviderProfile& chosen, ProviderProfile& profile,
                                     QHash<int, QString>& apiKeys);
// Runs the dialog modally over `parent` and stores its outcome.
ConnectionsOutcome configureConnections(QWidget* parent, ProviderProfile& profile,
                                        QHash<int, QString>& apiKeys);

}  // namespace graphassistant
