// Reply cleaning: a 1 MB build proposal in a json fence after a reasoning block, cleaned and
// parsed, against parsing the bare object (target: at most 1.5 times); an unclosed fence
// followed by 2 MiB of line feeds, cleaned, against the same parse (target: under 2 times).
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "assistant/reply_clean.h"

namespace {

// A build proposal of box and xform nodes, about `bytes` long as compact JSON.
QByteArray proposal(qsizetype bytes) {
    QJsonArray nodes;
    QByteArray json;
    for (int i = 0; json.size() < bytes; ++i) {
        nodes.append(QJsonObject{
            {"id", QStringLiteral("xform%1").arg(i)},
            {"type", "xform"},
            {"params", QJsonObject{{"t", QJsonArray{i * 0.5, 1.25, -3.0}}, {"scale", 1.0 + i % 7}}},
            {"inputs", QJsonArray{QJsonObject{
                           {"from", QStringLiteral("xform%1").arg(i - 1)}, {"output", 0}, {"input", 0}}}}});
        if (i % 256 == 0) {
            json =
                QJsonDocument(QJsonObject{{"message", "A chain."}, {"nodes", nodes}, {"display", "xform0"}})
                    .toJson(QJsonDocument::Compact);
        }
    }
    return json;
}

const QByteArray& bareObject() {
    static const QByteArray object = proposal(1000000);
    return object;
}

void BM_ParseBareObject(benchmark::State& state) {
    const QByteArray& object = bareObject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(object));
    }
}
BENCHMARK(BM_ParseBareObject)->Unit(benchmark::kMillisecond);

void BM_CleanAndParseFencedReply(benchmark::State& state) {
    const QString reasoning = QStringLiteral("<think>") +
                              QString("Plan the chain step by step. ").repeated(200) +
                              QStringLiteral("</think>\n\n");
    const QString reply =
        reasoning + QStringLiteral("```JSON\n") + QString::fromUtf8(bareObject()) + QStringLiteral("\n```\n");
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(graphassistant::cleanModelReply(reply).toUtf8()));
    }
}
BENCHMARK(BM_CleanAndParseFencedReply)->Unit(benchmark::kMillisecond);

void BM_CleanUnclosedFence(benchmark::State& state) {
    const QString reply = QStringLiteral("```json\n{\"a\":1}") + QString(2 * 1024 * 1024, QLatin1Char('\n')) +
                          QStringLiteral("x");
    for (auto _ : state) {
        benchmark::DoNotOptimize(graphassistant::cleanModelReply(reply));
    }
}
BENCHMARK(BM_CleanUnclosedFence)->Unit(benchmark::kMillisecond);

}  // namespace
