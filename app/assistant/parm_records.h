// Sorting a node's parameter records into the kinds a proposal may set, shared by the
// operator catalogue and the builder.
#pragma once

#include <zorvan.h>

#include <QJsonArray>
#include <QString>

namespace graphassistant {

enum class ParmKind { None, Menu, Float, Toggle, Int, String };

ParmKind parmKind(const ZV_ParmInfo& parm);

// The kind's name as the catalogue writes it ("float", "menu", ...); empty for None.
QString parmKindName(ParmKind kind);

// The parameter's menu as [token, label] pairs in menu order; empty when the items cannot be read.
QJsonArray menuItems(unsigned session, int node, const ZV_ParmInfo& parm);

}  // namespace graphassistant
