#include "app/Wait.h"
#include "collect/SearchResults.h"
#include "web/HttpRequest.h"
#include "web/PageText.h"

#include <QCoreApplication>
#include <chrono>
#include <future>
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace tuji {

namespace {

// Decoding a large answer takes longer than the window may wait: it runs
// on a thread of its own while the window keeps handling events.
ResultPage DecodeAnswer(std::string body) {
    auto decode = [body = std::move(body)] {
#ifdef __linux__
        // The program runs on one processor: the window's thread must win
        // it whenever it has work, or the decoding stalls it all the same.
        sched_param lowest{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
#endif
        ResultPage page;
        page.text = DecodePageText("", kEncodingDetect, nullptr, nullptr, body);
        page.listPosition = FindListPosition(page.text);
        return page;
    };
    if (!QCoreApplication::instance()) return decode();
    // A thread of its own each time, so its low priority goes with it.
    auto pending = std::async(std::launch::async, std::move(decode));
    while (pending.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return pending.get();
}

} // namespace

ResultPage FetchResultPage(HttpRequest& request, const std::string& address,
                           const std::atomic<int>* stop) {
    ResultPage page;
    auto stopped = [stop] { return stop && *stop != 0; };
    if (auto component = request.RequestObject()) component->SetMaxBodyBytes(kMaxAnswerBytes);
    for (int attempt = 0; attempt < 3 && !stopped(); ++attempt) {
        // A larger answer fails like a page that never came.
        page = DecodeAnswer(request.FetchBytes(address));
        if (page.listPosition > 0) return page;
        WaitWithEvents(1000, stop);
    }
    return page;
}

} // namespace tuji
