#include "cli/StopSignal.h"

#include <csignal>

namespace tuji {

namespace {

volatile std::sig_atomic_t g_received = 0;
// Lock-free, so the handler may store into it.
std::atomic<std::atomic<int>*> g_flag{nullptr};
struct sigaction g_previous {};

void OnInterrupt(int) {
    g_received = 1;
    if (std::atomic<int>* flag = g_flag.load()) flag->store(1);
}

} // namespace

StopSignal::StopSignal(std::function<void()> stop, std::atomic<int>* flag)
    : stop_(std::move(stop)) {
    g_received = 0;
    g_flag = flag;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Blocking reads and waits resume; the jobs look at the flag themselves.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(50);
}

StopSignal::~StopSignal() {
    timer_.stop();
    sigaction(SIGINT, &g_previous, nullptr);
    g_flag = nullptr;
}

bool StopSignal::Received() const {
    return g_received != 0;
}

void StopSignal::Poll() {
    if (!g_received || delivered_) return;
    delivered_ = true;
    if (stop_) stop_();
}

} // namespace tuji
