/*
 * Runs a chat with a language model in one widget: it lays out the controls, turns a draft into a
 * provider request and writes both sides into the transcript. send() checks the draft, takes a
 * fresh context snapshot, extends the conversation and hands over to requestConversation(), which
 * starts the response timer and picks the command-line or HTTP client. Both clients answer through
 * callbacks into complete() or fail(). setBusy() locks the controls while a request runs, and the
 * send button's enabled state doubles as the busy flag. A proposal under review waits in
 * pendingProposal until it is applied or dropped.
 */
#include "assistant/assistant_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "assistant/cli_client.h"
#include "assistant/connections_dialog.h"
#include "assistant/conversation_request.h"
#include "assistant/http_client.h"
#include "assistant/image_attachment.h"
#include "assistant/key_mask.h"

namespace graphassistant {

namespace {

// Compared with QString::size(), which counts 16-bit units. Exactly 16000 still passes send(),
// whose error text spells out the same number and has to change together with this one.
constexpr qsizetype messageLimit = 16000;
// A request carries at most the 11 newest messages.
constexpr qsizetype conversationLimit = 12;

// The selectors match object names and the "primary" property set in the constructor, in
// updateConnectionLabel()'s siblings for the image tray and in previewImage(); renaming one there
// without changing it here silently loses its styling.
const char* const panelStyle =
    "#graphAssistant, #assistantImageTray, #assistantImageViewport, #assistantImageContents, "
    "#assistantImagePreview { background: #232529; color: #eef0f4; }\n"
    "#graphAssistant QTextBrowser { background: #1b1d21; border: 1px solid #353941; border-radius: 9px; }\n"
    "#graphAssistant QPlainTextEdit { background: #2b2e34; border: 1px solid #424852; border-radius: 8px; "
    "padding: 6px; color: #f3f5f8; }\n"
    "#graphAssistant QPushButton, #graphAssistant QToolButton { background: transparent; border: 1px solid "
    "transparent; border-radius: 5px; color: #eef0f4; }\n"
    "#graphAssistant QPushButton { padding: 5px 10px; }\n"
    "#graphAssistant QPushButton[primary=\"true\"] { color: #8eb6ff; font-weight: bold; }\n"
    "#graphAssistant QPushButton:hover, #graphAssistant QToolButton:hover { color: #c3d9ff; }\n"
    "#graphAssistant QPushButton:focus, #graphAssistant QToolButton:focus { border-color: #7185a5; }\n"
    "#graphAssistant QPushButton:disabled, #graphAssistant QToolButton:disabled { color: #818894; }\n"
    "#graphAssistant QRadioButton:checked { color: #8eb6ff; font-weight: bold; }\n"
    "#graphAssistant QRadioButton:disabled { color: #818894; }";

}  // namespace

// The message field: Return or Enter alone submits, every other key edits; pasted or
// dropped images go to the panel, everything else is edited as text.
class Composer : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // May stay unset; keyPressEvent() then swallows a submitting Return without doing anything.
    std::function<void()> onSubmit;
    // Returns true when it has taken the data, which keeps insertFromMimeData() from inserting it
    // as text as well.
    std::function<bool(const QMimeData*)> onPaste;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool submitKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out
        // before the test for "no modifiers". Shift+Return keeps its modifier, fails the test and
        // reaches the base class as an edit.
        if (submitKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (onSubmit) {
                onSubmit();
            }
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    bool canInsertFromMimeData(const QMimeData* source) const override {
        if (source == nullptr) {
            return false;
        }
        // Qt asks this before it accepts a drop or offers Paste. The base class looks for text, so
        // image data is accepted here and links to attachable files just below.
        if (source->hasImage()) {
            return true;
        }
        for (const QUrl& url : source->urls()) {
            if (isAttachableUrl(url)) {
                return true;
            }
        }
        return QPlainTextEdit::canInsertFromMimeData(source);
    }

    // Only text is inserted: a paste of data without any (an empty clipboard) inserts nothing,
    // where Qt's own insertion would fail on it.
    void insertFromMimeData(const QMimeData* source) override {
        // The order of the tests matters: null is ruled out before onPaste() reads the data, and
        // images are offered before the text test, because a copied picture may carry no text at
        // all.
        if (source == nullptr || (onPaste && onPaste(source)) || source->text().isEmpty()) {
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }
};

// Twelve ticks turning while the panel waits.
class ActivitySpinner : public QWidget {
public:
    explicit ActivitySpinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        // Twelve steps of 80 ms give one full turn in 960 ms.
        timer.setInterval(80);
        connect(&timer, &QTimer::timeout, this, [this] {
            step = (step + 1) % 12;
            update();
        });
    }

    // Public because setBusy() starts and stops it, so that a hidden spinner causes no repaints.
    QTimer timer;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(8, 8);
        for (int n = 12; n >= 1; --n) {
            QColor color(QStringLiteral("#8eb6ff"));
            // Opacity runs from 255 down to 255 - 11 * 17 = 68. At step 0 the first tick drawn (n
            // = 12) is the brightest and the next one clockwise (n = 11) the faintest; each step
            // moves the bright tick 30 degrees clockwise with the fading tail behind it.
            color.setAlpha(255 - ((n + step) % 12) * 17);
            painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -4), QPointF(0, -7));
            painter.rotate(30);
        }
    }

