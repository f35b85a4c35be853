// Reviewed assistant edits on a chain of N xform nodes in /obj/geo1, four of them with a spare
// float: patchSpareEdit of 4 changes and DeletedNodes::restore of 100 deleted nodes, each against
// one parse plus compact write of the same document (target: at most 1.0 times; 10,000 against
// 1,000 nodes at most 12 times); previewDeletion of 100 nodes against one zvLoadGraphString of the
// document into a fresh session (target: at most 2 times).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <string>

#include "assistant/deletion.h"
#include "assistant/deletion_record.h"
#include "assistant/spare_edit.h"
#include "assistant/spare_edit_patch.h"

namespace {

constexpr int kDeleted = 100;
constexpr int kSpared = 4;

QString chainPath(int i) {
    return QStringLiteral("/obj/geo1/xform%1").arg(i);
}

// The engine fills a buffer of the length it reported. The text is then cut at the first null
// byte, because QByteArray keeps its own length and would otherwise pass the terminator on to the
// JSON code as part of the document.
QByteArray saved(unsigned session) {
    int32_t length = 0;
    zvGetGraphStringBufLength(session, &length);
    QByteArray text(length, '\0');
    zvGetGraphString(session, text.data(), length);
    text.truncate(text.indexOf('\0'));
    return text;
}

// The document before, and after deleting every (N / 100)-th node of the chain.
struct Scene {
    // Both texts come from the same session, saved before and after the deletions, so they differ
    // by what those deletions changed. The paths in deleted are in chain order.
    QByteArray before;
    QByteArray after;
    QList<QString> deleted;
};

// The order of steps matters: the chain, its spare parameters and the display flag must be in
// place before the first save, and the deletions fall between the two saves. The session is closed
// at the end, so the benchmarks work from the saved texts alone.
Scene makeScene(int nodes) {
    int32_t id = -1;
    zvCreateSession(&id);
    const unsigned session = static_cast<unsigned>(id);
    int32_t geo = -1;
    zvCreateNode(session, 0, "geo", "geo1", 0, &geo);
    std::vector<int32_t> chain(static_cast<size_t>(nodes), -1);
    for (int i = 0; i < nodes; ++i) {
        const std::string name = "xform" + std::to_string(i);
        zvCreateNode(session, geo, "xform", name.c_str(), 0, &chain[static_cast<size_t>(i)]);
        if (i > 0) {
            zvConnectNodeInput(session, chain[static_cast<size_t>(i)], 0, chain[static_cast<size_t>(i - 1)],
                               0);
        }
    }
    // With 1,000 nodes the spares go on nodes 1, 251, 501 and 751. BM_PatchSpareEdit repeats this
    // index formula to address them, so the two must change together.
    for (int k = 0; k < kSpared; ++k) {
        ZV_SpareParmTemplate spare{};
        spare.type = ZV_PARMTYPE_FLOAT;
        spare.name = "amount";
        spare.label = "Amount";
        spare.size = 1;
        int32_t index = -1;
        zvAddSpareParm(session, chain[static_cast<size_t>(k * nodes / kSpared + 1)], &spare, -1, &index);
    }
    zvSetNodeDisplay(session, chain.back(), 1);
    Scene scene;
    scene.before = saved(session);
    for (int k = 0; k < kDeleted; ++k) {
        // The stride is 10 for 1,000 nodes, giving 2, 12, up to 992, and 100 for 10,000 nodes,
        // giving 2, 102, up to 9902. At both sizes this misses the nodes with spares and the
        // displayed last node, and each deleted node keeps a surviving neighbour on either side.
        const int i = k * (nodes / kDeleted) + 2;
        scene.deleted.append(chainPath(i));
        zvDeleteNode(session, chain[static_cast<size_t>(i)]);
    }
    scene.after = saved(session);
    zvCloseSession(session);
    return scene;
}

// Scenes are cached by size, as building one takes thousands of engine calls. The returned
// reference stays valid when other sizes are added, because std::map doesn't move its elements.
const Scene& scene(int nodes) {
    static std::map<int, Scene> scenes;
    auto found = scenes.find(nodes);
    if (found == scenes.end()) {
        found = scenes.emplace(nodes, makeScene(nodes)).first;
    }
    return found->second;
}

void BM_ParseAndWriteDocument(benchmark::State& state) {
    const QByteArray& document = scene(static_cast<int>(state.range(0))).before;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(document).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_ParseAndWriteDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PatchSpareEdit(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const QByteArray& document = scene(nodes).before;
    QJsonArray edits;
    for (int k = 0; k < kSpared; ++k) {
        // The path must name a node that makeScene gave the spare "amount". The quotes in the new
        // label need escaping in the JSON text, and the value 1.5 lies within the new range of 0
        // to 2.
        edits.append(QJsonObject{{"node", chainPath(k * nodes / kSpared + 1)},
                                 {"name", "amount"},
                                 {"label", "Amount \"scaled\""},
                                 {"range", QJsonObject{{"min", 0}, {"max", 2}, {"maxStrict", true}}},
                                 {"value", 1.5}});
    }
    // Preparing happens once, outside the loop, so only the patching of the text is timed. Each
    // iteration patches the same unchanged document.
    const graphassistant::PreparedSpareEdit prepared = graphassistant::prepareSpareEdit(document, edits);
    if (!prepared.error.isEmpty()) {
        state.SkipWithError("spare edit refused");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(graphassistant::patchSpareEdit(document, prepared.changes, true));
    }
}
BENCHMARK(BM_PatchSpareEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RestoreDeletedNodes(benchmark::State& state) {
    const Scene& chain = scene(static_cast<int>(state.range(0)));
    // Describing the deletion and building the record are left out of the timing. One restore is
    // tried first because an empty result means refusal, and a refusal would otherwise be timed as
    // if it were a restore.
    const graphassistant::DeletedNodes record(
        chain.before, chain.after,
        graphassistant::describeDeletion(chain.before, chain.deleted, chain.after));
    if (record.restore(chain.after).isEmpty()) {
        state.SkipWithError("restore refused");
        return;
    }
    for (auto _ : state) {
        // Each iteration restores from the same text with the nodes missing, so the work doesn't
        // shrink after the first one.
        benchmark::DoNotOptimize(record.restore(chain.after));
    }
}
BENCHMARK(BM_RestoreDeletedNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadGraphFresh(benchmark::State& state) {
    const QByteArray& document = scene(static_cast<int>(state.range(0))).before;
    for (auto _ : state) {
        // A new session per iteration keeps nodes from earlier loads out of the way. Creating and
        // closing it count towards the measured time.
        int32_t id = -1;
        zvCreateSession(&id);
        benchmark::DoNotOptimize(zvLoadGraphString(static_cast<unsigned>(id), document.constData(), 0));
        zvCloseSession(static_cast<unsigned>(id));
    }
}
BENCHMARK(BM_LoadGraphFresh)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PreviewDeletion(benchmark::State& state) {
    const Scene& chain = scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The preview starts from the full document and the paths to delete; the text saved after
        // the real deletion isn't passed in. The error check sits inside the loop, so a refused
        // preview ends the benchmark instead of being reported as a fast one.
        const graphassistant::Deletion preview = graphassistant::previewDeletion(chain.before, chain.deleted);
        if (!preview.error.isEmpty()) {
            state.SkipWithError("preview refused");
            return;
        }
        benchmark::DoNotOptimize(preview.connections.size());
    }
}
BENCHMARK(BM_PreviewDeletion)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
