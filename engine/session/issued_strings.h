#pragma once

// String handles handed to callers: ids in the session's StringsTable, held
// per node and issue key. Issuing again under the same node and key replaces
// the earlier handle; releasing a node drops all of its handles. Handles
// still held when this object goes are left to the string table's end.

#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv {

// What an issued text is; the upper 16 bits of an issue key.
enum class IssuePurpose : uint16_t {
    NodeName = 1,
    NodePath = 2,
    ParmName = 3,
    ParmLabel = 4,
    ParmTemplateName = 5,
    ParmDisableCondition = 6,
    ParmHideCondition = 7,
    ChoiceLabel = 8,
    ChoiceToken = 9,
    StringValue = 10,
    Expression = 11,
    TagName = 12,
    TagValue = 13,
    InputLabel = 14,
    OutputLabel = 15,
    ImagePlaneName = 16,
    ImageFormatName = 17,
    ImageFilePath = 18,
};

inline constexpr uint64_t kIssueIndexMask = (uint64_t{1} << 48) - 1;

// The purpose in bits 48 to 63, the low 48 bits of the index below them.
constexpr uint64_t issueKey(IssuePurpose purpose, uint64_t index) {
    return (static_cast<uint64_t>(purpose) << 48) | (index & kIssueIndexMask);
}

// The index of a parameter component's expression text: a fixed hash of the
// parameter name times 256, exclusive-or the component, cut to 48 bits.
uint64_t expressionIssueIndex(std::string_view parmName, int32_t component);

class IssuedStrings {
public:
    explicit IssuedStrings(StringsTable& strings);
    IssuedStrings(const IssuedStrings&) = delete;
    IssuedStrings& operator=(const IssuedStrings&) = delete;

    // Takes a reference to the text and records it under the node id (as the
    // caller gave it) and key, dropping the reference the slot held before.
    int32_t issueString(int32_t nodeId, uint64_t key, std::string_view text);
    // Drops every handle issued under the node id.
    void releaseIssuedStrings(int32_t nodeId);

private:
    using Handles = std::unordered_map<uint64_t, int32_t, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                       TrackingAllocator<std::pair<const uint64_t, int32_t>>>;
    using HandlesByNode = std::unordered_map<int32_t, Handles, std::hash<int32_t>, std::equal_to<int32_t>,
                                             TrackingAllocator<std::pair<const int32_t, Handles>>>;

    StringsTable& strings;
    std::mutex issuedStringsMutex;
    HandlesByNode issuedStrings;
};

}  // namespace zv
