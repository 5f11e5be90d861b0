// How long the user-interface thread stalls over hostile search answers,
// for bench/hostile-answer.sh.
//
//   bench_HostileAnswer [MIB]
//
// A loopback server inside the process answers every search request with
// one answer of about MIB MiB (default: just under the largest answer the
// page takes), built to hurt a careless scan: thousands of meta tags in the
// head, hundreds of thousands of tiny hits, an unclosed brace, and one
// answer above the limit. For each, the keyword job (address-only mode, so
// only the answer is at work) runs one keyword while a 1-ms timer measures
// the longest gap between its ticks. Prints one line per answer.

#include "StallMeter.h"
#include "app/Wait.h"
#include "collect/KeywordJob.h"
#include "collect/SearchResults.h"
#include "support/RawHttpServer.h"
#include "text/Encoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class BenchView : public tuji::KeywordView {
public:
    tuji::KeywordInputs in;
    long long listed = 0;
    tuji::KeywordInputs Inputs() override { return in; }
    tuji::SearchChoices Choices() override { return {0, 0, tuji::T("全部颜色")}; }
    int ThreadCountIndex() override { return 9; }
    void SetStartCaption(const std::string&) override {}
    void SetFirstColumnTitle(const std::string&) override {}
    void SetAddressOnlyBoxEnabled(bool) override {}
    int RowCount() override { return 0; }
    void ClearRows() override {}
    void AppendRow(int, const std::string&, const std::string&, const std::string&) override {
        ++listed;
    }
    void SetRowState(int, int, const std::string&) override {}
    void ScrollToRow(int) override {}
    void ShowCompletion(const std::string&) override {}
};

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

struct Answer {
    const char* name;
    std::string body;
};

void Run(int argc, char** argv, const Answer& answer) {
    tuji::test::RawHttpServer server(
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n",
         answer.body});
    QTemporaryDir folder;
    BenchView view;
    view.in.keywordList = "k";
    view.in.saveFolderText = tuji::Utf8ToTextLenient(folder.path().toStdString());
    view.in.maximumText = "300000";
    view.in.addressOnly = true;
    view.in.searchService = server.Url("");
    tuji::KeywordJob job(view);
    (void)argc;
    (void)argv;

    bench::StallMeter stalls;
    auto start = std::chrono::steady_clock::now();
    job.OnStartClicked();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stalls.Stop();
    std::printf(
        "%-14s %6.2f MiB  requests %2d  hits %7lld  seconds %6.2f  longest_stall_ms %6.1f\n",
        answer.name, answer.body.size() / 1048576.0, server.Connections(), view.listed, seconds,
        stalls.LongestMs());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tuji::SetWaitScale(0);
    const double mib = argc > 1 ? std::atof(argv[1]) : tuji::kMaxAnswerBytes / 1048576.0 - 0.01;
    const size_t size = static_cast<size_t>(mib * 1048576);
    const std::string hit = "{\"img\":\"http:\\/\\/h\\/a.jpg\",\"title\":\"t\"},";
    const Answer answers[] = {
        {"meta-tags", "<head>" + Repeat("<meta name=x content=y>", size - 100) + "</head>"},
        {"tiny-hits", "{\"list\":[" + Repeat(hit, size - 100) + "]}"},
        {"empty-braces", "{\"list\":[" + Repeat("{a}", size - 100) + "]}"},
        {"open-brace", "{\"list\":[{" + std::string(size - 100, 'a')},
        {"over-limit", "{\"list\":[" + Repeat(hit, size_t(tuji::kMaxAnswerBytes) + 4096) + "]}"},
    };
    for (const Answer& a : answers)
        Run(argc, argv, a);
    return 0;
}
