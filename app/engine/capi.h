// The engine's C API as the application reads it, on one session: string handles, node
// records, child lists, parameter records and values, status texts and documents.
//
// One rule for every reader: a text or a list reads empty when the engine has none or when a
// call fails (a negative handle, a node that is gone, a session that is closed), so callers
// never see a half-read result; a number, which has no empty form, reads as std::nullopt.
#pragma once

#include <zorvan.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class CApi {
public:
    explicit CApi(unsigned session) : session_(session) {}

    unsigned session() const { return session_; }

    // The text behind a string handle, as UTF-8 bytes up to its first NUL.
    QByteArray bytes(int handle) const;
    QString text(int handle) const;

    std::optional<ZV_NodeInfo> nodeInfo(int node) const;
    // The absolute path ("/obj/geo1/box1").
    QString nodePath(int node) const;
    QString inputName(int node, int input) const;
    QString outputName(int node, int output) const;
    // The children of parent (0 or less: the root) that pass the flag filter (ZV_NodeFlags;
    // -1 any), in ascending id; with recursive, every node below it.
    std::vector<int> children(int parent, int flags, bool recursive = false) const;

    // Every parameter record of the node, in list order.
    std::vector<ZV_ParmInfo> parmRecords(int node) const;
    // The records start to start + count - 1, cut at the last parameter.
    std::vector<ZV_ParmInfo> parmRecords(int node, int start, int count) const;
    struct MenuItem {
        QString token;
        QString label;
    };
    // The parameter's menu items in menu order.
    std::vector<MenuItem> menuItems(int node, const ZV_ParmInfo& record) const;
    // The value of the parameter's first tag of that name; empty without one.
    QString tagValue(int node, int parm, const char* tag) const;
    bool hasExpression(int node, const char* parmName, int component) const;
    QString expression(int node, const char* parmName, int component) const;

    // Positions start to start + count - 1 of the node's value arrays, at the current time.
    std::optional<std::vector<int>> intValues(int node, int start, int count) const;
    std::optional<std::vector<float>> floatValues(int node, int start, int count) const;
    std::optional<int> intValue(int node, int index) const;
    std::optional<float> floatValue(int node, int index) const;
    // Positions start to start + count - 1 of the node's string array, as string handles.
    std::optional<std::vector<int>> stringHandles(int node, int start, int count) const;
    // The text at position index of the string array.
    QString stringValue(int node, int index) const;
    // The keys of a component's curve, in time order.
    std::vector<ZV_KeyframeEx> keys(int node, int parm, int component) const;

    // The parts of the node's cooked geometry, in part order, without those that cannot be read.
    std::vector<ZV_PartInfo> parts(int node) const;

    // The engine's message about the last call that set one.
    QString callResultMessage() const;
    // The node's messages from its last cook, one line each, trimmed.
    QString cookMessages(int node, ZV_StatusVerbosity verbosity) const;

    // The session's graph document and a subnetwork's asset document.
    QByteArray graphDocument() const;
    QByteArray assetDocument(int subnet) const;

private:
    unsigned session_;
};
