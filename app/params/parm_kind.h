// The kinds of spare parameter the interface editor knows, and the words a graph document's
// spare parameter objects use for them. Plain C++, so that readers without Qt can share it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ParamsPanel {

// The numbers are the kinds' identities.
enum class ParmKind {
    Float = 0,
    Int = 1,
    Toggle = 2,
    String = 3,
    File = 4,
    FileGeometry = 5,
    FileImage = 6,
    FileDirectory = 7,
    Menu = 8,
    Folder = 9,
    Label = 10,
    Separator = 11,
    RampFloat = 12,
    RampColor = 13,
    Other = 14,  // a node parameter that no other kind represents
};

// String and the four file kinds.
constexpr bool isTextKind(ParmKind kind) {
    return kind >= ParmKind::String && kind <= ParmKind::FileDirectory;
}

constexpr bool isRampKind(ParmKind kind) {
    return kind == ParmKind::RampFloat || kind == ParmKind::RampColor;
}

// Kinds with a range.
constexpr bool isRangedKind(ParmKind kind) {
    return kind == ParmKind::Float || kind == ParmKind::Int;
}

// Kinds with one to four components.
constexpr bool isSizedKind(ParmKind kind) {
    return isRangedKind(kind) || isTextKind(kind);
}

// Kinds that hold a value of their own, and so a default.
constexpr bool hasValueKind(ParmKind kind) {
    return isSizedKind(kind) || kind == ParmKind::Toggle || kind == ParmKind::Menu;
}

struct KindWord {
    const char* word;
    ParmKind kind;
};

// The "type" words; "string" stands for String and, with a "file" word, for a file kind.
inline constexpr KindWord typeWords[] = {
    {"float", ParmKind::Float},         {"int", ParmKind::Int},
    {"toggle", ParmKind::Toggle},       {"string", ParmKind::String},
    {"menu", ParmKind::Menu},           {"folder", ParmKind::Folder},
    {"label", ParmKind::Label},         {"separator", ParmKind::Separator},
    {"rampfloat", ParmKind::RampFloat}, {"rampcolor", ParmKind::RampColor},
};

// The "file" words of a "string".
inline constexpr KindWord fileWords[] = {
    {"any", ParmKind::File},
    {"geometry", ParmKind::FileGeometry},
    {"image", ParmKind::FileImage},
    {"directory", ParmKind::FileDirectory},
};

// The kind a word of one of the tables stands for, compared byte for byte; nothing for another word.
template <std::size_t count>
constexpr std::optional<ParmKind> kindOfWord(const KindWord (&words)[count], std::string_view word) {
    for (const KindWord& entry : words) {
        if (word == entry.word) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

// The engine's parameter type of a kind, named without its prefix ("INT", "PATH_FILE_GEO"): a menu
// is an integer parameter and a ramp a multiparm list. Null for Other.
constexpr const char* typeNameOf(ParmKind kind) {
    constexpr const char* names[] = {
        "FLOAT",         "INT", "TOGGLE", "STRING", "PATH_FILE", "PATH_FILE_GEO", "PATH_FILE_IMAGE",
        "PATH_FILE_DIR", "INT", "FOLDER", "LABEL",  "SEPARATOR", "MULTIPARMLIST", "MULTIPARMLIST"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : nullptr;
}

// The "folder" words, indexed by folder type: 0 Tabs, 1 Simple, 2 Collapsible.
inline constexpr const char* folderWords[] = {"tabs", "simple", "collapsible"};

}  // namespace ParamsPanel
