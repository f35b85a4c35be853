/*
 * Colours a text document one block at a time. The constructor compiles an ordered list of
 * patterns with their formats; highlightBlock applies them in that order and then paints block
 * comments over the result. The block state carries an open comment on to the next block.
 */
#include "params/wrangle_highlighter.h"

namespace ParamsPanel {

namespace {

QTextCharFormat colourFormat(const char* colour, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(QString::fromLatin1(colour))));
    if (bold) {
        format.setFontWeight(700);
    }
    return format;
}

}  // namespace

WrangleHighlighter::WrangleHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    // Order sets precedence: the word return inside a quoted string first gets the keyword format,
    // which the string rule further down then replaces.
    const struct {
        const char* pattern;
        const char* colour;
        bool bold;
    } rules[] = {
        {R"(\b(if|else|for|foreach|while|do|break|continue|return|function|const|export)\b)", "#cc7fd4",
         true},
        {R"(\b(int|float|vector2|vector|vector4|matrix2|matrix3|matrix|string|void|dict|bsdf)\b)", "#6fb3f0",
         false},
        {R"(\b[A-Za-z_]\w*(?=\s*\())", "#8ec8d8", false},
        {R"(\b([0-9]+\.?[0-9]*([eE][-+]?[0-9]+)?|\.[0-9]+([eE][-+]?[0-9]+)?|0[xX][0-9a-fA-F]+)\b)", "#9cd68a",
         false},
        {R"((\b[fivpus234](\[\])?)?@[A-Za-z_]\w*)", "#e8c06a", false},
        {R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*')", "#e09a6e", false},
        {R"(//[^\n]*)", "#6f8f6f", false},
    };
    for (const auto& rule : rules) {
        rules_.push_back(
            {QRegularExpression(QString::fromLatin1(rule.pattern)), colourFormat(rule.colour, rule.bold)});
    }
    blockCommentFormat_ = colourFormat("#6f8f6f");
}

void WrangleHighlighter::highlightBlock(const QString& text) {
    for (const HighlightRule& rule : rules_) {
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                      rule.format);
        }
    }
    // State 1 means that a comment is still open at the end of the block, and 0 that none is. The
    // reset must come before the loop, which sets 1 only when it finds no closing mark.
    setCurrentBlockState(0);
    // A block that begins inside a comment is searched for the closing mark from its first
    // character.
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(QLatin1String("/*"));
    while (start >= 0) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), start);
        if (end < 0) {
            setCurrentBlockState(1);
            setFormat(static_cast<int>(start), static_cast<int>(text.size() - start), blockCommentFormat_);
            return;
        }
        setFormat(static_cast<int>(start), static_cast<int>(end - start + 2), blockCommentFormat_);
        start = text.indexOf(QLatin1String("/*"), end + 2);
    }
}

}  // namespace ParamsPanel
