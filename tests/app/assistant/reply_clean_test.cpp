// Cleaning model replies: the linear scan gives the results of the two expressions.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "assistant/reply_clean.h"

using namespace graphassistant;

namespace {

// The expressions the scan stands for; quadratic on an unclosed fence, so only for short texts.
QString cleanedByExpressions(const QString& reply) {
    // The lazy match stops at the first closing tag, so "<think>a</think>b</think>c" keeps
    // "b</think>c". Unlike the fence, the tag is matched with its case.
    static const QRegularExpression think(R"(^<think>[\s\S]*?</think>\s*)");
    static const QRegularExpression fence("^```(?:json)?\\s*([\\s\\S]*?)\\s*```$",
                                          QRegularExpression::CaseInsensitiveOption);
    // Trimming comes first because both expressions are anchored at the start: a leading space
    // would hide the tag.
    QString text = reply.trimmed();
    text.replace(think, QString());
    const QRegularExpressionMatch match = fence.match(text);
    return match.hasMatch() ? match.captured(1) : text;
}

}  // namespace

TEST(ReplyClean, MatchesTheExpressions) {
    struct Case {
        QString reply;
        QString cleaned;
    };
    const QString nbsp(QChar(0x00A0));
    // Some edges: a fence needs six backticks in all, so five are left alone; in "jsonx" the tag
    // json is taken off and the x belongs to the body; a no-break space is not white space to
    // these expressions and stays.
    const Case cases[] = {
        {"  {\"a\":1}\n", "{\"a\":1}"},
        {"```json\n{\"a\":1}\n```", "{\"a\":1}"},
        {"```JSON\n{\"a\":1}\n```", "{\"a\":1}"},
        {"<think>plan\nmore</think>\n\n```Json\n{\"a\":1}\n```  ", "{\"a\":1}"},
        {"```\n{\"a\":1}```", "{\"a\":1}"},
        {"```json```", ""},
        {"``````", ""},
        {"`````", "`````"},
        {"```", "```"},
        {"```jsonx\n1\n```", "x\n1"},
        {"Here it is:\n```json\n{}\n```", "Here it is:\n```json\n{}\n```"},
        {"```json\n{}\n```\nDone.", "```json\n{}\n```\nDone."},
        {"```json\n{\"a\":1}", "```json\n{\"a\":1}"},
        {"<think>a</think>b</think>c", "b</think>c"},
        {"<think>never closed\n{}", "<think>never closed\n{}"},
        {" <think>x</think> {}", "{}"},
        {"<THINK>x</THINK>{}", "<THINK>x</THINK>{}"},
        {"{}\n<think>late</think>", "{}\n<think>late</think>"},
        {"<think>x</think>", ""},
        {"```json \t\v\f\r\n{}\n```", "{}"},
        {"```json" + nbsp + "{}" + nbsp + "```", nbsp + "{}" + nbsp},
        {"<think>x</think>" + nbsp + "{}", nbsp + "{}"},
        {"```a``b```", "a``b"},
        {"```json\n```inner```\n```", "```inner```"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_EQ(cleanModelReply(c.reply), c.cleaned);
        // Running the expressions on the same table shows that the expected values are theirs and
        // not just those of the scan.
        EXPECT_EQ(cleanedByExpressions(c.reply), c.cleaned);
    }
}

TEST(ReplyClean, UnclosedFenceWithManyLineFeedsIsLeftAsIs) {
    // The final x leaves the fence unclosed after 200,000 line feeds, where the expressions would
    // take quadratic time, so only the scan runs here.
    const QString reply = "```json\n{\"a\":1}" + QString(200000, QLatin1Char('\n')) + "x";
    EXPECT_EQ(cleanModelReply(reply), reply);
    const QString closed = "```json\n{\"a\":1}" + QString(200000, QLatin1Char('\n')) + "```";
    EXPECT_EQ(cleanModelReply(closed), "{\"a\":1}");
}