private:
    int step = 0;
};

AssistantPanel::AssistantPanel(ContextProvider contextProvider, ProposalApplier applyProposal,
                               QWidget* parent)
    : QWidget(parent), contextProvider(std::move(contextProvider)), applyProposal(std::move(applyProposal)) {
    // In this body the names contextProvider and applyProposal mean the constructor's parameters,
    // which have already been moved from; code here that needs the callbacks must go through
    // this->.
    transcript = new QTextBrowser(this);
    composer = new Composer(this);
    buildButton = new QRadioButton(tr("Build"), this);
    askButton = new QRadioButton(tr("Ask"), this);
    connectionLabel = new QLabel(this);
    statusLabel = new QLabel(this);
    spinner = new ActivitySpinner(this);
    connectionsButton = new QPushButton(tr("Connections"), this);
    attachButton = new QPushButton(tr("Attach"), this);
    imageTray = new QScrollArea(this);
    sendButton = new QPushButton(tr("Send"), this);
    stopButton = new QPushButton(tr("Stop"), this);
    reviewButton = new QPushButton(this);
    reviewButton->setObjectName(QStringLiteral("assistantReviewButton"));
    newChatButton = new QPushButton(tr("New Chat"), this);
    http = new HttpClient(this);
    cli = new CliClient(this);
    responseTimer = new QTimer(this);
    responseTimer->setObjectName(QStringLiteral("assistantResponseTimer"));
    responseTimer->setSingleShot(true);

    setObjectName(QStringLiteral("graphAssistant"));
    setMinimumWidth(310);
    setStyleSheet(QString::fromLatin1(panelStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 12, 11, 11);
    auto* top = new QHBoxLayout();
    top->addWidget(connectionLabel, 1);
    top->addWidget(newChatButton);
    top->addWidget(connectionsButton);
    layout->addLayout(top);
    // With link opening off, a click on a thumbnail emits anchorClicked without the browser trying
    // to load the address and replacing the transcript.
    transcript->setOpenLinks(false);
    transcript->setOpenExternalLinks(false);
    layout->addWidget(transcript, 1);
    auto* status = new QHBoxLayout();
    status->addWidget(spinner);
    status->addWidget(statusLabel, 1);
    statusLabel->setWordWrap(true);
    spinner->hide();
    statusLabel->hide();
    layout->addLayout(status);
    layout->addWidget(reviewButton, 0, Qt::AlignRight);
    imageTray->setObjectName(QStringLiteral("assistantImageTray"));
    imageTray->viewport()->setObjectName(QStringLiteral("assistantImageViewport"));
    imageTray->setFrameShape(QFrame::NoFrame);
    imageTray->setWidgetResizable(true);
    imageTray->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imageTray->setFixedHeight(86);
    auto* trayContents = new QWidget(imageTray);
    trayContents->setObjectName(QStringLiteral("assistantImageContents"));
    imageTrayLayout = new QHBoxLayout(trayContents);
    imageTrayLayout->setContentsMargins(0, 0, 0, 0);
    imageTrayLayout->setSpacing(6);
    imageTray->setWidget(trayContents);
    imageTray->hide();
    layout->addWidget(imageTray);
    composer->setFixedHeight(82);
    composer->setPlaceholderText(tr("Describe what to build…"));
    layout->addWidget(composer);
    auto* bottom = new QHBoxLayout();
    buildButton->setChecked(true);
    buildButton->setToolTip(tr("Build an editable graph from your request."));
    askButton->setToolTip(tr("Ask about the active network."));
    bottom->addWidget(buildButton);
    bottom->addWidget(askButton);
    attachButton->setToolTip(tr("Attach images, or paste or drop them into the message field"));
    bottom->addWidget(attachButton);
    bottom->addStretch();
    bottom->addWidget(stopButton);
    bottom->addWidget(sendButton);
    layout->addLayout(bottom);

    sendButton->setProperty("primary", true);
    reviewButton->setProperty("primary", true);
    reviewButton->hide();
    stopButton->hide();

    profile = loadProfile();
    updateConnectionLabel();
    // Has to follow the layout code, since reset() reaches into the transcript, the composer, the
    // tray's layout and the review button.
    reset(false);

    composer->onSubmit = [this] {
        send();
    };
    composer->onPaste = [this](const QMimeData* data) {
        return pasteImages(data);
    };
    // Both clients report to the same two methods, so the handling of a reply does not depend on
    // the transport. The callbacks hold a bare pointer to the panel and must not run after it is
    // gone.
    http->complete = [this](const QString& reply) {
        complete(reply);
    };
    http->fail = [this](const QString& text) {
        fail(text);
    };
    cli->complete = [this](const QString& reply) {
        complete(reply);
    };
    cli->fail = [this](const QString& text) {
        fail(text);
    };
    connect(connectionsButton, &QPushButton::clicked, this, &AssistantPanel::configure);
    connect(attachButton, &QPushButton::clicked, this, &AssistantPanel::chooseImages);
    connect(transcript, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Thumbnails are found by the address that message() registered; a link without an entry
        // is ignored.
        const auto found = transcriptImages.constFind(link);
        if (found != transcriptImages.constEnd()) {
            previewImage(*found);
        }
    });
    connect(sendButton, &QPushButton::clicked, this, &AssistantPanel::send);
    connect(stopButton, &QPushButton::clicked, this, &AssistantPanel::cancel);
    connect(reviewButton, &QPushButton::clicked, this, &AssistantPanel::applyReviewedEdit);
    connect(newChatButton, &QPushButton::clicked, this, [this] { reset(false); });
    connect(buildButton, &QRadioButton::toggled, this, &AssistantPanel::placeholderForMode);
    connect(responseTimer, &QTimer::timeout, this, &AssistantPanel::timedOut);
}

