/*
 * Unwraps a reply in stages, outer trim, reasoning block, then fence, each passing on a view into
 * the caller's string so that text is copied once at the end. The order matters because a fence is
 * recognized only at the very start of the text, where a reasoning block would hide it.
 */
#include "assistant/reply_clean.h"

#include <QStringView>

namespace graphassistant {

namespace {

// White space as the expressions' \s sees it (ASCII only, no Unicode properties).
bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

QStringView withoutThinkBlock(QStringView text) {
    static constexpr QStringView open = u"<think>";
    static constexpr QStringView close = u"</think>";
    if (!text.startsWith(open)) {
        return text;
    }
    const qsizetype end = text.indexOf(close, open.size());
    // An unclosed block stays, since nothing marks where the answer begins.
    if (end < 0) {
        return text;
    }
    qsizetype rest = end + close.size();
    while (rest < text.size() && isPatternSpace(text[rest])) {
        ++rest;
    }
    return text.mid(rest);
}

QStringView insideFence(QStringView text) {
    static constexpr QStringView fence = u"```";
    // The length test stops both fences from sharing backticks: four backticks alone pass both
    // other tests but are returned unchanged.
    if (text.size() < 2 * fence.size() || !text.startsWith(fence) || !text.endsWith(fence)) {
        return text;
    }
    const qsizetype close = text.size() - fence.size();
    qsizetype begin = fence.size();
    if (text.mid(begin, 4).compare(u"json", Qt::CaseInsensitive) == 0) {
        begin += 4;
    }
    while (begin < close && isPatternSpace(text[begin])) {
        ++begin;
    }
    qsizetype end = close;
    while (end > begin && isPatternSpace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace

QString cleanModelReply(const QString& reply) {
    return insideFence(withoutThinkBlock(QStringView(reply).trimmed())).toString();
}

}  // namespace graphassistant
