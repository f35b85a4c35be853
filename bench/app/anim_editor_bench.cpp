// The animation editor's curve view at 1200 x 500: painting four curves of 200 keys, and
// one curve of 10 keys (target: under 4 ms), each against the engine evaluations of the
// same sample times alone; one key-drag write of a curve of 10,000 keys against 1,000
// (target: at most 15 times).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QImage>
#include <QList>
#include <cmath>
#include <vector>

#include "box_session.h"
#include "params/anim.h"
#include "params/curve_view.h"

namespace {

class KeyedBox : public BoxSession {
public:
    KeyedBox() {
        const ZV_TimelineOptions options{24.0, 0.0, 4.0};
        zvSetTimelineOptions(session, &options);
    }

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

    // The channels of size and scale.
    QList<Anim::ChannelEntry> sizeAndScale() const {
        QList<Anim::ChannelEntry> chosen;
        for (const Anim::ChannelEntry& channel : Anim::channels(session, box)) {
            if (channel.name == QStringLiteral("size") || channel.name == QStringLiteral("scale")) {
                chosen.append(channel);
            }
        }
        return chosen;
    }
};

// A framed view of 1200 x 500 over the first curves of size and scale, each keyed with
// keyCount keys. False when the box lacks the channels.
bool keyedView(KeyedBox& scene, Anim::CurveView& view, int curves, int keyCount) {
    view.session = scene.session;
    view.node = scene.box;
    const QList<Anim::ChannelEntry> channels = scene.sizeAndScale().mid(0, curves);
    for (int c = 0; c < channels.size(); ++c) {
        Anim::setKeys(scene.session, scene.box, channels[c].parm, channels[c].component,
                      KeyedBox::keys(keyCount, c));
        Anim::CurveView::Curve curve;
        curve.parm = channels[c].parm;
        curve.component = channels[c].component;
        curve.color = QColor(230, 90, 90);
        view.curves.append(curve);
    }
    view.resize(1200, 500);
    view.reloadKeys();
    view.frameAll();
    return view.curves.size() == curves;
}

void BM_CurveViewPaint(benchmark::State& state) {
    KeyedBox scene;
    Anim::CurveView view;
    if (!keyedView(scene, view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("Box has no size and scale channels");
        return;
    }
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
    }
}
BENCHMARK(BM_CurveViewPaint)->Args({4, 200})->Args({1, 10})->Unit(benchmark::kMillisecond);

// The evaluations a paint makes, one sample per two pixels of the plot.
void BM_CurveViewEvaluations(benchmark::State& state) {
    KeyedBox scene;
    Anim::CurveView view;
    if (!keyedView(scene, view, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("Box has no size and scale channels");
        return;
    }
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
BENCHMARK(BM_CurveViewEvaluations)->Args({4, 200})->Args({1, 10})->Unit(benchmark::kMillisecond);

// One step of a key drag: the moved list written with every key automatic, then read back.
void BM_KeyDragWrite(benchmark::State& state) {
    KeyedBox scene;
    const int count = static_cast<int>(state.range(0));
    QList<ZV_KeyframeEx> list = KeyedBox::keys(count, 0.0);
    const int size = scene.sizeAndScale().value(0).parm;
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
