// Provider profiles in the settings, the connections dialog and the clients' model list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/assistant/support/assistant_test_support.h"
#include "assistant/cli_model_list.h"
#include "assistant/connections_dialog.h"
#include "assistant/provider_profile.h"

using namespace graphassistant;

namespace {

// Finds a widget by type and object name, so the names in these tests must match those set in the
// dialog. A miss is recorded as a failure but still returns null, because a function with a return
// value cannot use ASSERT.
template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Gives each test its own settings object, alive from before the test body until after it. The
// tests and the code under test both reach the settings through QSettings, and the file search
// looks below the folder of that object.
class ConnectionsTest : public ::testing::Test {
protected:
    // Whether any settings file below the temporary folder holds the text.
    bool settingsFilesContain(const QString& text) const {
        // Writes pending changes to disk first. Otherwise a value could still be in memory only
        // and the search would miss it.
        QSettings().sync();
        QDirIterator files(settings.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) {
                return true;
            }
        }
        return false;
    }

    TemporarySettings settings;
    EmptySearchPath searchPath;
};

TEST_F(ConnectionsTest, StoredProviderIsClamped) {
    // Values outside the range move to the nearest end: 7 becomes 4, the last provider, and -2
    // becomes 0. Both ways of reading the provider must agree. A missing entry, checked below,
    // reads as 0.
    const std::pair<int, int> cases[] = {{7, 4}, {-2, 0}, {3, 3}, {0, 0}};
    for (const auto& [stored, read] : cases) {
        QSettings().setValue("assistant/provider", stored);
        EXPECT_EQ(storedProvider(), read) << stored;
        EXPECT_EQ(loadProfile().provider, read) << stored;
    }
    QSettings().remove("assistant/provider");
    EXPECT_EQ(storedProvider(), 0);
}

