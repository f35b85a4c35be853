/*
 * Gathers the counts and times of one frame and turns them into a line of text. frameStart clears
 * the counters and both timers and notes the clock; drawing code then adds counts and runs timers,
 * and frameEnd turns the elapsed time into a frame rate. That rate survives reset, so
 * generateReport shows the last finished frame until the next frameEnd.
 */
#include "viewport/render_statistics.h"

namespace zorvan3DView {

void CpuTimeQuery::reset() {
    total_ = 0.0;
    count_ = 0;
    smoothed_ = 0.0;
}

void CpuTimeQuery::start() {
    startTime_ = std::chrono::steady_clock::now();
}

void CpuTimeQuery::stop() {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - startTime_);
    // The integer division drops the fraction: 1.9 ms counts as 1, and anything below 1 ms as 0.
    addSample(ns.count() / 1000000);
}

void CpuTimeQuery::addSample(int64_t milliseconds) {
    // The new sample weighs half and older ones fade by half each time: from 0, two samples of 16
    // give 8, then 12.
    smoothed_ = (static_cast<double>(milliseconds) + smoothed_) * 0.5;
    ++count_;
    if (count_ > 10) {
        total_ += smoothed_;
    }
}

double CpuTimeQuery::getAverage() const {
    if (count_ <= 10) {
        return 0.0;
    }
    return total_ / static_cast<double>(count_ - 10);
}

void GpuTimerQuery::init() {
    queryId_ = 0;
    reset();
}

void GpuTimerQuery::reset() {
    totalTime_ = 0;
    sampleCount_ = 0;
    for (unsigned char& byte : results_) {
        byte = 0;
    }
}

double GpuTimerQuery::getAverageTime() const {
    if (sampleCount_ == 0) {
        return 1e-5;
    }
    const double a = static_cast<double>(totalTime_) / sampleCount_ / 1000000.0;
    return a < 1e-5 ? 0.0 : a;
}

void RenderStatistics::reset() {
    cpuTimer_.reset();
    gpuTimer_.reset();
    for (uint64_t& c : counters_) {
        c = 0;
    }
}

void RenderStatistics::frameStart() {
    reset();
    frameStartTime_ = std::chrono::steady_clock::now();
}

void RenderStatistics::frameEnd() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                         frameStartTime_);
    frameEnd(static_cast<double>(ns.count()) / 1000000.0);
}

void RenderStatistics::frameEnd(double milliseconds) {
    // A frame under 1 ms reports a fixed 60, which also keeps a zero time out of the division; 20
    // ms gives 50.
    fps_ = milliseconds < 1.0 ? 60.0f : static_cast<float>(1000.0 / milliseconds);
}

void RenderStatistics::increaseCounter(CounterType type, unsigned long n) {
    const auto index = static_cast<unsigned>(type);
    // A negative type turns into a large unsigned index, so this one test drops it too.
    if (index <= Models) {
        counters_[index] += n;
    }
}

ITimer* RenderStatistics::getTimer(TimerType type) {
    if (type == Gpu) {
        return &gpuTimer_;
    }
    return &cpuTimer_;
}

QString RenderStatistics::generateReport() {
    gpuTimer_.updateResults(false);
    return QString("FPS: %1, Triangles Count: %2")
        .arg(QString::number(static_cast<int>(fps_)), QString::number(counters_[Triangles]));
}

}  // namespace zorvan3DView
