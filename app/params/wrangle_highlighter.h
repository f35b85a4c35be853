// Syntax colours of the wrangle language: keywords, types, calls, numbers,
// attributes, strings and comments, later rules overriding earlier ones.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

namespace ParamsPanel {

class WrangleHighlighter : public QSyntaxHighlighter {
public:
    explicit WrangleHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct HighlightRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    std::vector<HighlightRule> rules_;
    QTextCharFormat blockCommentFormat_;
};

}  // namespace ParamsPanel
