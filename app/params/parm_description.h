// The interface editor's description of one parameter, the types it offers, and what a
// description implies: the names it occupies, its tree text and its first problem.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "params/parm_kind.h"

namespace ParamsPanel {

struct MenuChoice {
    QString token;
    QString label;
};

struct ParmDescription {
    bool spare = false;  // editable: a spare parameter of the node or one added in the editor
    QString engineName;  // the spare parameter's name in the engine as read; empty for new ones
    ParmKind kind = ParmKind::Float;
    int size = 1;
    QString name;
    QString label;
    bool labelNone = false;
    bool joinNext = false;
    double defaults[4] = {0, 0, 0, 0};  // Toggle: 0 or 1; Menu: the default item's index
    QString stringDefaults[4];
    bool hasRange = false;
    double min = 0;
    double max = 1;
    bool minStrict = false;
    bool maxStrict = false;
    QList<MenuChoice> menu;
    int folderType = 0;  // 0 Tabs, 1 Simple, 2 Collapsible
    QString disableWhen;
    QString hideWhen;
    QString typeLabel;  // a node parameter's engine type, as shown
};

struct ParmTypeEntry {
    const char* label;
    ParmKind kind;
    int size;
};

// The offered types; a row's index is its identity in the type list and the type box.
inline constexpr std::array<ParmTypeEntry, 20> parmTypeTable{{
    {"File", ParmKind::File, 1},
    {"File - Directory", ParmKind::FileDirectory, 1},
    {"File - Geometry", ParmKind::FileGeometry, 1},
    {"File - Image", ParmKind::FileImage, 1},
    {"Float", ParmKind::Float, 1},
    {"Float Vector 2", ParmKind::Float, 2},
    {"Float Vector 3", ParmKind::Float, 3},
    {"Float Vector 4", ParmKind::Float, 4},
    {"Folder", ParmKind::Folder, 1},
    {"Integer", ParmKind::Int, 1},
    {"Integer Vector 2", ParmKind::Int, 2},
    {"Integer Vector 3", ParmKind::Int, 3},
    {"Integer Vector 4", ParmKind::Int, 4},
    {"Label", ParmKind::Label, 1},
    {"Ordered Menu", ParmKind::Menu, 1},
    {"Ramp (Color)", ParmKind::RampColor, 1},
    {"Ramp (Float)", ParmKind::RampFloat, 1},
    {"Separator", ParmKind::Separator, 1},
    {"String", ParmKind::String, 1},
    {"Toggle", ParmKind::Toggle, 1},
}};

inline constexpr int floatTypeRow = 4;
inline constexpr int folderTypeRow = 8;

// The kind that a graph document's "type" and "file" words name: a "string" is a file kind for
// one of the file words and String otherwise; nothing for an unknown "type".
std::optional<ParmKind> kindOfWords(const QString& type, const QString& file);
bool isFileWord(const QString& word);
// The folder type a "folder" word names; -1 for an unknown word.
int folderTypeOfWord(const QString& word);

// The parmTypeTable row of a description; -1 for a kind the table does not offer.
int typeRowOf(const ParmDescription& description);

// Gives the description the kind and size of type row typeIndex; false for a row outside the
// table or the Folder row, which change nothing. Defaults, range and menu stay.
bool retype(ParmDescription& description, int typeIndex);

// The names the parameter occupies in the node: its name, the component names of a float or
// int vector, a folder's folder set.
QStringList namesOf(const ParmDescription& description);

// Whether name is one of the key parameter names of a ramp named ramp.
bool isRampKeyName(const QString& ramp, const QString& name);

// The parameter's text and tool tip in the tree.
QString itemText(const ParmDescription& description);
QString itemToolTip(const ParmDescription& description);

// Appends item<k> with the label "Item <k>", k the first number from the item count + 1 whose
// token is free; returns the new item's index.
int appendMenuItem(ParmDescription& description);

// The problem of the range or the menu, checked after the names; empty when there is none.
QString valueProblem(const ParmDescription& description);

}  // namespace ParamsPanel
