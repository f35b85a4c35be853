// An assistant panel talking to the loopback server as the local provider, with a fixed
// context and an applier that records what it is given.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <memory>

#include "app/assistant/support/assistant_test_support.h"
#include "app/assistant/support/loopback_http_server.h"
#include "assistant/assistant_panel.h"

// Builds replies and proposals for a panel whose surroundings are under the test's control. A test
// queues replies and sets the context and the applier's results, and then calls send(). The panel
// fetches the context through one callback, talks to the loopback server and passes a proposal to
// the other callback, which records it. Both callbacks read the fixture's fields when they are
// called, so changes take effect without a new panel.
inline QByteArray openAiReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{
                                                     {"message", QJsonObject{{"content", content}}}}}}})
        .toJson(QJsonDocument::Compact);
}

// A one-box proposal that the fixture's catalogue accepts.
inline QJsonObject boxProposal(const QString& message = {}) {
    // The type has to be a key of "operators" in the context, and "display" names the node's id.
    QJsonObject proposal{{"nodes", QJsonArray{QJsonObject{{"id", "b"}, {"type", "box"}}}}, {"display", "b"}};
    if (!message.isEmpty()) {
        proposal.insert("message", message);
    }
    return proposal;
}

inline QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class PanelTest : public ::testing::Test {
protected:
    struct Applied {
        QJsonObject context;
        QJsonObject proposal;
    };

    void SetUp() override { makePanel(server.baseUrl()); }

    void makePanel(const QString& baseUrl) {
        // The old panel goes first, before the profile is replaced.
        panel.reset();
        // The panel is constructed with callbacks alone, so its provider and address have to be in
        // the stored profile by now.
        graphassistant::storeProfile({graphassistant::localProvider, baseUrl, "m1", {}, {}});
        panel = std::make_unique<graphassistant::AssistantPanel>(
            [this] {
                ++contextCalls;
                return context;
            },
            [this](const QJsonObject& request, const QJsonObject& proposal, QList<QString>& warnings,
                   bool& needsRepair) {
                // Recorded before the outcome is handed back, so an application that reports an
                // error is recorded too.
                applied.append({request, proposal});
                warnings.append(applyWarnings);
                needsRepair = applyNeedsRepair;
                return applyError;
            },
            nullptr);
    }

    // Takes the first editor found in the panel, without a name to tell it from others.
    QPlainTextEdit& composer() { return *panel->findChild<QPlainTextEdit*>(); }
    QString transcript() { return panel->findChild<QTextBrowser*>()->toPlainText().trimmed(); }

    // Types the text and sends it; waits (bounded) for the panel to be idle again.
    void send(const QString& text, bool build = true) {
        setMode(build);
        composer().setPlainText(text);
        panel->send();
        // Not fatal: after a timeout the test goes on to its own checks.
        EXPECT_TRUE(waitIdle());
    }
    void setMode(bool build) {
        for (QRadioButton* button : panel->findChildren<QRadioButton*>()) {
            if (button->text() == (build ? "Build" : "Ask")) {
                button->setChecked(true);
            }
        }
    }
    bool waitIdle() {
        // Returns at once if the panel is idle, as after a send that was refused.
        return QTest::qWaitFor([this] { return !panel->isBusy(); }, 20000);
    }
    void reply(const QString& content) {
        server.enqueue({200, "OK", "application/json", openAiReply(content), {}});
    }
    void replyWith(const QJsonObject& proposal) { reply(compact(proposal)); }

    // The messages that request i carried, the system message first.
    QJsonArray requestMessages(qsizetype i) {
        if (i >= server.requests.size()) {
            ADD_FAILURE() << "no request " << i;
            return {};
        }
        // A body that does not parse gives an empty array.
        return QJsonDocument::fromJson(server.requests[i].body).object().value("messages").toArray();
    }

    TemporarySettings settings;
    LoopbackHttpServer server;
    // The catalogue knows one operator, a box without inputs or parameters. Without "operators"
    // the panel refuses to send.
    QJsonObject context{{"network", "/obj/geo1"},
                        {"nodes", QJsonArray{}},
                        {"operators", QJsonObject{{"box", QJsonObject{{"inputs", QJsonArray{}},
                                                                      {"outputs", QJsonArray{"Output"}},
                                                                      {"params", QJsonObject{}}}}}}};
    int contextCalls = 0;
    QList<Applied> applied;
    QString applyError;
    QList<QString> applyWarnings;
    bool applyNeedsRepair = false;
    // Declared last and so destroyed first, while the server and the fields used by its callbacks
    // still exist.
    std::unique_ptr<graphassistant::AssistantPanel> panel;
};
