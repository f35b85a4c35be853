// Line colouring: the same classes as the window's patterns give, over generated code and edge lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>
#include <vector>

#include "codegen/code_colours.h"

namespace codegen {
namespace {

QStringList keywordsOf(int language) {
    switch (language) {
        case 0:
            return {"auto",     "bool",    "break",  "case",   "class",  "const",  "constexpr",
                    "continue", "default", "do",     "double", "else",   "enum",   "explicit",
                    "false",    "float",   "for",    "if",     "inline", "int",    "namespace",
                    "nullptr",  "private", "public", "return", "static", "struct", "switch",
                    "this",     "true",    "using",  "void",   "while"};
        case 1:
            return {"bool",     "break",  "byte",    "class",   "const",    "continue", "default",
                    "double",   "else",   "false",   "finally", "float",    "for",      "foreach",
                    "if",       "in",     "int",     "long",    "new",      "null",     "out",
                    "override", "params", "private", "public",  "readonly", "ref",      "return",
                    "sealed",   "static", "string",  "struct",  "this",     "true",     "try",
                    "uint",     "using",  "var",     "void",    "extern",   "typeof"};
        case 2:
            return {"as",          "break", "case",    "class",  "continue", "default",
                    "else",        "enum",  "false",   "final",  "for",      "func",
                    "guard",       "if",    "import",  "in",     "init",     "inout",
                    "let",         "nil",   "private", "return", "self",     "static",
                    "struct",      "true",  "var",     "where",  "while",    "@discardableResult",
                    "@autoclosure"};
        default:
            return {};
    }
}

// The classes as regular expressions give them, each pattern over the earlier ones.
std::vector<CodeColour> patternColours(const QString& line, int language) {
    std::vector<std::pair<QRegularExpression, CodeColour>> rules;
    const QStringList words = keywordsOf(language);
    if (!words.isEmpty()) {
        QStringList escaped;
        for (const QString& word : words) {
            escaped << QRegularExpression::escape(word);
        }
        rules.emplace_back(QRegularExpression("(?<![\\w@])(?:" + escaped.join('|') + ")\\b"),
                           CodeColour::Keyword);
    }
    rules.emplace_back(QRegularExpression("\\b(ZV_\\w+|HOST_\\w+|Zv[A-Z]\\w*|Zorvan\\w*|std::\\w+|Vessimar|"
                                          "SceneNode|Node|SpareParm|SceneEntry|Spare|Geometry|Int32|Int64|"
                                          "Float|Double|String|Bool)\\b"),
                       CodeColour::Type);
    rules.emplace_back(QRegularExpression("\\b[A-Za-z_]\\w*(?=\\()"), CodeColour::Call);
    rules.emplace_back(QRegularExpression("(?<![\\w.])-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?f?\\b"),
                       CodeColour::Number);
    rules.emplace_back(QRegularExpression("^\\s*#\\w+.*$"), CodeColour::Directive);
    rules.emplace_back(QRegularExpression("^\\s*\\[\\w+\\(.*\\)\\]\\s*$"), CodeColour::Directive);
    std::vector<CodeColour> colours(std::size_t(line.size()), CodeColour::None);
    const auto paint = [&](qsizetype from, qsizetype to, CodeColour colour) {
        for (qsizetype i = from; i < to; ++i) {
            colours[std::size_t(i)] = colour;
        }
    };
    for (const auto& [pattern, colour] : rules) {
        auto matches = pattern.globalMatch(line);
        while (matches.hasNext()) {
            const auto match = matches.next();
            paint(match.capturedStart(), match.capturedEnd(), colour);
        }
    }
    const qsizetype length = line.size();
    for (qsizetype i = 0; i < length;) {
        if (line[i] == '/' && i + 1 < length && line[i + 1] == '/') {
            paint(i, length, CodeColour::Comment);
            break;
        }
        if (line[i] != '"') {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < length && line[end] != '"') {
            end += line[end] == '\\' ? 2 : 1;
        }
        end = std::min(end + 1, length);
        paint(i, end, CodeColour::String);
        i = end;
    }
    return colours;
}

std::vector<CodeColour> scannedColours(const QString& line, int language) {
    std::vector<CodeColour> colours;
    colourLine(std::u16string_view(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size())),
               language, colours);
    return colours;
}

TEST(CodeColours, MatchThePatternsOnGeneratedCodeAndEdgeLines) {
    QStringList lines = {"",
                         "do double do_ _do @do",
                         "@discardableResult func f()",
                         "x@discardableResult",
                         "@discardableResultX",
                         "@autoclosure@autoclosure",
                         "ZV_ ZV_X HOST_ HOST_A ZvA Zva Zv_ Zorvan ZorvanX",
                         "std:: std::a std::1 xstd::a",
                         "std::string(x) a.std::b",
                         "Node Nodes SpareParm SpareParmX Int32 Int64x",
                         "f( 1f( _g( 9h( a (",
                         "1 -1 a-1 .5 1.5 1.5.5",
                         "1e5 1e 1e+ 1e+5 1E-5x 1.5f 1.5fx 1f 2ff 3.f",
                         "x1 = 2; 0x1F 1_000 -.5 --5 1.e5",
                         "#include <x>",
                         "  #define A",
                         "# x",
                         "#",
                         "[A(x)]",
                         "  [Attr(\"a\")]  ",
                         "[A()]",
                         "[A(]",
                         "[(x)]",
                         "[A(x)] y",
                         "[A(x)]]",
                         "\t[A(x)\t)]\t",
                         "s(\"a // b\") // c \"d\"",
                         "\"open",
                         "\"esc \\\" q\" 1",
                         "\"\\",
                         "a // 1 Node",
                         "\u00e9t\u00e9(1) Node\u00e9 1\u00e9",
                         "\U0001F600 Node(2)",
                         "true false nullptr null nil self this"};
    for (const char* name :
         {"arrays_cpp", "arrays_cs", "arrays_swift", "castle_cpp", "castle_cs", "castle_swift"}) {
        QFile file(QString(ZV_CODEGEN_TEST_DIR "/goldens/") + name + ".golden");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        lines += QString::fromUtf8(file.readAll()).split('\n');
    }
    // Lines of the characters the patterns turn on, drawn from a fixed sequence.
    const QString alphabet = "019efxEZvV_S.-+@#[]():\"\\/ \tdoNstZV_HOST";
    std::uint32_t state = 7;
    for (int n = 0; n < 3000; ++n) {
        QString line;
        state = state * 1664525u + 1013904223u;
        for (std::uint32_t length = (state >> 16) % 24; length > 0; --length) {
            state = state * 1664525u + 1013904223u;
            line += alphabet[qsizetype((state >> 16) % std::uint32_t(alphabet.size()))];
        }
        lines << line;
    }
    for (const QString& line : lines) {
        for (int language : {0, 1, 2, 7}) {
            EXPECT_EQ(scannedColours(line, language), patternColours(line, language))
                << line.toStdString() << " (language " << language << ")";
        }
    }
}

}  // namespace
}  // namespace codegen