TEST_F(ConnectionsTest, ReadinessByProvider) {
    struct Case {
        int provider;
        const char* model;
        const char* key;
        bool ready;
    };
    // Providers 0 and 2 need a model and a key, provider 1 needs a model only, and the two
    // command-line clients, 3 and 4, are ready with neither.
    const Case cases[] = {{0, "m", "k", true}, {0, "m", "", false}, {0, "", "k", false},
                          {1, "m", "", true},  {1, "", "", false},  {2, "m", "", false},
                          {2, "m", "k", true}, {3, "", "", true},   {4, "", "", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(isProfileReady({c.provider, {}, c.model, c.key, {}}), c.ready)
            << c.provider << c.model << c.key;
    }
    EXPECT_EQ(providerName(4), "Claude subscription (Claude Code)");
    EXPECT_EQ(providerNames().size(), providerCount);
}

TEST_F(ConnectionsTest, RowsAndHintsFollowTheProvider) {
    ConnectionsDialog dialog({}, {}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "AI Connections");
    auto* form = qobject_cast<QFormLayout*>(dialog.layout());
    ASSERT_NE(form, nullptr);
    auto* providers = child<QComboBox>(dialog, "providerList");
    auto* baseUrl = child<QLineEdit>(dialog, "baseUrlField");
    auto* cliPath = child<QLineEdit>(dialog, "cliPathField");
    auto* modelList = child<QComboBox>(dialog, "modelList");
    auto* modelField = child<QLineEdit>(dialog, "modelField");
    auto* key = child<QLineEdit>(dialog, "keyField");
    auto* hint = child<QLabel>(dialog, "hintLabel");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(key->placeholderText(), "Stored for this session");
    // The three flags stand for groups of rows: url for the base address, cli for the client path,
    // model list and discovery status, and http for the model and key fields.
    struct Case {
        int provider;
        bool url, cli, http;
        const char* hintStart;
        const char* cliPlaceholder;
    };
    // Exactly one of cli and http is set for each provider, and only provider 1 shows the address
    // as well. The placeholder is checked even where its row is hidden: it is "codex" for provider
    // 3 and "claude" for the others.
    const Case cases[] = {
        {0, false, false, true, "Enter a model ID and your provider API key.", "claude"},
        {1, true, false, true, "For Ollama use http://localhost:11434/v1", "claude"},
        {2, false, false, true, "Enter a model ID and your provider API key.", "claude"},
        {3, false, true, false, "Install the official Codex CLI", "codex"},
        {4, false, true, false, "Install the official Claude Code CLI", "claude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        providers->setCurrentIndex(c.provider);
        EXPECT_EQ(form->isRowVisible(baseUrl), c.url);
        // The path field and the model list sit inside container widgets. The form knows only the
        // container as the row's widget, so visibility is asked for the parent.
        EXPECT_EQ(form->isRowVisible(cliPath->parentWidget()), c.cli);
        EXPECT_EQ(form->isRowVisible(modelList->parentWidget()), c.cli);
        EXPECT_EQ(form->isRowVisible(child<QLabel>(dialog, "discoveryStatus")), c.cli);
        EXPECT_EQ(form->isRowVisible(modelField), c.http);
        EXPECT_EQ(form->isRowVisible(key), c.http);
        EXPECT_TRUE(hint->text().startsWith(c.hintStart)) << hint->text().toStdString();
        EXPECT_EQ(cliPath->placeholderText(), c.cliPlaceholder);
    }
}

TEST_F(ConnectionsTest, SwitchingShowsStoredFieldsAndTypedKey) {
    // Each provider keeps its own stored fields. Storing a profile also makes its provider the
    // current one, so provider 0 has to come last for loadProfile to return it.
    storeProfile({1, "http://localhost:1234/v1", "local-model", {}, {}});
    storeProfile({3, {}, "gpt-5", {}, "/opt/codex"});
    storeProfile({0, {}, "gpt-4o", {}, {}});
    const ProviderProfile active = loadProfile();
    // Typed keys are handed over apart from the profile, in a table by provider, since the
    // settings do not hold them.
    ConnectionsDialog dialog(active, {{1, "local-key"}}, nullptr);
    auto* providers = child<QComboBox>(dialog, "providerList");
    providers->setCurrentIndex(1);
    EXPECT_EQ(child<QLineEdit>(dialog, "baseUrlField")->text(), "http://localhost:1234/v1");
    EXPECT_EQ(child<QLineEdit>(dialog, "modelField")->text(), "local-model");
    EXPECT_EQ(child<QLineEdit>(dialog, "keyField")->text(), "local-key");
    providers->setCurrentIndex(3);
    EXPECT_EQ(child<QLineEdit>(dialog, "cliPathField")->text(), "/opt/codex");
    EXPECT_EQ(child<QComboBox>(dialog, "modelList")->currentText(), "gpt-5");
    // No key was typed for provider 3, so the field must be emptied instead of still showing the
    // one from provider 1.
    EXPECT_EQ(child<QLineEdit>(dialog, "keyField")->text(), "");

    // Cancelling keeps the panel's profile, the settings and the keys.
    ProviderProfile profile = active;
    // The dialog was left on provider 3, so its chosen profile differs from the active one. After
    // a cancel nothing of it may get through: the provider stays 0 in the profile and in the
    // settings.
    QHash<int, QString> keys{{1, "local-key"}};
    const ConnectionsOutcome outcome =
        acceptConnections(ConnectionsDialog::Cancelled, dialog.chosenProfile(), profile, keys);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(profile.provider, 0);
    EXPECT_EQ(storedProvider(), 0);
    EXPECT_EQ(keys, (QHash<int, QString>{{1, "local-key"}}));
}

TEST_F(ConnectionsTest, AcceptanceTrimsStoresAndReportsChanges) {
    ProviderProfile profile{1, "http://localhost:1234/v1", "m", "k", ""};
    QHash<int, QString> keys{{1, "k"}};
    // Nothing is edited here. Saving is accepted but must not count as a change, which also means
    // that the dialog returns the fields exactly as it received them.
    ConnectionsDialog same(profile, keys, nullptr);
    ConnectionsOutcome outcome =
        acceptConnections(ConnectionsDialog::Saved, same.chosenProfile(), profile, keys);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.check);

    ConnectionsDialog keyOnly(profile, keys, nullptr);
    // The blanks around the three values must be gone in the profile, the key table and the
    // settings. The client path is taken over although its row is hidden for provider 1.
    child<QLineEdit>(keyOnly, "keyField")->setText("  k2  ");
    child<QLineEdit>(keyOnly, "baseUrlField")->setText("  http://localhost:8000/v1 ");
    child<QLineEdit>(keyOnly, "cliPathField")->setText(" /usr/local/bin/x ");
    outcome = acceptConnections(ConnectionsDialog::SavedAndCheck, keyOnly.chosenProfile(), profile, keys);
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.check);
    EXPECT_EQ(profile.apiKey, "k2");
    EXPECT_EQ(profile.baseUrl, "http://localhost:8000/v1");
    EXPECT_EQ(profile.cliPath, "/usr/local/bin/x");
    EXPECT_EQ(keys.value(1), "k2");
    // The stored profile is read back with address, model and client path. The key is checked only
    // in the profile and the table above.
    const StoredProfile stored = storedProfile(1);
    EXPECT_EQ(stored.url, "http://localhost:8000/v1");
    EXPECT_EQ(stored.model, "m");
    EXPECT_EQ(stored.cli, "/usr/local/bin/x");
    EXPECT_EQ(storedProvider(), 1);

    ConnectionsDialog keyChanged(profile, keys, nullptr);
    // The key is the only difference here. It must be reported as a change even though no stored
    // setting differs.
    child<QLineEdit>(keyChanged, "keyField")->setText("k3");
    EXPECT_TRUE(
        acceptConnections(ConnectionsDialog::Saved, keyChanged.chosenProfile(), profile, keys).changed);
}

