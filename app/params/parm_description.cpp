/*
 * Translates between the words of graph documents, the rows of parmTypeTable and ParmDescription,
 * and derives names, display texts and problems from a description. The functions keep no state
 * between calls; only retype and appendMenuItem change the description they are given. Row numbers
 * are positions in parmTypeTable, so the table's order and the row constants have to change
 * together.
 */
#include "params/parm_description.h"

#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace ParamsPanel {

namespace {

// The "Integer" row of parmTypeTable; the three integer vector rows must follow it directly, as
// typeRowOf adds size - 1.
constexpr int kIntTypeRow = 9;
constexpr const char* kComponentSuffixes[] = {"x", "y", "z", "w"};

// Compares UTF-8 bytes, so case matters: "Float" is not "float". The byte array has to outlive the
// view built on it.
template <size_t count>
std::optional<ParmKind> kindOf(const KindWord (&words)[count], const QString& word) {
    const QByteArray bytes = word.toUtf8();
    return kindOfWord(words, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

std::optional<ParmKind> kindOfWords(const QString& type, const QString& file) {
    const std::optional<ParmKind> kind = kindOf(typeWords, type);
    // Only "string" looks at the file word; an unknown or empty file word falls back to String
    // instead of failing.
    if (kind == ParmKind::String) {
        return kindOf(fileWords, file).value_or(ParmKind::String);
    }
    return kind;
}

bool isFileWord(const QString& word) {
    return kindOf(fileWords, word).has_value();
}

int folderTypeOfWord(const QString& word) {
    for (int type = 0; type < static_cast<int>(std::size(folderWords)); ++type) {
        if (word == QLatin1String(folderWords[type])) {
            return type;
        }
    }
    return -1;
}

// Float and Int have one row per size, so their row is computed: a Float of size 3 gives 4 + 3 - 1
// = 6, "Float Vector 3". The clamp keeps an odd size inside its own block of four rows. Other
// kinds take the first row of their kind, whatever their size.
int typeRowOf(const ParmDescription& description) {
    const int size = std::clamp(description.size, 1, 4);
    if (description.kind == ParmKind::Float) {
        return floatTypeRow + size - 1;
    }
    if (description.kind == ParmKind::Int) {
        return kIntTypeRow + size - 1;
    }
    for (int row = 0; row < static_cast<int>(parmTypeTable.size()); ++row) {
        if (parmTypeTable[row].kind == description.kind) {
            return row;
        }
    }
    return -1;
}

bool retype(ParmDescription& description, int typeIndex) {
    // Folder is refused, so a parameter cannot become a folder through a type change.
    if (typeIndex < 0 || typeIndex >= static_cast<int>(parmTypeTable.size()) ||
        parmTypeTable[typeIndex].kind == ParmKind::Folder) {
        return false;
    }
    description.kind = parmTypeTable[typeIndex].kind;
    description.size = parmTypeTable[typeIndex].size;
    return true;
}

// A Float "t" of size 3 occupies t, tx, ty and tz; a folder "f" occupies f and f_folders. A size
// of 1 adds no component names.
QStringList namesOf(const ParmDescription& description) {
    QStringList names{description.name};
    if (isRangedKind(description.kind) && description.size >= 2) {
        for (int component = 0; component < description.size && component < 4; ++component) {
            names.append(description.name + QLatin1String(kComponentSuffixes[component]));
        }
    }
    if (description.kind == ParmKind::Folder) {
        names.append(description.name + QStringLiteral("_folders"));
    }
    return names;
}

bool isRampKeyName(const QString& ramp, const QString& name) {
    // For a ramp "ramp", "ramp2pos" and "ramp1cr" match, while "ramppos" does not, as the key
    // number is required. The name's remainder is matched rather than a pattern built from the
    // ramp's name, so that name needs no escaping.
    static const QRegularExpression keySuffix(QStringLiteral("^[0-9]+(pos|value|interp|c|c[xyzrgb])$"));
    return !ramp.isEmpty() && name.startsWith(ramp) && keySuffix.match(name.mid(ramp.size())).hasMatch();
}

QString itemText(const ParmDescription& description) {
    if (description.kind == ParmKind::Separator) {
        return QStringLiteral("\u2014\u2014 (%1)").arg(description.name);
    }
    if (description.kind == ParmKind::Folder) {
        return description.label;
    }
    if (!description.label.isEmpty()) {
        return QStringLiteral("%1 (%2)").arg(description.label, description.name);
    }
    return description.name;
}

QString itemToolTip(const ParmDescription& description) {
    return description.spare
               ? QObject::tr("Spare parameter: %1").arg(description.name)
               : QObject::tr("Node parameter: %1 (%2)").arg(description.name, description.typeLabel);
}

int appendMenuItem(ParmDescription& description) {
    const auto taken = [&description](const QString& token) {
        return std::any_of(description.menu.cbegin(), description.menu.cend(),
                           [&token](const MenuChoice& choice) { return choice.token == token; });
    };
    // Starting at the count + 1 usually hits a free token at once. With item1 and item3 present it
    // starts at 3, finds it taken and appends item4, returning index 2.
    int number = static_cast<int>(description.menu.size()) + 1;
    while (taken(QStringLiteral("item%1").arg(number))) {
        ++number;
    }
    description.menu.append({QStringLiteral("item%1").arg(number), QObject::tr("Item %1").arg(number)});
    return static_cast<int>(description.menu.size()) - 1;
}

// Returns the first problem found, range before menu. Equal minimum and maximum pass, and a range
// is ignored while hasRange is false.
QString valueProblem(const ParmDescription& description) {
    if (isRangedKind(description.kind) && description.hasRange && description.min > description.max) {
        return QObject::tr("\"%1\": the range minimum is greater than the maximum.").arg(description.name);
    }
    if (description.kind != ParmKind::Menu) {
        return {};
    }
    if (description.menu.isEmpty()) {
        return QObject::tr("\"%1\": an ordered menu needs at least one item (Menu tab).")
            .arg(description.name);
    }
    QSet<QString> tokens;
    // One pass finds both empty and repeated tokens, since each accepted token joins the set.
    for (const MenuChoice& choice : description.menu) {
        if (choice.token.isEmpty() || tokens.contains(choice.token)) {
            return QObject::tr("\"%1\": menu tokens must be non-empty and unique (Menu tab).")
                .arg(description.name);
        }
        tokens.insert(choice.token);
    }
    return {};
}

}  // namespace ParamsPanel
