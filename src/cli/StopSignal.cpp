#include "cli/StopSignal.h"

#include <csignal>

namespace tuji {

namespace {

volatile std::sig_atomic_t g_received = 0;
// Lock-free, so the handler may store into it.
std::atomic<std::atomic<int>*> g_flag{nullptr};

void OnInterrupt(int) {
    g_received = 1;
    if (std::atomic<int>* flag = g_flag.load()) flag->store(1);
}

} // namespace

void InstallStopHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a list being read from a terminal ends at Ctrl-C.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopWasRequested() {
    return g_received != 0;
}

StopSignal::StopSignal(std::function<void()> stop, std::atomic<int>* flag)
    : stop_(std::move(stop)) {
    g_flag = flag;
    if (flag && g_received) flag->store(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(50);
}

StopSignal::~StopSignal() {
    timer_.stop();
    g_flag = nullptr;
}

void StopSignal::Poll() {
    if (!g_received || delivered_) return;
    delivered_ = true;
    if (stop_) stop_();
}

} // namespace tuji
