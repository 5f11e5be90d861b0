/*
 * Drives the page loop through the PagingSteps callbacks. It fetches the page at the current
 * offset, lets pageFetched react, feeds the page's hits one by one to takeHit, then gives the
 * page's count to pageDone. After a page with hits the offset grows by kHitsPerPage. An empty page
 * waits two seconds and is asked for again at the same offset, until kEmptyPagesBeforeGivingUp
 * empty pages come in a row.
 */
#include "collect/ResultPaging.h"

#include "app/Wait.h"
#include "collect/SearchQuery.h"

#include <QCoreApplication>
#include <chrono>

namespace tuji {

int RunResultPaging(const PagingSteps& steps, int maximum, const std::atomic<int>& stop) {
    int offset = 0, emptyPages = 0, taken = 0;
    bool lastPageHadHits = false;
    // A maximum of 0 or below never ends the walk; with a maximum of 5, the fifth hit stops both
    // loops.
    auto reachedMaximum = [&] { return maximum > 0 && taken >= maximum; };
    do {
        if (stop || reachedMaximum()) break;
        ResultPage page = steps.fetchPage(offset);
        if (steps.pageFetched) steps.pageFetched(offset);
        int cursor = page.listPosition, onPage = 0;
        // A page may hold far more hits than asked for: the window handles
        // its events between them, so no walk holds it long.
        auto lastEvents = std::chrono::steady_clock::now();
        while (!stop) {
            auto now = std::chrono::steady_clock::now();
            if (now - lastEvents >= std::chrono::milliseconds(10)) {
                if (QCoreApplication::instance())
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                lastEvents = std::chrono::steady_clock::now();
                if (stop) break;
            }
            std::string hit = NextResultItem(page.text, cursor);
            if (hit.empty()) break;
            steps.takeHit(hit);
            ++taken;
            ++onPage;
            if (reachedMaximum()) break;
        }
        if (steps.pageDone) steps.pageDone(offset, onPage);
        lastPageHadHits = onPage > 0;
        if (lastPageHadHits) {
            offset += kHitsPerPage;
            emptyPages = 0;
        } else {
            ++emptyPages;
            WaitWithEvents(2000, &stop);
        }
    } while (lastPageHadHits || emptyPages < kEmptyPagesBeforeGivingUp);
    return taken;
}

} // namespace tuji
