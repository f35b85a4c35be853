// Reading a node's parameter records through the C API and sorting them into the kinds a
// proposal may set, shared by the operator catalogue and the builder.
#pragma once

#include <zorvan.h>

#include <QJsonArray>
#include <QString>
#include <vector>

namespace graphassistant {

enum class ParmKind { None, Menu, Float, Toggle, Int, String };

// The text behind a string handle; empty for a negative handle, a failing call or no text.
QString engineText(unsigned session, int handle);

// Every parameter record of the node from index 0; empty when the node has none or a call fails.
std::vector<ZV_ParmInfo> readParmRecords(unsigned session, int node);

ParmKind parmKind(const ZV_ParmInfo& parm);

// The kind's name as the catalogue writes it ("float", "menu", ...); empty for None.
QString parmKindName(ParmKind kind);

// The parameter's menu as [token, label] pairs in menu order; empty when the items cannot be read.
QJsonArray menuItems(unsigned session, int node, const ZV_ParmInfo& parm);

}  // namespace graphassistant
