// Saving a geometry subnet with everything inside it as an asset document.
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "nodes/ch/channel.h"
#include "session/graph_writer.h"
#include "session/session.h"
#include "session/session_path_text.h"

namespace zv {

namespace {

// The absolute path of every node of the asset, subnet inputs included.
using MemberPaths = std::unordered_map<int32_t, TrackedString, std::hash<int32_t>, std::equal_to<int32_t>,
                                       TrackingAllocator<std::pair<const int32_t, TrackedString>>>;

// The non-empty components of an absolute path.
PathSegments components(std::string_view path) {
    PathSegments out;
    // Without the empty segments, "/a//b" and "a/b" give the same components, so a leading slash
    // never counts as a shared level.
    for (const std::string_view segment : splitPath(path)) {
        if (!segment.empty()) {
            out.push_back(segment);
        }
    }
    return out;
}

// The path from one absolute node path to another: ".." for each component
// of `from` below what they share, then the rest of `to`; empty for the same
// node.
TrackedString relativeNodePath(std::string_view from, std::string_view to) {
    // From "/obj/geo/a" to "/obj/geo/sub/b" two components are shared, so one ".." leaves a and
    // the result is "../sub/b".
    const PathSegments a = components(from);
    const PathSegments b = components(to);
    size_t shared = 0;
    while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) {
        ++shared;
    }
    TrackedString out;
    auto append = [&out](std::string_view segment) {
        if (!out.empty()) {
            out += '/';
        }
        out += segment;
    };
    for (size_t i = shared; i < a.size(); ++i) {
        append("..");
    }
    for (size_t i = shared; i < b.size(); ++i) {
        append(b[i]);
    }
    return out;
}

// The ch() references of an expression of node `nodeId` that name a member,
// made relative to that node; every other reference keeps its text.
class ReferenceRewriter {
public:
    ReferenceRewriter(Session& session, const MemberPaths& paths) : session_(session), paths_(paths) {}

    TrackedString operator()(int32_t nodeId, std::string_view text) const {
        return ch::Channel::rewritePaths(text, [&](std::string_view ref) { return rewrite(nodeId, ref); });
    }

private:
    // Splits the reference at its last slash into a node path and a parameter name, resolves the
    // node path from the node that holds the expression, and builds a relative path only when both
    // nodes are members.
    TrackedString rewrite(int32_t nodeId, std::string_view ref) const {
        const size_t slash = ref.rfind('/');
        // A last slash at position 0, as in "/tx", leaves no node path to resolve, so the text is
        // kept.
        if (ref.empty() || slash == 0) {
            return TrackedString(ref);
        }
        // A bare name such as "tx" refers to the node itself. Its relative path is then empty and
        // the name comes back without a slash in front.
        const std::string_view nodePart = slash == std::string_view::npos ? "." : ref.substr(0, slash);
        const std::string_view parmPart = slash == std::string_view::npos ? ref : ref.substr(slash + 1);
        int32_t targetId = -1;
        {
            std::lock_guard lock(session_.nodeTableMutex());
            const NodeBase* writer = session_.getNodeLocked(nodeId);
            const NodeBase* target = writer ? session_.resolveNodePathLocked(writer, nodePart) : nullptr;
            targetId = session_.nodeIdLocked(target);
        }
        const auto from = paths_.find(nodeId);
        const auto to = paths_.find(targetId);
        // A target outside the asset has no entry in paths_, so its reference keeps pointing where
        // it did.
        if (from == paths_.end() || to == paths_.end()) {
            return TrackedString(ref);
        }
        // For node "/obj/s/a", the reference "/obj/s/b/tx" becomes "../b/tx", which still holds
        // when the asset is loaded under another network.
        TrackedString out = relativeNodePath(from->second, to->second);
        if (!out.empty()) {
            out += '/';
        }
        out += parmPart;
        return out;
    }

    // Both members are references, so the session and the path map must outlive the rewriter;
    // saveAsset keeps its map until the writer has returned.
    Session& session_;
    const MemberPaths& paths_;
};

}  // namespace

