#pragma once

// Ctrl-C (SIGINT) as the stop request of a command line run: the first one
// asks the running job to stop as the window's close does (no new item
// starts; the running ones finish or are aborted and leave nothing half
// written), and the run then ends with status 130. Further ones change
// nothing: killing the process mid-write is what the stop avoids.

#include <QTimer>
#include <atomic>
#include <functional>

namespace tuji {

// Installs the handler for the rest of the process; a signal that comes
// before a job exists is kept for it. Also ignores SIGPIPE: a reader of the
// item lines that goes away must not kill a job in the middle.
void InstallStopHandler();
bool StopWasRequested();

// Connects the handler to one job while it exists.
class StopSignal {
public:
    // `stop` runs on the thread that made this object (the jobs' thread),
    // from its event loop, once the signal has come. `flag`, when given, is
    // set by the handler itself, so a job that is not processing events at
    // that moment still sees the request.
    explicit StopSignal(std::function<void()> stop, std::atomic<int>* flag = nullptr);
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool Received() const { return StopWasRequested(); }

private:
    void Poll();

    std::function<void()> stop_;
    QTimer timer_;
    bool delivered_ = false;
};

} // namespace tuji
