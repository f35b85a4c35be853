/*
 * Keeps one string-table handle per node id and issue key in a nested map guarded by one mutex.
 * Issuing again swaps the handle in the slot, and releasing a node gives its handles back to the
 * table.
 */
#include "session/issued_strings.h"

namespace zv {

uint64_t expressionIssueIndex(std::string_view parmName, int32_t component) {
    // 64-bit FNV-1a.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : parmName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    // The multiplication clears the low 8 bits, so components 0 to 255 of one name get different
    // indexes.
    return ((hash * 256) ^ static_cast<uint32_t>(component)) & kIssueIndexMask;
}

IssuedStrings::IssuedStrings(StringsTable& strings) : strings(strings) {}

int32_t IssuedStrings::issueString(int32_t nodeId, uint64_t key, std::string_view text) {
    // Added before the slot is touched, so a failed add leaves the earlier handle in place; if the
    // map throws later, the catch gives this one back.
    const int32_t handle = strings.add(text);
    try {
        std::lock_guard lock(issuedStringsMutex);
        int32_t& slot = issuedStrings[nodeId].try_emplace(key, StringsTable::INVALID_HANDLE).first->second;
        if (slot != StringsTable::INVALID_HANDLE) {
            strings.remove(slot);
        }
        slot = handle;
    } catch (...) {
        strings.remove(handle);
        throw;
    }
    return handle;
}

void IssuedStrings::releaseIssuedStrings(int32_t nodeId) {
    std::lock_guard lock(issuedStringsMutex);
    const auto node = issuedStrings.find(nodeId);
    if (node == issuedStrings.end()) {
        return;
    }
    for (const auto& [key, handle] : node->second) {
        strings.remove(handle);
    }
    issuedStrings.erase(node);
}

}  // namespace zv