AssistantPanel::~AssistantPanel() {
    // The child objects are deleted by the base class destructor, when the panel's own members no
    // longer exist. Cancelling here stops the HTTP request while its callbacks still have a whole
    // panel to refer to.
    http->cancel();
    // The command-line client, a child, kills a client in flight and waits for it when it goes.
}

void AssistantPanel::updateConnectionLabel() {
    connectionLabel->setText(profile.model.isEmpty() ? providerName() : profile.model);
    // The model ID is free text, so it is shown literally and not interpreted as markup.
    connectionLabel->setTextFormat(Qt::PlainText);
    connectionLabel->setToolTip(providerName());
    connectionLabel->setMinimumWidth(0);
    // Ignored lets the layout shrink the label below its text width; a long model ID would
    // otherwise force the whole panel wider. The tooltip still names the provider.
    connectionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void AssistantPanel::reset(bool keepDraft) {
    auto* document = new QTextDocument(transcript);
    document->setDocumentMargin(12);
    // The editor deletes the document it made itself; the panel's own ones go here.
    QTextDocument* previous = transcript->document();
    // Ownership is read before the swap, because setDocument() may delete the old document and its
    // parent could not be asked afterwards.
    const bool ownDocument = previous != nullptr && previous->parent() == transcript;
    transcript->setDocument(document);
    if (ownDocument) {
        delete previous;
    }
    conversation.clear();
    repairMessages.clear();
    transcriptImages.clear();
    // The draft covers the pending images as well as the text, so both survive a change of
    // connection.
    if (!keepDraft) {
        pendingImages.clear();
        composer->clear();
        updateImageTray();
    }
    dropReview();
    // The greeting goes to the transcript but not into conversation, so it is not part of what is
    // sent to the model.
    message(tr("Zorvan Assistant"),
            tr("Describe a procedural object to build, or ask about the active network."), false);
}

void AssistantPanel::configure() {
    const ConnectionsOutcome outcome = configureConnections(this, profile, apiKeys);
    if (!outcome.accepted) {
        return;
    }
    updateConnectionLabel();
    // The reset comes before the check, so that the outcome of the check is written into the new
    // transcript and not wiped with the old one.
    if (outcome.changed) {
        reset(true);
    }
    if (outcome.check) {
        checkConnection();
    }
}

QString AssistantPanel::providerName() const {
    return graphassistant::providerName(profile.provider);
}

void AssistantPanel::checkConnection() {
    if (!isProfileReady(profile)) {
        fail(tr("Enter a model ID and any required API key in Connections."));
        return;
    }
    // Marks the coming reply as the answer to a check. cancel() and fail() clear it, so that a
    // later chat reply is not mistaken for one. The conversation itself is left untouched.
    checkingConnection = true;
    setBusy(true);
    statusLabel->setText(tr("Checking %1…").arg(providerName()));
    responseTimer->start(connectionCheckTimeoutMs);
    if (isCliProvider(profile.provider)) {
        cli->requestCli(connectionCheckRequest(), profile);
    } else {
        http->requestHttp(connectionCheckRequest(), profile);
    }
}

void AssistantPanel::send() {
    // Return in the composer calls this directly, and the composer stays usable during a request,
    // so the disabled button alone would not prevent a second send.
    if (!sendButton->isEnabled()) {
        return;
    }
    QString text = composer->toPlainText().trimmed();
    if (text.isEmpty() && pendingImages.isEmpty()) {
        return;
    }
    if (text.size() > messageLimit) {
        fail(tr("The message is too long (maximum 16,000 characters)."));
        return;
    }
    if (!isProfileReady(profile)) {
        // The draft is still in the composer at this point and configure() keeps it, so the user
        // can send again once the connection is set up.
        configure();
        return;
    }
    // One snapshot serves the request and, later, applyReviewedEdit(), so a proposal is applied
    // against the context it was written for.
    context = contextProvider();
    if (context.value(QStringLiteral("operators")).toObject().isEmpty()) {
        fail(tr("Zorvan could not read its operator catalog."));
        return;
    }
    // The mode is fixed for this request; requestConversation() reads the stored value and not the
    // radio button.
    buildRequest = buildButton->isChecked();
    repairMessages.clear();
    if (text.isEmpty()) {
        text = buildRequest ? tr("Build a procedural model based on the attached reference.")
                            : tr("Describe what is visible in the attached image.");
    }
    // A new message withdraws a proposal that was not applied, since the snapshot it belonged to
    // has just been replaced.
    dropReview();
    composer->clear();
    message(tr("You"), text, true, pendingImages);
    // The images are copied into the conversation before pendingImages is cleared, and the tray is
    // rebuilt afterwards to match the empty list.
    conversation.append({QStringLiteral("user"), text, pendingImages});
    pendingImages.clear();
    updateImageTray();
    // Stops at 11 messages: with 13 stored, the two oldest go.
    while (conversation.size() >= conversationLimit) {
        conversation.removeFirst();
    }
    // Trimming can leave a reply without its question at the front, so leading messages of other
    // roles are dropped too. The user message appended above ends the loop at the latest, so the
    // list does not run empty.
    while (!conversation.isEmpty() && conversation.first().role != QLatin1String("user")) {
        conversation.removeFirst();
    }
    setBusy(true);
    statusLabel->setText(
        tr("Waiting for the model · %1").arg(context.value(QStringLiteral("network")).toString()));
    requestConversation();
}

void AssistantPanel::cancel() {
    // Clears the request's state without writing to the transcript; the user's message stays in
    // the conversation and goes out again with the next one.
    checkingConnection = false;
    repairMessages.clear();
    http->cancel();
    cli->cancel();
    setBusy(false);
}

void AssistantPanel::applyReviewedEdit() {
    if (pendingProposal.isEmpty()) {
        return;
    }
    const bool spareEdit = pendingProposal.contains(QStringLiteral("edit_spare"));
    QList<QString> warnings;
    bool needsRepair = false;
    // A copy, so that the object handed to the callback stays intact even if pendingProposal is
    // changed while the callback runs.
    const QJsonObject proposal = pendingProposal;
    const QString error = applyProposal(context, proposal, warnings, needsRepair);
    // Dropped whatever the outcome, so one proposal cannot be applied twice. That is why spareEdit
    // was read beforehand.
    dropReview();
    if (!error.isEmpty()) {
        // Stored as a user message so that the next request tells the model why its proposal
        // failed.
        conversation.append({QStringLiteral("user"), tr("Builder rejected the proposal: %1").arg(error), {}});
        fail(error);
        return;
    }
    if (!warnings.isEmpty()) {
        message(tr("Builder"), warnings.join(QLatin1Char('\n')), false);
    } else if (spareEdit) {
        message(tr("Builder"), tr("Spare parameters updated. Use Undo to restore them."), false);
    } else {
        message(tr("Builder"), tr("Nodes deleted. Use Undo to restore them."), false);
    }
}

void AssistantPanel::dropReview() {
    pendingProposal = {};
    reviewButton->hide();
}

void AssistantPanel::requestConversation() {
    // Starting a running timer restarts it, so each request gets the full time and not what is
    // left from the one before.
    responseTimer->start(conversationRequestTimeoutMs);
    const QList<ChatMessage> request =
        conversationRequest(conversation, repairMessages, context, buildRequest);
    if (isCliProvider(profile.provider)) {
        cli->requestCli(request, profile);
    } else {
        http->requestHttp(request, profile);
    }
}

void AssistantPanel::fail(const QString& text) {
    checkingConnection = false;
    // Ends a repair sequence, so that its messages do not leak into the next request.
    repairMessages.clear();
    setBusy(false);
    // Provider errors can echo parts of a request, so the text passes through the key masking
    // before it reaches the transcript.
    message(tr("Builder"), maskApiKeys(text, profile.apiKey, apiKeys), false);
}

void AssistantPanel::setBusy(bool busy) {
    // Only the stop is handled here; starting is left to the callers, because a connection check
    // and a chat request use different timeouts.
    if (!busy) {
        responseTimer->stop();
    }
    statusLabel->setVisible(busy);
    spinner->setVisible(busy);
    if (busy) {
        spinner->timer.start();
    } else {
        spinner->timer.stop();
    }
    // The composer is left out on purpose of this list, so the next message can be typed during a
    // request; send() and attachFiles() test their buttons themselves.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{sendButton, newChatButton, connectionsButton, attachButton,
                                         reviewButton, imageTray, buildButton, askButton}) {
        widget->setEnabled(!busy);
    }
    stopButton->setVisible(busy);
}

