/*
 * Answers status queries from the activity_ counters and from helpers that keep the texts. A text
 * reaches a caller's buffer in two calls: the first composes and keeps it and reports its length
 * with the NUL, the second copies it out. A node's cook output also passes from here to the
 * console.
 */
#include "session/session.h"

namespace zv {

int32_t Session::getStatus(int32_t type) const {
    return StatusTexts::getStatus(activity_, type);
}

int32_t Session::sessionCookState() const {
    return zv::sessionCookState(activity_);
}

int32_t Session::lastCookResult() const {
    return activity_.lastCookResult.load();
}

TrackedString Session::composeStatusString(int32_t type, int32_t) const {
    return status_.composeStatusString(activity_, type);
}

bool Session::cacheStatusString(int32_t type, int32_t verbosity, int32_t* length) {
    return status_.cacheStatusString(activity_, type, verbosity, length);
}

bool Session::copyCachedStatusString(int32_t type, char* out, int32_t size) const {
    return status_.copyCachedStatusString(type, out, size);
}

bool Session::composeNodeCookResult(int32_t id, int32_t verbosity, int32_t* length) {
    if (!length) {
        return false;
    }
    TrackedVector<NodeMessage> messages;
    {
        std::lock_guard lock(nodeTableMutex_);
        const NodeBase* node = getNodeLocked(id);
        if (!node) {
            return false;
        }
        // Copied under the lock because the node belongs to the table; the text is then composed
        // from the copy, without holding up other users of the table.
        messages = node->messages();
    }
    *length = composedCookResult_.store(ComposedCookResult::composeText(messages, verbosity));
    return true;
}

bool Session::copyComposedCookResult(char* out, int32_t size) const {
    return composedCookResult_.copy(out, size);
}

void Session::setLastApiMessage(std::string_view text) {
    status_.setLastApiMessage(text);
}

int32_t Session::issueString(int32_t nodeId, uint64_t key, std::string_view text) {
    return issuedStrings_.issueString(nodeId, key, text);
}

void Session::releaseIssuedStrings(int32_t nodeId) {
    issuedStrings_.releaseIssuedStrings(nodeId);
}

// Print text and the suppressed count are taken and reset, so the next flush reports only what is
// new. The messages stay on the node, where composeNodeCookResult reads them.
void Session::flushCookToConsole(int32_t id, NodeBase& node) {
    const double now = channels_.time();
    TrackedString print = std::move(node.printText());
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    node.printText().clear();
    const int64_t suppressed = node.suppressedPrints();
    node.setSuppressedPrints(0);
    console_.addPrintOutput(id, now, print, suppressed);
    console_.addNodeMessages(id, now, node.messages());
}

}  // namespace zv
