#pragma once

// The user-interface thread's stalls while a job runs: the longest gap between
// ticks of a 1-ms timer. Header-only, like the other bench helpers.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace bench {

class StallMeter {
public:
    StallMeter() {
        tick_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceTick_.nsecsElapsed());
            sinceTick_.restart();
        });
        tick_.start(1);
        sinceTick_.start();
    }
    void Stop() { tick_.stop(); }
    double LongestMs() const { return longest_ / 1e6; }

private:
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
    QTimer tick_;
};

} // namespace bench
