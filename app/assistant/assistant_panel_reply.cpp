// What a provider's reply means for the panel: a connection check, an answer, a question or
// a build proposal, and the repair round trips of a build that failed.
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <QPushButton>

#include "assistant/assistant_panel.h"
#include "assistant/deletion.h"
#include "assistant/reply_clean.h"
#include "assistant/spare_edit.h"
#include "assistant/validate_plan.h"

namespace graphassistant {

namespace {

// Counted in UTF-16 units, as QString::left does. The cap applies to the copies kept in the
// conversation and in the repair messages; parsing and display use the full reply.
constexpr qsizetype storedReplyLimit = 24000;
constexpr qsizetype kReplyDiagnosticLimit = 6000;
// The first build plus two repairs. Changing it moves the message limit below with it.
constexpr int buildAttempts = 3;
// Each repair adds two messages; four mean that the last attempt failed too.
constexpr qsizetype lastAttemptMessages = 2 * (buildAttempts - 1);

// Text that does not parse, or that parses to an array, gives an empty object, so lookups on the
// result yield undefined values instead of failing.
QJsonObject replyObject(const QString& reply) {
    return QJsonDocument::fromJson(cleanModelReply(reply).toUtf8()).object();
}

// Needed beside replyObject, which returns the same empty object for a reply of {} and for plain
// prose.
bool isReplyObject(const QString& reply) {
    return QJsonDocument::fromJson(cleanModelReply(reply).toUtf8()).isObject();
}

QString repairPrompt() {
    return QStringLiteral(
        "Zorvan rejected the previous build attempt. The failed nodes were not added to the editor. Correct "
        "the "
        "underlying problem and return a complete replacement build JSON for the original request. Preserve "
        "the "
        "requested geometry and use only the operator catalog. Fix upstream geometry when needed. Do not "
        "switch "
        "to a deletion or parameter-edit operation. Builder diagnostic:\n%1");
}

QString builtSummary(const QJsonObject& proposal) {
    QString text = proposal.value(QStringLiteral("message")).toString();
    if (text.isEmpty()) {
        text = QObject::tr("Graph built.");
    }
    const QJsonArray nodes = proposal.value(QStringLiteral("nodes")).toArray();
    QStringList types;
    for (const QJsonValue& node : nodes) {
        types.append(node.toObject().value(QStringLiteral("type")).toString());
    }
    // The multi-argument arg() fills in all three texts in one pass, so a "%2" inside the model's
    // message stays as it is. Chained single calls would replace it with the node count.
    return QObject::tr("%1\n\nBuilt nodes (%2)\n%3")
        .arg(text, QString::number(nodes.size()), types.join(QStringLiteral(", ")));
}

QString controlsLine(const QJsonArray& controls) {
    QStringList names;
    for (const QJsonValue& item : controls) {
        const QJsonObject control = item.toObject();
        const QJsonValue label = control.value(QStringLiteral("label"));
        // A label counts as soon as it is a string, even an empty one; the name serves when the
        // label is missing or of another type.
        names.append(label.isString() ? label.toString() : control.value(QStringLiteral("name")).toString());
    }
    return QObject::tr("Editable controls: %1").arg(names.join(QStringLiteral(", ")));
}

}  // namespace

void AssistantPanel::appendReply(const QString& reply) {
    conversation.append({QStringLiteral("assistant"), reply.left(storedReplyLimit), {}});
}

// Sorts by the kind of request first and by the content of the reply second. Branches that accept
// the reply call setBusy(false) first, while those that call repairBuild do not, because another
// request may follow.
void AssistantPanel::complete(const QString& reply) {
    const bool check = checkingConnection;
    // Cleared before the reply is judged, so the flag covers one reply whether or not it passes.
    checkingConnection = false;
    if (check) {
        setBusy(false);
        const QJsonValue connected = replyObject(reply).value(QStringLiteral("connected"));
        // Requires a JSON true. The string "true" or the number 1 gets the format message, as does
        // prose.
        message(
            tr("Builder"),
            connected.isBool() && connected.toBool()
                ? tr("%1 responded and returned valid JSON.").arg(providerName())
                : tr("%1 responded. Its reply did not match the requested JSON format.").arg(providerName()),
            false);
        return;
    }
    if (!buildRequest) {
        setBusy(false);
        if (reply.trimmed().isEmpty()) {
            fail(tr("The provider returned an empty answer."));
            return;
        }
        appendReply(reply);
        message(tr("Assistant"), reply, false);
        return;
    }
    // An unparsable reply uses up a build attempt just as a failed graph does.
    if (!isReplyObject(reply)) {
        repairBuild(reply, tr("Expected a JSON object with the complete graph."));
        return;
    }
    const QJsonObject proposal = replyObject(reply);
    const QString proposalMessage = proposal.value(QStringLiteral("message")).toString();
    const bool spareEdit = proposal.contains(QStringLiteral("edit_spare"));
    // With both keys present the parameter edit wins and the deletion is not looked at.
    if (spareEdit || proposal.contains(QStringLiteral("delete"))) {
        // A non-empty list means that an earlier build attempt failed. The repair prompt forbids
        // switching to edits or deletions, so such a reply costs another attempt.
        if (!repairMessages.isEmpty()) {
            repairBuild(reply, tr("A build repair must only propose new nodes."));
            return;
        }
        setBusy(false);
        appendReply(reply);
        if (spareEdit) {
            reviewSpareEdit(proposal, proposalMessage);
        } else {
            reviewDeletion(proposal, proposalMessage);
        }
        return;
    }
    const QJsonValue nodes = proposal.value(QStringLiteral("nodes"));
    // An empty node list with a message is a question or an explanation, not a graph. An empty
    // list without a message, or no list at all, goes on to validatePlan.
    if (nodes.isArray() && nodes.toArray().isEmpty() && !proposalMessage.isEmpty()) {
        if (!repairMessages.isEmpty()) {
            repairBuild(reply, tr("The reply did not contain a replacement graph."));
            return;
        }
        setBusy(false);
        appendReply(reply);
        message(tr("Assistant"), proposalMessage, false);
        return;
    }
    const bool atRoot = context.value(QStringLiteral("network")).toString() == QLatin1String("/obj");
    const QJsonArray existing = atRoot ? QJsonArray() : context.value(QStringLiteral("nodes")).toArray();
    const QString problem =
        validatePlan(proposal, context.value(QStringLiteral("operators")).toObject(), existing);
    if (!problem.isEmpty()) {
        repairBuild(reply, problem);
        return;
    }
    QList<QString> warnings;
    bool needsRepair = false;
    const QString error = applyProposal(context, proposal, warnings, needsRepair);
    if (!error.isEmpty()) {
        // An error goes back to the model just when applyProposal sets needsRepair; otherwise it
        // is reported and no further attempt is made.
        if (needsRepair) {
            repairBuild(reply, error);
        } else {
            fail(error);
        }
        return;
    }
    setBusy(false);
    // Emptied so that the next build has its full three attempts and a later edit or deletion is
    // not refused as part of a repair. The conversation gets the reply that worked, not the failed
    // ones.
    repairMessages.clear();
    appendReply(reply);
    message(tr("Assistant"), builtSummary(proposal), false);
    const QJsonArray controls = proposal.value(QStringLiteral("controls")).toArray();
    if (!controls.isEmpty()) {
        message(tr("Builder"), controlsLine(controls), false);
    }
}

// Changes no parameter. The edits are checked against the spare_targets of the context, listed as
// "node · name" lines and left for the review button. A failed check is reported without a repair
// round.
void AssistantPanel::reviewSpareEdit(const QJsonObject& proposal, const QString& proposalMessage) {
    const QString error =
        validateSpareEdits(proposal, context.value(QStringLiteral("spare_targets")).toArray());
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    QStringList lines;
    for (const QJsonValue& item : proposal.value(QStringLiteral("edit_spare")).toArray()) {
        const QJsonObject edit = item.toObject();
        lines.append(QStringLiteral("%1 · %2").arg(edit.value(QStringLiteral("node")).toString(),
                                                   edit.value(QStringLiteral("name")).toString()));
    }
    offerReview(proposal, proposalMessage,
                tr("Proposed parameter edits\n%1").arg(lines.join(QLatin1Char('\n'))),
                tr("Review Parameter Edits"));
}

// Deletes nothing. The paths are checked against the nodes of the context before they are offered,
// and a failed check ends here.
void AssistantPanel::reviewDeletion(const QJsonObject& proposal, const QString& proposalMessage) {
    const QString error = validateDeletion(proposal, context.value(QStringLiteral("nodes")).toArray());
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    QStringList paths;
    for (const QJsonValue& item : proposal.value(QStringLiteral("delete")).toArray()) {
        paths.append(item.toString());
    }
    offerReview(proposal, proposalMessage, tr("Proposed for deletion\n%1").arg(paths.join(QLatin1Char('\n'))),
                tr("Review Deletion"));
}

void AssistantPanel::offerReview(const QJsonObject& proposal, const QString& proposalMessage,
                                 const QString& summary, const QString& buttonText) {
    if (!proposalMessage.isEmpty()) {
        message(tr("Assistant"), proposalMessage, false);
    }
    message(tr("Builder"), summary, false);
    // Holds the one proposal under review; a later offer replaces it together with the button
    // text.
    pendingProposal = proposal;
    reviewButton->setText(buttonText);
    reviewButton->show();
}

// Records the failed attempt and asks again. With a limit of four messages, the first failure
// finds 0 and leaves 2, the second finds 2 and leaves 4, and the third finds 4 and gives up. The
// messages must be added in pairs, or this count no longer matches the attempts.
void AssistantPanel::repairBuild(const QString& previousReply, const QString& diagnostic) {
    if (repairMessages.size() >= lastAttemptMessages) {
        fail(tr("Could not build a working graph after %1 attempts.").arg(buildAttempts));
        return;
    }
    repairMessages.append(
        {QStringLiteral("assistant"),
         previousReply.isEmpty() ? QStringLiteral("[No reply]") : previousReply.left(storedReplyLimit),
         {}});
    repairMessages.append(
        {QStringLiteral("user"), repairPrompt().arg(diagnostic.left(kReplyDiagnosticLimit)), {}});
    requestConversation();
}

}  // namespace graphassistant
