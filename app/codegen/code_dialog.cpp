#include "codegen/code_dialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace {

struct HighlightRule {
    QRegularExpression pattern;
    QTextCharFormat format;
};

QTextCharFormat colourFormat(const char* colour) {
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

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

// Colours one line at a time: keywords, type and call names, numbers, directive and attribute
// lines, then string literals and line comments over them.
class CodeHighlighter : public QSyntaxHighlighter {
public:
    CodeHighlighter(QTextDocument* document, int language)
        : QSyntaxHighlighter(document),
          stringFormat_(colourFormat("#ce9178")),
          commentFormat_(colourFormat("#6a9955")) {
        QTextCharFormat keyword = colourFormat("#569cd6");
        keyword.setFontWeight(QFont::Bold);
        // One alternation colours what the rules word by word would, in one pass over the line.
        const QStringList words = keywordsOf(language);
        if (!words.isEmpty()) {
            QStringList escaped;
            for (const QString& word : words) {
                escaped << QRegularExpression::escape(word);
            }
            rules_.push_back({QRegularExpression("(?<![\\w@])(?:" + escaped.join('|') + ")\\b"), keyword});
        }
        rules_.push_back(
            {QRegularExpression("\\b(ZV_\\w+|HOST_\\w+|Zv[A-Z]\\w*|Zorvan\\w*|std::\\w+|Vessimar|"
                                "SceneNode|Node|SpareParm|SceneEntry|Spare|Geometry|Int32|Int64|"
                                "Float|Double|String|Bool)\\b"),
             colourFormat("#4ec9b0")});
        rules_.push_back({QRegularExpression("\\b[A-Za-z_]\\w*(?=\\()"), colourFormat("#dcdcaa")});
        rules_.push_back({QRegularExpression("(?<![\\w.])-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?f?\\b"),
                          colourFormat("#b5cea8")});
        rules_.push_back({QRegularExpression("^\\s*#\\w+.*$"), colourFormat("#c586c0")});
        rules_.push_back({QRegularExpression("^\\s*\\[\\w+\\(.*\\)\\]\\s*$"), colourFormat("#c586c0")});
    }
    ~CodeHighlighter() override = default;

protected:
    void highlightBlock(const QString& text) override {
        for (const HighlightRule& rule : rules_) {
            auto matches = rule.pattern.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
            }
        }
        const int length = int(text.size());
        for (int i = 0; i < length;) {
            if (text[i] == '/' && i + 1 < length && text[i + 1] == '/') {
                setFormat(i, length - i, commentFormat_);
                return;
            }
            if (text[i] != '"') {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < length && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, length);
            setFormat(i, end - i, stringFormat_);
            i = end;
        }
    }

private:
    std::vector<HighlightRule> rules_;
    QTextCharFormat stringFormat_;
    QTextCharFormat commentFormat_;
};

}  // namespace

CodeDialog::CodeDialog(const QString& code, codegen::Language language, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    view_->setFont(font);
    view_->setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    view_->setStyleSheet(
        "QPlainTextEdit { background: #1e1e1e; color: #d4d4d4; border: 1px solid #2b2b2b; "
        "selection-background-color: #3d6aa8; }");
    new CodeHighlighter(view_->document(), static_cast<int>(language));
    view_->setPlainText(code);
    layout->addWidget(view_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    copyButton_ = new QPushButton(tr("Copy To Clipboard"), this);
    copyButton_->setDefault(true);
    copyButton_->setMinimumWidth(160);
    row->addWidget(copyButton_, 0);
    row->addStretch(1);
    layout->addLayout(row);
    connect(copyButton_, &QPushButton::clicked, this, &CodeDialog::copyCode);
}

void CodeDialog::copyCode() {
    QGuiApplication::clipboard()->setText(view_->document()->toPlainText(), QClipboard::Clipboard);
    copyButton_->setText(tr("Copied"));
    QPushButton* button = copyButton_;
    QTimer::singleShot(1500, Qt::PreciseTimer, button,
                       [button] { button->setText(tr("Copy To Clipboard")); });
}
