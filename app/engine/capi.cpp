/*
 * Wraps the engine's C calls on one session so that callers get Qt strings, vectors and optionals
 * instead of result codes and buffers. Texts and lists mostly take two calls, one for the size and
 * one that fills a buffer of that size. Names arrive as integer handles, which text() and bytes()
 * resolve. Some second calls do not repeat which node or subnet they are about, so the two calls
 * of a pair must stay together and in order.
 */
#include "engine/capi.h"

#include <algorithm>
#include <cstddef>

namespace {

// A text read in two steps: its length with the NUL, then a copy into a buffer of that size.
// Empty when either step fails or the length is not positive; cut at the first NUL.
template <typename Length, typename Copy>
QByteArray readText(Length length, Copy copy) {
    // The length callback has to run first, as it may also prepare what the copy callback reads.
    int32_t size = 0;
    if (length(&size) != ZV_RESULT_SUCCESS || size < 1) {
        return {};
    }
    // The size includes the NUL: "box" reports 4, is read into 4 bytes and cut to 3. An empty text
    // reports 1 and ends up empty.
    QByteArray buffer(size, '\0');
    if (copy(buffer.data(), size) != ZV_RESULT_SUCCESS) {
        return {};
    }
    // The search is bounded by the size, so a buffer without a NUL is kept whole and not read past
    // its end.
    buffer.truncate(static_cast<qsizetype>(qstrnlen(buffer.constData(), static_cast<size_t>(size))));
    return buffer;
}

// Keeps two outcomes apart: nullopt means that the call failed, an empty vector that fewer than
// one value was asked for, in which case no call is made.
template <typename Value, typename Read>
std::optional<std::vector<Value>> readValues(int start, int count, Read read) {
    if (count < 1) {
        return std::vector<Value>();
    }
    std::vector<Value> values(static_cast<size_t>(count), Value());
    if (read(values.data(), start, count) != ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return values;
}

}  // namespace

// A negative handle stands for no text. The callers here start their handles at -1, so one that
// the engine leaves unwritten gives an empty result without a call.
QByteArray CApi::bytes(int handle) const {
    if (handle < 0) {
        return {};
    }
    return readText([&](int32_t* length) { return zvGetStringBufLength(session_, handle, length); },
                    [&](char* buffer, int32_t size) { return zvGetString(session_, handle, buffer, size); });
}

QString CApi::text(int handle) const {
    return QString::fromUtf8(bytes(handle));
}

std::optional<ZV_NodeInfo> CApi::nodeInfo(int node) const {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session_, node, &info) != ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return info;
}