TEST_F(ConnectionsTest, ClientModelFromTheList) {
    ProviderProfile profile{3, {}, "gpt-5", {}, {}};
    QHash<int, QString> keys;
    {
        // Each dialog lives in its own block and is built from the profile that the previous step
        // updated.
        ConnectionsDialog dialog(profile, keys, nullptr);
        auto* list = child<QComboBox>(dialog, "modelList");
        EXPECT_EQ(list->currentText(), "gpt-5");
        // The first entry stands for an empty model ID. Its label must not end up in the profile
        // or the settings as if it were a model.
        list->setCurrentIndex(0);  // "CLI default"
        acceptConnections(ConnectionsDialog::Saved, dialog.chosenProfile(), profile, keys);
        EXPECT_EQ(profile.model, "");
        EXPECT_EQ(storedProfile(3).model, "");
    }
    {
        ConnectionsDialog dialog(profile, keys, nullptr);
        // The list is editable, so an ID that is not among its entries can be typed. It is trimmed
        // like the other fields.
        child<QComboBox>(dialog, "modelList")->setEditText("  o4-mini ");
        acceptConnections(ConnectionsDialog::Saved, dialog.chosenProfile(), profile, keys);
        EXPECT_EQ(profile.model, "o4-mini");
    }
}

TEST_F(ConnectionsTest, NoDialogSequenceStoresAKey) {
    ProviderProfile profile;
    QHash<int, QString> keys;
    const char* secrets[] = {"sk-one-secret", "sk-two-secret", "sk-three-secret"};
    // Runs through the three providers that show a key field, each with its own secret, and
    // carries profile and keys from one dialog to the next. The middle dialog is cancelled, so its
    // key must be missing from the table as well.
    for (int provider = 0; provider < 3; ++provider) {
        ConnectionsDialog dialog(profile, keys, nullptr);
        child<QComboBox>(dialog, "providerList")->setCurrentIndex(provider);
        child<QLineEdit>(dialog, "modelField")->setText("m");
        child<QLineEdit>(dialog, "keyField")->setText(secrets[provider]);
        acceptConnections(provider == 1 ? ConnectionsDialog::Cancelled : ConnectionsDialog::Saved,
                          dialog.chosenProfile(), profile, keys);
    }
    EXPECT_EQ(keys, (QHash<int, QString>{{0, "sk-one-secret"}, {2, "sk-three-secret"}}));
    QSettings stored;
    // Looks at the settings in two ways: here by each stored value, and below in the raw files,
    // where a secret inside a longer text would be found too.
    for (const QString& name : stored.allKeys()) {
        for (const char* secret : secrets) {
            EXPECT_NE(stored.value(name).toString(), secret) << name.toStdString();
        }
    }
    for (const char* secret : secrets) {
        EXPECT_FALSE(settingsFilesContain(secret)) << secret;
    }
    EXPECT_TRUE(settingsFilesContain("assistant"));  // the files were searched
}

TEST_F(ConnectionsTest, ConfigureRunsTheDialogModally) {
    ProviderProfile profile{1, {}, "m", {}, {}};
    QHash<int, QString> keys;
    QWidget parent;
    // configureConnections blocks until the dialog closes, so the steps are queued beforehand and
    // run inside the dialog's own event loop. The click on the button is what lets the call
    // return.
    QTimer::singleShot(0, &parent, [&parent] {
        auto* dialog = parent.findChild<ConnectionsDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("modelField")->setText(" other ");
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "Save and Check") {
                button->click();
            }
        }
    });
    // Returns after the click above. This button must yield all three flags: accepted, changed
    // because of the new model, and check.
    const ConnectionsOutcome outcome = configureConnections(&parent, profile, keys);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.check);
    EXPECT_EQ(profile.model, "other");
}

