// The assistant's chat panel beside the network editor: the transcript, the message field,
// the Build/Ask switch and the conversation with the active provider. It learns about the
// network and applies proposals only through the two callbacks it is given.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "assistant/chat_message.h"
#include "assistant/provider_profile.h"

class QHBoxLayout;
class QLabel;
class QMimeData;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTextBrowser;
class QTimer;

namespace graphassistant {

class ActivitySpinner;
class CliClient;
class Composer;
class HttpClient;

class AssistantPanel : public QWidget {
public:
    using ChatMessage = graphassistant::ChatMessage;
    using ImageAttachment = graphassistant::ImageAttachment;
    // The live context of the shown network, with "operators" and "network".
    using ContextProvider = std::function<QJsonObject()>;
    // (context of the request, proposal, warnings, needsRepair) → error text, empty when applied.
    using ProposalApplier =
        std::function<QString(const QJsonObject&, const QJsonObject&, QList<QString>&, bool&)>;

    AssistantPanel(ContextProvider contextProvider, ProposalApplier applyProposal, QWidget* parent);
    ~AssistantPanel() override;

    void updateConnectionLabel();
    // A new chat; keepDraft keeps the composer's text.
    void reset(bool keepDraft);
    // The "AI Connections" dialog; stores an accepted profile and checks it when asked to.
    void configure();
    void send();
    void cancel();
    // Applies the deletion or spare-parameter proposal that awaits review.
    void applyReviewedEdit();
    QString providerName() const;
    void checkConnection();
    void fail(const QString& text);
    void setBusy(bool busy);
    void message(const QString& sender, const QString& text, bool mine,
                 const QList<ImageAttachment>& images = {});
    // The "Attach" button's file dialog.
    void chooseImages();
    // Attaches image files in order, at most four pending images in all.
    void attachFiles(const QStringList& paths);
    // Normalises one image and adds it to the pending images.
    void attachImage(const QImage& image, const QString& name);
    // Image files or image data of a paste or drop; whether the data was taken.
    bool pasteImages(const QMimeData* data);
    void updateImageTray();
    // The image at its size, or fitted to most of the screen, in a modal dialog.
    void previewImage(const ImageAttachment& image);
    // Sends the conversation, then the repair messages, with the system text of the mode.
    void requestConversation();
    // Every provider reply ends here: a connection check, an answer or a proposal.
    void complete(const QString& reply);
    // Sends a failed build back to the model with the diagnostic, three attempts in all.
    void repairBuild(const QString& previousReply, const QString& diagnostic);

    const QList<ChatMessage>& conversationMessages() const { return conversation; }
    const QList<ChatMessage>& repairConversation() const { return repairMessages; }
    const QJsonObject& contextSnapshot() const { return context; }
    const ProviderProfile& activeProfile() const { return profile; }
    const QJsonObject& proposalUnderReview() const { return pendingProposal; }
    const QList<ImageAttachment>& pendingAttachments() const { return pendingImages; }
    const QHash<QUrl, ImageAttachment>& transcriptAttachments() const { return transcriptImages; }
    bool isBusy() const;

private:
    void placeholderForMode(bool build);
    void focusComposer();
    void timedOut();
    void appendReply(const QString& reply);
    void reviewSpareEdit(const QJsonObject& proposal, const QString& proposalMessage);
    void reviewDeletion(const QJsonObject& proposal, const QString& proposalMessage);
    // Puts a validated deletion or spare-parameter proposal up for review.
    void offerReview(const QJsonObject& proposal, const QString& proposalMessage, const QString& summary,
                     const QString& buttonText);
    void dropReview();

    ContextProvider contextProvider;
    ProposalApplier applyProposal;
    QTextBrowser* transcript = nullptr;
    Composer* composer = nullptr;
    QRadioButton* buildButton = nullptr;
    QRadioButton* askButton = nullptr;
    QLabel* connectionLabel = nullptr;
    QLabel* statusLabel = nullptr;
    ActivitySpinner* spinner = nullptr;
    QPushButton* connectionsButton = nullptr;
    QPushButton* attachButton = nullptr;
    QScrollArea* imageTray = nullptr;
    QHBoxLayout* imageTrayLayout = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* reviewButton = nullptr;
    QPushButton* newChatButton = nullptr;
    HttpClient* http = nullptr;
    CliClient* cli = nullptr;
    QTimer* responseTimer = nullptr;
    ProviderProfile profile;
    bool buildRequest = true;
    bool checkingConnection = false;
    QHash<int, QString> apiKeys;
    QJsonObject context;
    QJsonObject pendingProposal;
    QList<ChatMessage> conversation;
    QList<ChatMessage> repairMessages;
    QList<ImageAttachment> pendingImages;
    QHash<QUrl, ImageAttachment> transcriptImages;
};

}  // namespace graphassistant
