/*
 * Tests node names, finds free ones among siblings and rewrites node paths for a node that is
 * about to get another name. A path is split at its slashes and walked from node to node through
 * the child name index, and the segments that land on the target are swapped for the new name.
 * Lists of paths go token by token through the same walk, which handles a single parameter
 * reference. The walk relies on the names in the node table, so the rewriting must run before the
 * target's name changes.
 */
#include "session/session.h"

#include <cctype>
#include <charconv>
#include <unordered_set>

#include "core/valid_utf8.h"
#include "session/session_path_text.h"

namespace zv {

// "." and ".." are refused because path walks read them as "stay here" and "go to the parent". A
// '/' fails the character test, as it would split the name into two segments.
bool isValidNodeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // std::isalnum is undefined for negative values other than EOF, and plain char may be
        // signed.
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '-' && c != '.' && c != '_') {
            return false;
        }
    }
    // A locale whose letters include bytes above 0x7F still gives no name
    // that a document cannot hold.
    return isValidUtf8(name);
}

// Returns the wanted name when it is free, otherwise counts up from its trailing digits: a taken
// "geo" gives "geo1", and a taken "geo09" gives "geo10".
TrackedString Session::uniqueChildNameLocked(int32_t parentId, std::string_view wanted) const {
    if (childByNameLocked(parentId, wanted) < 0) {
        return TrackedString(wanted);
    }
    std::unordered_set<std::string_view, std::hash<std::string_view>, std::equal_to<std::string_view>,
                       TrackingAllocator<std::string_view>>
        taken;
    for (const auto& entry : nodes_) {
        if (entry.second && entry.second->parentId() == parentId) {
            taken.insert(entry.second->name());
        }
    }

    size_t digits = 0;
    while (digits < wanted.size() && wanted[wanted.size() - 1 - digits] >= '0' &&
           wanted[wanted.size() - 1 - digits] <= '9') {
        ++digits;
    }
    // Nineteen digits or more may not fit 64 bits: the whole name is the base.
    if (digits >= 19) {
        digits = 0;
    }
    const std::string_view base = wanted.substr(0, wanted.size() - digits);
    const std::string_view suffix = wanted.substr(wanted.size() - digits);
    uint64_t value = 0;
    // Without digits the value stays 0, so the count starts at 1. At most 18 digits get here,
    // which fit 64 bits.
    if (!suffix.empty()) {
        std::from_chars(suffix.data(), suffix.data() + suffix.size(), value);
    }

    TrackedString candidate;
    // Each n gives a different name and the set of taken names is finite, so the loop ends.
    for (uint64_t n = value + 1;; ++n) {
        char number[24];
        const auto end = std::to_chars(number, number + sizeof number, n).ptr;
        const size_t length = static_cast<size_t>(end - number);
        candidate.assign(base);
        // Keeps the width of the old number: "box007" has 3 digits, n is 8 with length 1, so two
        // zeros are added for "box008".
        if (length < digits) {
            candidate.append(digits - length, '0');
        }
        candidate.append(number, length);
        if (!taken.count(candidate)) {
            return candidate;
        }
    }
}

// With target "box1" and the new name "crate", "../box1/tx" is cut to "../box1", walked as ".."
// and "box1", and comes back as "../crate/tx". A reference that never meets the target is returned
// unchanged.
TrackedString Session::renamedRefPathLocked(const NodeBase* referring, std::string_view ref,
                                            const NodeBase* target, std::string_view newName) const {
    const size_t lastSlash = ref.rfind('/');
    if (lastSlash == std::string_view::npos || lastSlash == 0) {
        return TrackedString(ref);
    }
    PathSegments segments = splitPath(ref.substr(0, lastSlash));
    size_t index = 0;
    int32_t current = -1;
    if (ref.front() == '/') {
        if (segments.size() < 2 || segments[1] != "obj") {
            return TrackedString(ref);
        }
        current = 0;
        index = 2;
    } else {
        current = nodeIdLocked(referring);
    }
    bool replaced = false;
    // A segment that names no child sets current to -1 and ends the walk, but replacements made
    // before it still count.
    for (; index < segments.size() && current >= 0 && current < nextNodeId_; ++index) {
        const std::string_view segment = segments[index];
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            const NodeBase* node = getNodeLocked(current);
            current = node ? node->parentId() : -1;
            continue;
        }
        current = childByNameLocked(current, segment);
        // The walk goes on after a match, since a path such as "../a/../a/tx" can pass through the
        // target twice.
        if (current >= 0 && nodes_.at(current).get() == target) {
            segments[index] = newName;
            replaced = true;
        }
    }
    if (!replaced) {
        return TrackedString(ref);
    }
    TrackedString result;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += segments[i];
    }
    result += ref.substr(lastSlash);
    return result;
}

TrackedString Session::renamedNodePathsLocked(const NodeBase* referring, std::string_view paths,
                                              const NodeBase* target, std::string_view newName) const {
    TrackedString result;
    bool changed = false;
    size_t i = 0;
    while (i < paths.size()) {
        // White space is copied as it stands, so only the paths themselves can differ in the
        // result.
        if (isPathListSpace(paths[i])) {
            result += paths[i++];
            continue;
        }
        size_t end = i;
        while (end < paths.size() && !isPathListSpace(paths[end])) {
            ++end;
        }
        const std::string_view token = paths.substr(i, end - i);
        // A parameter name is appended so that the whole token is read as a node path.
        TrackedString probe(token);
        probe += "/_";
        TrackedString renamed = renamedRefPathLocked(referring, probe, target, newName);
        // Takes the two characters of "/_" off again. They are still at the end, because the walk
        // leaves everything from the last slash on as it was.
        renamed.resize(renamed.size() - 2);
        if (renamed != token) {
            changed = true;
        }
        result += renamed;
        i = end;
    }
    return changed ? result : TrackedString(paths);
}

}  // namespace zv