TEST(CliModelList, EntriesSelectionAndTypedModels) {
    // Besides the texts and IDs of the entries, a case names the selected index and the text in
    // the edit field, which differ in meaning when the current model is not in the list.
    struct Case {
        const char* name;
        const char* models;
        const char* current;
        bool codex;
        QStringList texts;
        QStringList data;
        int selected;
        const char* editText;
    };
    // For codex the ID is "model" if that is a string, otherwise "id": the number 7 is passed over
    // and "o4" used. For claude it is "value", where "default" and empty values are left out and
    // the first of two equal ones stays. Without a display name the ID is shown. An unlisted
    // current model gives index -1 but stays in the edit field.
    const Case cases[] = {
        {"codex model or id",
         R"([{"model":"gpt-5","displayName":"GPT-5"},{"id":"o3"},{"model":7,"id":"o4"}])",
         "o3",
         true,
         {"CLI default", "GPT-5", "o3", "o4"},
         {"", "gpt-5", "o3", "o4"},
         2,
         "o3"},
        {"claude default and duplicates",
         R"([{"value":"default","displayName":"Default"},{"value":"opus","displayName":"Opus"},)"
         R"({"value":"opus","displayName":"Again"},{"value":""}])",
         "",
         false,
         {"CLI default", "Opus"},
         {"", "opus"},
         0,
         "CLI default"},
        {"claude reads value not model",
         R"([{"model":"x"},{"value":"haiku"}])",
         "sonnet",
         false,
         {"CLI default", "haiku"},
         {"", "haiku"},
         -1,
         "sonnet"},
        {"no display names",
         R"([{"value":"a"},{"value":"b","displayName":""}])",
         "b",
         false,
         {"CLI default", "a", "b"},
         {"", "a", "b"},
         2,
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox list;
        list.setEditable(true);
        list.setInsertPolicy(QComboBox::NoInsert);
        // Left over from an earlier fill. It must be gone afterwards, because filling replaces the
        // entries instead of adding to them.
        list.addItem("stale");
        fillCliModelList(&list, QJsonDocument::fromJson(c.models).array(), c.current, c.codex);
        QStringList texts, data;
        for (int i = 0; i < list.count(); ++i) {
            texts << list.itemText(i);
            data << list.itemData(i).toString();
            // The first entry has no model ID to show, so the tooltip is checked from the second
            // on. There it gives the ID behind the display name.
            if (i > 0) {
                EXPECT_EQ(list.itemData(i, Qt::ToolTipRole).toString(), data.last());
            }
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(list.currentIndex(), c.selected);
        EXPECT_EQ(list.currentText(), c.editText);
        // Reading the choice back must return the model that was passed in, also when it is not
        // listed, and an empty one when "CLI default" is selected.
        EXPECT_EQ(chosenCliModel(&list), QString(c.current));
    }
}

TEST_F(ConnectionsTest, BrowseReplacesTheClientPathUnlessCancelled) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("my-client");
    // The file has to exist, since the picker is to accept it as a selection.
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ConnectionsDialog dialog({codexProvider, {}, {}, {}, "/old/path"}, {}, nullptr);
    auto* cliPath = child<QLineEdit>(dialog, "cliPathField");
    // The button is found by its visible text, so a changed label, including the ellipsis
    // character, would make this lookup fail.
    QPushButton* browse = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Browse…") {
            browse = button;
        }
    }
    ASSERT_NE(browse, nullptr);
    // The cancelled round comes first, while the old path is still in the field. The accepted
    // round then replaces it.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QString title;
        // The click below blocks while the picker is open, so this runs from the picker's event
        // loop. The captured locals are still alive then, for the same reason.
        QTimer::singleShot(0, &dialog, [&] {
            auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            title = picker->windowTitle();
            if (accept) {
                picker->selectFile(chosen);
                // QFileDialog declares accept as protected. The call through QDialog is allowed
                // and, being virtual, still runs the file dialog's own version, which takes the
                // selection.
                static_cast<QDialog*>(picker)->accept();
            } else {
                picker->reject();
            }
        });
        browse->click();
        EXPECT_EQ(title, "Select AI Client");
        EXPECT_EQ(cliPath->text(), accept ? chosen : QString("/old/path"));
    }
}

}  // namespace