bool AssistantPanel::isBusy() const {
    // Depends on setBusy() keeping the send button in its list. Qt also reports a button as
    // disabled when its parent is, so a disabled panel counts as busy.
    return !sendButton->isEnabled();
}

void AssistantPanel::message(const QString& sender, const QString& text, bool mine,
                             const QList<ImageAttachment>& images) {
    // Escaping comes first; the other way round, the inserted line breaks would be escaped and
    // shown as text.
    QString body = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (!images.isEmpty() && !body.isEmpty()) {
        body += QStringLiteral("<br>");
    }
    for (const ImageAttachment& image : images) {
        // The number is the count of images so far: 0, 1, 2 and so on. It stays unique because
        // entries are removed only by reset(), which replaces the document holding the thumbnails
        // too.
        const QUrl link(QStringLiteral("zorvan-attachment:/%1").arg(transcriptImages.size()));
        transcriptImages.insert(link, image);
        transcript->document()->addResource(QTextDocument::ImageResource, link, image.thumbnail);
        body += QStringLiteral(
                    "<a href=\"%1\"><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\" "
                    "title=\"%4\"></a> ")
                    .arg(link.toString(), QString::number(image.thumbnail.width()),
                         QString::number(image.thumbnail.height()), image.name.toHtmlEscaped());
    }
    // All four values go into a single arg() call, which does not rescan inserted text. Chained
    // calls would replace a "%2" that the user typed.
    const QString bubble =
        QStringLiteral(
            "<table width='100%' cellspacing='0' cellpadding='9'><tr><td bgcolor='%1'><b "
            "style='color:%2'>%3</b><br><span style='color:#edf0f5'>%4</span></td></tr></table><br>")
            .arg(mine ? QStringLiteral("#303b50") : QStringLiteral("#23262c"),
                 mine ? QStringLiteral("#bad1ff") : QStringLiteral("#b9c3d6"), sender.toHtmlEscaped(), body);
    transcript->append(bubble);
    transcript->verticalScrollBar()->setValue(transcript->verticalScrollBar()->maximum());
}

// The Build button's toggled signal fires when it is switched on and when it is switched off, so
// one connection covers both modes.
void AssistantPanel::placeholderForMode(bool build) {
    composer->setPlaceholderText(build ? tr("Describe what to build…") : tr("Ask about the active network…"));
}

void AssistantPanel::focusComposer() {
    composer->setFocus();
}

void AssistantPanel::timedOut() {
    // Cancelling first stops the client, so that a late reply does not follow the error message.
    cancel();
    fail(tr("The provider took too long to respond."));
}

}  // namespace graphassistant
