// Per-frame counters and timers that drawing code reports to, and the one-line
// frame report of the viewport window.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace zorvan3DView {

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class IRenderStatistics {
public:
    enum CounterType { Vertices = 0, Triangles = 1, Models = 2 };
    enum TimerType { Cpu = 0, Gpu = 1 };

    virtual ~IRenderStatistics() = default;
    virtual void increaseCounter(CounterType type, unsigned long n) = 0;
    virtual ITimer* getTimer(TimerType type) = 0;
};

// Wall-clock time of a section, smoothed; the average leaves the first ten samples out.
class CpuTimeQuery : public ITimer {
public:
    void reset();
    void start() override;
    void stop() override;
    // Takes one measured duration in whole milliseconds, as stop does.
    void addSample(int64_t milliseconds);
    double getAverage() const;
    double smoothed() const { return smoothed_; }

private:
    std::chrono::steady_clock::time_point startTime_;
    double total_ = 0.0;
    uint64_t count_ = 0;
    double smoothed_ = 0.0;
};

// A GPU timer that issues no queries: it measures nothing.
class GpuTimerQuery : public ITimer {
public:
    GpuTimerQuery() = default;
    ~GpuTimerQuery() override { deleteQuery(); }
    void init();
    void reset();
    void deleteQuery() { queryId_ = 0; }
    void start() override {}
    void stop() override {}
    void updateResults(bool) {}
    double getAverageTime() const;

private:
    unsigned int queryId_ = 0;
    uint64_t totalTime_ = 0;
    uint32_t sampleCount_ = 0;
    unsigned char results_[32] = {};
};

class RenderStatistics : public IRenderStatistics {
public:
    void reset();
    void frameStart();
    void frameEnd();
    // Ends the frame as one that took the given time.
    void frameEnd(double milliseconds);
    void increaseCounter(CounterType type, unsigned long n) override;
    ITimer* getTimer(TimerType type) override;
    // "FPS: %1, Triangles Count: %2"
    QString generateReport();

    float fps() const { return fps_; }
    uint64_t counter(CounterType type) const { return counters_[type]; }

private:
    CpuTimeQuery cpuTimer_;
    GpuTimerQuery gpuTimer_;
    uint64_t counters_[3] = {0, 0, 0};
    std::chrono::steady_clock::time_point frameStartTime_;
    float fps_ = 0.0f;
};

}  // namespace zorvan3DView