// Works in two steps: member paths and records are gathered under the node table lock, then the
// text is written after that scope ends, because the rewriter takes the same lock for each
// reference it resolves.
Result Session::saveAsset(int32_t id, TrackedString& out, std::size_t limit) {
    std::lock_guard apiLock(apiMutex_);
    MemberPaths paths;
    IdList order;
    GraphSaveRecords records;
    {
        std::lock_guard lock(nodeTableMutex_);
        const NodeBase* subnet = getNodeLocked(id);
        if (!subnet) {
            return Result::InvalidNode;
        }
        if (!dynamic_cast<const SopSubnet*>(subnet)) {
            setLastApiMessage("Only a SOP subnet can be saved as an asset.");
            return Result::InvalidArgument;
        }
        const int32_t subnetId = nodeIdLocked(subnet);
        const TrackedString subnetPath = absolutePathLocked(subnetId);
        const size_t lastSlash = subnetPath.rfind('/');
        // Offset of the subnet's own name. For "/obj/geo/sub" the last slash is at 8 and prefix is
        // 9, so the member "/obj/geo/sub/box" is stored as "sub/box".
        const size_t prefix = lastSlash == TrackedString::npos ? 0 : lastSlash + 1;
        // A node's id is above its network's, so one ascending pass finds
        // every node at any depth.
        for (auto it = nodes_.find(subnetId); it != nodes_.end(); ++it) {
            const NodeBase* node = it->second.get();
            if (!node) {
                continue;
            }
            if (it->first == subnetId) {
                paths.emplace(subnetId, subnetPath);
                order.push_back(subnetId);
                continue;
            }
            // A node whose parent has no path lies outside the subnet. It gets no path either, so
            // everything below it is passed over in turn.
            const auto parent = paths.find(node->parentId());
            if (parent == paths.end()) {
                continue;
            }
            TrackedString path = parent->second;
            path += '/';
            path += node->name();
            paths.emplace(it->first, std::move(path));
            order.push_back(it->first);
        }
        // The order starts with the subnet and puts each network before its children, which gives
        // the single leading top record that checkAssetShape asks for on load.
        for (const int32_t memberId : order) {
            const NodeBase* node = nodes_.at(memberId).get();
            // Subnet inputs get no record of their own but stay in paths, so wires and references
            // to them can still be written.
            if (node->isSubnetInput()) {
                continue;
            }
            GraphSaveRecord& record = records.emplace_back();
            record.nodeId = memberId;
            record.path = paths.at(memberId).substr(prefix);
            record.typeName = node->typeName();
            record.geometryOperator = node->nodeType() == kGeometryOperator;
            record.display = node->displayFlag();
            record.render = node->renderFlag();
            // Flags are written for the members only, not for the subnet itself.
            record.writeFlags = memberId != subnetId;
            const TrackedVector<InputSlot>& slots = node->inputs();
            for (size_t i = 0; i < slots.size(); ++i) {
                const int32_t sourceId = slots[i].source ? nodeIdLocked(slots[i].source) : -1;
                // Skips empty slots, whose id is -1, and wires coming from outside the asset, such
                // as those into the subnet itself.
                if (!paths.count(sourceId)) {
                    continue;
                }
                // The slot index is stored with the wire, so gaps survive: wires in slots 0 and 2
                // stay in 0 and 2.
                record.inputs.push_back(
                    {static_cast<int32_t>(i), paths.at(sourceId).substr(prefix), slots[i].output});
            }
        }
    }
    // Composed aside, so that a failure leaves out as it was.
    TrackedString text = "{\n  \"format\": \"zorvan.asset\",\n  \"version\": 1,\n  \"nodes\": [";
    const bool written = writeGraphNodes(*this, text, records, ReferenceRewriter(*this, paths), limit);
    text += "\n  ]\n}\n";
    // The size is tested again because the closing brackets are added after the writer has applied
    // the limit.
    if (!written || text.size() > limit) {
        setLastApiMessage("Asset document too large.");
        return Result::Failure;
    }
    out.swap(text);
    return Result::Success;
}

}  // namespace zv