QString CApi::nodePath(int node) const {
    int32_t handle = -1;
    if (zvGetNodePath(session_, node, -1, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

QString CApi::inputName(int node, int input) const {
    int32_t handle = -1;
    if (zvGetNodeInputName(session_, node, input, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

QString CApi::outputName(int node, int output) const {
    int32_t handle = -1;
    if (zvGetNodeOutputName(session_, node, output, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

// The first call composes the list in the session and returns its length, the second copies it
// out. Another compose call between them could change what is copied. No children and a failed
// call both give an empty vector.
std::vector<int> CApi::children(int parent, int flags, bool recursive) const {
    int32_t count = 0;
    if (zvComposeChildNodeList(session_, parent, -1, flags, recursive ? 1 : 0, &count) != ZV_RESULT_SUCCESS ||
        count < 1) {
        return {};
    }
    std::vector<int> ids(static_cast<size_t>(count), 0);
    if (zvGetComposedChildNodeList(session_, parent, ids.data(), count) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return ids;
}

std::vector<ZV_ParmInfo> CApi::parmRecords(int node) const {
    const std::optional<ZV_NodeInfo> info = nodeInfo(node);
    return info ? parmRecords(node, 0, info->parmCount) : std::vector<ZV_ParmInfo>();
}

// Clips the request to the records that the node has. With 10 parameters, start 8 and count 5 read
// min(5, 2) = 2 records; the check of start beforehand keeps that difference positive.
std::vector<ZV_ParmInfo> CApi::parmRecords(int node, int start, int count) const {
    const std::optional<ZV_NodeInfo> info = nodeInfo(node);
    if (!info || start < 0 || count < 1 || start >= info->parmCount) {
        return {};
    }
    const int read = std::min(count, info->parmCount - start);
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(read), ZV_ParmInfo{});
    if (zvGetParameters(session_, node, records.data(), start, read) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return records;
}

std::vector<CApi::MenuItem> CApi::menuItems(int node, const ZV_ParmInfo& record) const {
    if (record.choiceCount < 1) {
        return {};
    }
    // Preset to -1, so that a handle left unwritten turns into an empty text.
    std::vector<ZV_ParmChoiceInfo> choices(static_cast<size_t>(record.choiceCount),
                                           ZV_ParmChoiceInfo{-1, -1, -1});
    if (zvGetParmChoiceLists(session_, node, choices.data(), record.choiceStart, record.choiceCount) !=
        ZV_RESULT_SUCCESS) {
        return {};
    }
    std::vector<MenuItem> items;
    items.reserve(choices.size());
    for (const ZV_ParmChoiceInfo& choice : choices) {
        // Each text takes up to two engine calls, so a menu of 10 items can cost 40; keep this out
        // of code that runs often.
        items.push_back({text(choice.tokenHandle), text(choice.labelHandle)});
    }
    return items;
}

QString CApi::tagValue(int node, int parm, const char* tag) const {
    uint8_t has = 0;
    int32_t handle = -1;
    // The order matters: the value is requested only once the tag is known to exist. A missing
    // tag, a failed call and an empty value look the same to the caller.
    if (zvParmHasTag(session_, node, parm, tag, &has) != ZV_RESULT_SUCCESS || has == 0 ||
        zvGetParmTagValue(session_, node, parm, tag, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

// A failed query counts as no expression.
bool CApi::hasExpression(int node, const char* parmName, int component) const {
    uint8_t has = 0;
    return zvParmHasExpression(session_, node, parmName, component, &has) == ZV_RESULT_SUCCESS && has != 0;
}

QString CApi::expression(int node, const char* parmName, int component) const {
    int32_t handle = -1;
    if (zvGetParmExpression(session_, node, parmName, component, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

// The range refers to the node's integer values, not to its parameters; a parameter with several
// components takes several places.
std::optional<std::vector<int>> CApi::intValues(int node, int start, int count) const {
    return readValues<int>(start, count, [&](int* values, int from, int n) {
        return zvGetParmIntValues(session_, node, values, from, n);
    });
}

std::optional<std::vector<float>> CApi::floatValues(int node, int start, int count) const {
    return readValues<float>(start, count, [&](float* values, int from, int n) {
        return zvGetParmFloatValues(session_, node, values, from, n);
    });
}

// Reads a single value without allocating a vector. The optional keeps a failure or a negative
// index apart from a real 0.
std::optional<int> CApi::intValue(int node, int index) const {
    int32_t value = 0;
    if (index < 0 || zvGetParmIntValues(session_, node, &value, index, 1) != ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> CApi::floatValue(int node, int index) const {
    float value = 0.0f;
    if (index < 0 || zvGetParmFloatValues(session_, node, &value, index, 1) != ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// Returns the handles, not the texts: one call covers the whole range, and the caller resolves
// with text() just those it needs.
std::optional<std::vector<int>> CApi::stringHandles(int node, int start, int count) const {
    return readValues<int>(start, count, [&](int* handles, int from, int n) {
        return zvGetParmStringValues(session_, node, 0, handles, from, n);
    });
}

QString CApi::stringValue(int node, int index) const {
    int32_t handle = -1;
    if (index < 0 || zvGetParmStringValues(session_, node, 0, &handle, index, 1) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

// Parts whose info cannot be read are left out, so a position in the result need not be the part's
// index: if part 1 of 3 fails, the result holds parts 0 and 2.
std::vector<ZV_PartInfo> CApi::parts(int node) const {
    ZV_GeoInfo geo{};
    if (zvGetGeoInfo(session_, node, &geo) != ZV_RESULT_SUCCESS || geo.partCount < 1) {
        return {};
    }
    std::vector<ZV_PartInfo> parts;
    parts.reserve(static_cast<size_t>(geo.partCount));
    for (int index = 0; index < geo.partCount; ++index) {
        ZV_PartInfo part{};
        if (zvGetPartInfo(session_, node, index, &part) == ZV_RESULT_SUCCESS) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The count sizes the buffer for the second call, so both must name the same parameter and
// component. A component without keys and a failed call both give an empty vector.
std::vector<ZV_KeyframeEx> CApi::keys(int node, int parm, int component) const {
    int32_t count = 0;
    if (zvGetAnimCurveKeyCount(session_, node, parm, component, &count) != ZV_RESULT_SUCCESS || count < 1) {
        return {};
    }
    std::vector<ZV_KeyframeEx> keys(static_cast<size_t>(count), ZV_KeyframeEx{});
    if (zvGetAnimCurve(session_, node, parm, component, keys.data(), 0, count) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return keys;
}

QString CApi::callResultMessage() const {
    return QString::fromUtf8(readText(
        [&](int32_t* length) {
            // The verbosity is given with the length only; the copy call below has no such
            // argument.
            return zvGetStatusStringBufLength(session_, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ERRORS,
                                              length);
        },
        [&](char* buffer, int32_t size) {
            return zvGetStatusString(session_, ZV_STATUSTYPE_CALL_RESULT, buffer, size);
        }));
}

QString CApi::cookMessages(int node, ZV_StatusVerbosity verbosity) const {
    return QString::fromUtf8(readText(
                                 [&](int32_t* length) {
                                     // Composes the messages of this node. The copy call names no
                                     // node, so it depends on this call having come just before.
                                     return zvComposeNodeCookResult(session_, node, verbosity, length);
                                 },
                                 [&](char* buffer, int32_t size) {
                                     return zvGetComposedNodeCookResult(session_, buffer, size);
                                 }))
        .trimmed();
}

// Returned as raw bytes, without decoding to a QString.
QByteArray CApi::graphDocument() const {
    return readText([&](int32_t* length) { return zvGetGraphStringBufLength(session_, length); },
                    [&](char* buffer, int32_t size) { return zvGetGraphString(session_, buffer, size); });
}

QByteArray CApi::assetDocument(int subnet) const {
    // The subnet is named only here; the copy call takes the text of the session, so it must
    // follow directly.
    return readText([&](int32_t* length) { return zvGetAssetStringBufLength(session_, subnet, length); },
                    [&](char* buffer, int32_t size) { return zvGetAssetString(session_, buffer, size); });
}
