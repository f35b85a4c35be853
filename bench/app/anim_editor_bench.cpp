// The animation editor's curve view: painting 1200 x 500 with four curves of 200 keys against
// the four engine evaluations of the same sample times alone (target: at most 2 times); one
// key-drag write of a curve of 10,000 keys against 1,000 (target: at most 15 times).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QImage>
#include <QList>
#include <cmath>
#include <vector>

#include "params/anim.h"
#include "params/curve_view.h"

namespace {

class KeyedBox {
public:
    KeyedBox() {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<unsigned>(id);
        int32_t geo = -1;
        zvCreateNode(session, 0, "geo", "geo1", false, &geo);
        zvCreateNode(session, geo, "box", "box1", false, &box);
        const ZV_TimelineOptions options{24.0, 0.0, 4.0};
        zvSetTimelineOptions(session, &options);
    }
    ~KeyedBox() { zvCloseSession(session); }

    // count automatic-slope bezier keys over four seconds.
    static QList<ZV_KeyframeEx> keys(int count, double phase) {
        QList<ZV_KeyframeEx> list;
        for (int i = 0; i < count; ++i) {
            ZV_KeyframeEx k = zvKeyframeEx_Create();
            k.time = 4.0 * i / count;
            k.value = std::sin(phase + 0.1 * i);
            k.inValue = k.value;
            list.append(k);
        }
        return list;
    }

    unsigned session = 0;
    int32_t box = -1;
};

// The channels of size and scale.
QList<Anim::ChannelEntry> paintedChannels(const KeyedBox& scene) {
    QList<Anim::ChannelEntry> chosen;
    for (const Anim::ChannelEntry& channel : Anim::channels(scene.session, scene.box)) {
        if (channel.name == QStringLiteral("size") || channel.name == QStringLiteral("scale")) {
            chosen.append(channel);
        }
    }
    return chosen;
}

Anim::CurveView& keyedView(KeyedBox& scene, Anim::CurveView& view) {
    view.session = scene.session;
    view.node = scene.box;
    const QList<Anim::ChannelEntry> channels = paintedChannels(scene);
    for (int c = 0; c < channels.size(); ++c) {
        Anim::setKeys(scene.session, scene.box, channels[c].parm, channels[c].component,
                      KeyedBox::keys(200, c));
        Anim::CurveView::Curve curve;
        curve.parm = channels[c].parm;
        curve.component = channels[c].component;
        curve.color = QColor(230, 90, 90);
        view.curves.append(curve);
    }
    view.resize(1200, 500);
    view.reloadKeys();
    view.frameAll();
    return view;
}

void BM_CurveViewPaint(benchmark::State& state) {
    KeyedBox scene;
    Anim::CurveView view;
    keyedView(scene, view);
    if (view.curves.size() != 4) {
        state.SkipWithError("Box has no size and scale channels");
        return;
    }
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
    }
}
BENCHMARK(BM_CurveViewPaint)->Unit(benchmark::kMillisecond);

// The four evaluations a paint makes, one sample per two pixels of the plot.
void BM_CurveViewEvaluations(benchmark::State& state) {
    KeyedBox scene;
    Anim::CurveView view;
    keyedView(scene, view);
    const Anim::PlotGeometry g = view.plot();
    const int n = static_cast<int>(g.pw / 2.0);
    std::vector<double> times(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        times[static_cast<size_t>(i)] = g.frame(Anim::PlotGeometry::kLeft + i * g.pw / n) / 24.0;
    }
    std::vector<double> values(times.size());
    for (auto _ : state) {
        for (const Anim::CurveView::Curve& curve : view.curves) {
            zvGetAnimCurveValues(scene.session, scene.box, curve.parm, curve.component, times.data(),
                                 values.data(), n + 1);
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_CurveViewEvaluations)->Unit(benchmark::kMillisecond);

// One step of a key drag: the moved list written with every key automatic, then read back.
void BM_KeyDragWrite(benchmark::State& state) {
    KeyedBox scene;
    const int count = static_cast<int>(state.range(0));
    QList<ZV_KeyframeEx> list = KeyedBox::keys(count, 0.0);
    const int size = paintedChannels(scene).value(0).parm;
    Anim::setKeys(scene.session, scene.box, size, 0, list);
    int step = 0;
    for (auto _ : state) {
        list[count / 2].value = 0.001 * (++step % 100);
        Anim::setKeys(scene.session, scene.box, size, 0, list);
        benchmark::DoNotOptimize(Anim::keys(scene.session, scene.box, size, 0).size());
    }
}
BENCHMARK(BM_KeyDragWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
