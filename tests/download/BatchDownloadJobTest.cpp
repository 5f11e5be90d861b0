/*
 * Tests BatchDownloadJob through the batch download page of the BatchPageTest fixture, whose
 * Click() returns the messages shown, and through Run directly. A LocalHttpServer serves ten small
 * images, /img/a.jpg to /img/j.jpg, plus extra paths per test; RawHttpServer sends hand-built
 * answers where a response must be compressed or endless. Each test checks the completion counts,
 * the files left in the target folder, how many requests arrived and, for Run, the per-line
 * report. Without a naming choice, files are named by ShortHash of their bytes plus the extension.
 */
#include "download/BatchDownloadJob.h"

#include "PageFixture.h"
#include "app/Md5.h"
#include "app/Paths.h"
#include "collect/SavePath.h"
#include "fs/Files.h"
#include "support/LocalHttpServer.h"
#include "support/RawHttpServer.h"
#include "text/Encoding.h"
#include "web/RequestComponent.h"

#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tuji::test {
namespace {

using namespace std::chrono_literals;

// A small "image": distinct bytes per name, with a zero byte early on.
std::string Image(const std::string& name) {
    // The length 10 keeps the zero byte; the char* constructor alone would stop there.
    return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + name;
}

// The completion message, and the offer of the failure list when any failed.
std::vector<std::string> Done(int lines, int saved, int identical, int failed) {
    // lines counts every line of the list, empty ones included; saved, identical and failed are
    // the counts the job reports.
    std::vector<std::string> shown{"处理完成，共 " + std::to_string(lines) + " 个地址，成功下载 " +
                                   std::to_string(saved) + " 个，相同图片 " +
                                   std::to_string(identical) + " 个，下载失败 " +
                                   std::to_string(failed) + " 个"};
    if (failed > 0)
        shown.push_back("共有 " + std::to_string(failed) + " 项失败，是否查看失败列表？");
    return shown;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Files only, sorted by name, so results compare with sorted vectors.
    const auto entries = QDir(FsPath(folder)).entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries)
        names.push_back(name.toStdString());
    return names;
}

class BatchServerTest : public BatchPageTest {
protected:
    void SetUp() override {
        BatchPageTest::SetUp();
        // Registered before Start, so every test finds them.
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
            server.Serve(std::string("/img/") + name + ".jpg",
                         ServedResponse::Bytes(Image(name), "image/jpeg"));
        ASSERT_TRUE(server.Start());
    }
    std::string Url(const std::string& path) { return server.Url(path); }
    // "http://…/img/a.jpg\n…" for the names given.
    std::string Lines(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names)
            list += Url("/img/" + name + ".jpg") + "\n";
        return list;
    }

    LocalHttpServer server;
};

TEST_F(BatchServerTest, EmptyMiddleLineCountsButSavesNothing) {
    SetFolder(target.path());
    SetList(Url("/img/a.jpg") + "\r\n\r\n" + Url("/img/b.jpg"));
    // Three lines, the empty one counted as a failure; only two requests reach the server.
    EXPECT_EQ(Click(), Done(3, 2, 0, 1));
    EXPECT_EQ(FilesIn(target.path()).size(), 2u);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(Caption(), T("开始下载"));
    // After the run the button has its start caption back and the progress bar is hidden.
    EXPECT_FALSE(Find<QProgressBar>(page.get(), "进度条")->isVisible());
}

TEST_F(BatchServerTest, HintTextSendsImagesToTheProgramFolder) {
    // The fixture's program folder; the default image folder is made on first use.
    const std::string folder = program.file(T("图片目录"));
    ASSERT_FALSE(PathExists(folder));
    SetList(Lines({"a"})); // the folder box keeps its hint
    EXPECT_EQ(Click(), Done(1, 1, 0, 0));
    EXPECT_TRUE(PathIsFolder(folder));
    EXPECT_EQ(FilesIn(folder).size(), 1u);

    // A folder typed but not there yet is made, as the keyword page does,
    // not silently swapped for the default one.
    SetFolder(target.file("missing/deeper"));
    SetList(Lines({"b"}));
    EXPECT_EQ(Click(), Done(1, 1, 0, 0));
    // The default folder still holds only the first image.
    EXPECT_EQ(FilesIn(folder).size(), 1u);
    EXPECT_EQ(FilesIn(target.file("missing/deeper")).size(), 1u);
}

TEST_F(BatchServerTest, ThreadChoiceLimitsDownloadsAtOnce) {
    std::atomic<int> inFlight{0}, peak{0};
    std::mutex mutex;
    std::vector<std::string> order;
    // Each request counts itself in flight and holds for 60 ms, so overlapping requests show up in
    // the peak.
    server.On("/slow", [&](const SeenRequest& r) {
        int now = ++inFlight;
        int seen = peak.load();
        // compare_exchange_weak reloads seen when it fails, so the loop ends once peak is at least
        // now or the swap succeeds.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(r.query.at("n"));
        }
        std::this_thread::sleep_for(60ms);
        --inFlight;
        return ServedResponse::Bytes(Image(r.query.at("n")), "image/jpeg");
    });
    struct Case {
        int threads;
        int expectedPeak;
    };
    // Ten threads but only five lines, so the peak is 5. The n value carries the thread count, so
    // the second round's images differ from the first's and get their own names.
    for (const Case c : {Case{1, 1}, Case{10, 5}}) {
        peak = 0;
        order.clear();
        SetThreads(c.threads);
        SetFolder(target.path());
        std::string list;
        for (int i = 1; i <= 5; ++i)
            list += Url("/slow?n=" + std::to_string(c.threads) + "-" + std::to_string(i)) + "\n";
        SetList(list);
        EXPECT_EQ(Click(), Done(5, 5, 0, 0));
        EXPECT_EQ(peak.load(), c.expectedPeak) << c.threads;
        // With one thread, requests arrive in list order.
        if (c.threads == 1) {
            std::vector<std::string> inListOrder;
            for (int i = 1; i <= 5; ++i)
                inListOrder.push_back("1-" + std::to_string(i));
            EXPECT_EQ(order, inListOrder);
        }
    }
}

TEST_F(BatchServerTest, StopAfterTheThirdLineStillReportsEveryLine) {
    SetFolder(target.path());
    SetThreads(1);
    SetList(Lines({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    auto* bar = Find<QProgressBar>(page.get(), "进度条");
    std::string captionWhileStopping;
    // The bar reaches 3 after the third line; clicking the button then asks to stop, and the
    // caption shows the stopping state.
    QObject::connect(bar, &QProgressBar::valueChanged, page.get(), [&](int i) {
        if (i != 3) return;
        EXPECT_EQ(Caption(), T("停止下载"));
        StartButton()->click();
        captionWhileStopping = Caption();
    });
    // All ten lines count, yet the seven never started are neither saved nor failed, and no fourth
    // request is made.
    EXPECT_EQ(Click(), Done(10, 3, 0, 0));
    EXPECT_EQ(captionWhileStopping, T("正在停止.."));
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(FilesIn(target.path()).size(), 3u);
    EXPECT_EQ(Caption(), T("开始下载"));
}

TEST_F(BatchServerTest, SameImageTwiceIsSavedAndCountedOnce) {
    server.Serve("/copy/a.jpg", ServedResponse::Bytes(Image("a"), "image/jpeg"));
    SetFolder(target.path());
    // Twice the same address, and once the same bytes elsewhere; run at once.
    SetList(Lines({"a", "a"}) + Url("/copy/a.jpg"));
    // One save and two identical results, whichever arrives first, and a single file named by its
    // bytes.
    EXPECT_EQ(Click(), Done(3, 1, 2, 0));
    EXPECT_EQ(FilesIn(target.path()), (std::vector<std::string>{ShortHash(Image("a")) + ".jpg"}));
}

TEST_F(BatchServerTest, ErrorPagesAndEmptyBodiesAreNotSaved) {
    server.Serve("/missing.jpg",
                 ServedResponse::Text("<html><head><TITLE>404 Not Found</TITLE></head></html>",
                                      "text/html", 404));
    server.Serve("/empty.jpg", ServedResponse::Bytes("", "image/jpeg"));
    // An image whose bytes hold the letters after a zero byte is an image.
    server.Serve("/odd.jpg", ServedResponse::Bytes(Image("<title>"), "image/jpeg"));
    SetFolder(target.path());
    SetList(Url("/missing.jpg") + "\n" + Url("/empty.jpg") + "\n" + Url("/odd.jpg"));
    // The 404 page and the empty body fail; the odd image saves.
    EXPECT_EQ(Click(), Done(3, 1, 0, 2));
    EXPECT_EQ(FilesIn(target.path()).size(), 1u);
    size_t emptyTries = 0;
    for (const SeenRequest& r : server.Requests())
        emptyTries += r.path == "/empty.jpg";
    EXPECT_EQ(emptyTries, 2u); // the second attempt, then it gives up
}

TEST_F(BatchServerTest, ErrorAnswersAreNeverSavedAsImages) {
    ServedResponse imageLike = ServedResponse::Bytes(Image("404"), "image/jpeg");
    imageLike.status = 404;
    server.Serve("/404.jpg", imageLike);
    server.Serve("/500.jpg", ServedResponse::Text("Internal error", "text/plain", 500));
    server.Serve("/410.jpg",
                 ServedResponse::Text("<html><body>gone</body></html>", "text/html", 410));
    ServedResponse cut = ServedResponse::Bytes(Image("cut"), "image/jpeg");
    // Announces 5000 bytes but sends fewer, so the body is cut short.
    cut.announcedLength = 5000;
    server.Serve("/cut.jpg", cut);
    // gzip of Image("z"), sent though nobody asked for it.
    const std::string gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF\xFB\x7F\xE3\xFF\x03\x06"
                           "\x01\x2F\x37\x4F\xB7\x2A\x00\xAD\x47\xB7\x31\x0B\x00\x00\x00",
                           31);
    // Answers with a gzip body and a Content-Encoding header; the saved file's name, the hash of
    // Image("z"), shows the body was decoded before saving.
    RawHttpServer zipped(
        {"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Encoding: gzip\r\n"
         "Content-Length: 31\r\nConnection: close\r\n\r\n",
         gzip});
    ASSERT_TRUE(zipped.Started());
    SetFolder(target.path());
    SetList(Url("/404.jpg") + "\n" + Url("/500.jpg") + "\n" + Url("/410.jpg") + "\n" +
            Url("/cut.jpg") + "\n" + zipped.Url("/z.jpg") + "\n" + Url("/img/a.jpg"));
    // Six lines: 404, 500, 410 and the cut body fail; the gzip answer and a.jpg save.
    EXPECT_EQ(Click(), Done(6, 2, 0, 4));
    std::vector<std::string> expected{ShortHash(Image("a")) + ".jpg",
                                      ShortHash(Image("z")) + ".jpg"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(target.path()), expected);
}

TEST_F(BatchServerTest, ClosingTheWindowAbortsRunningDownloads) {
    // Two servers that trickle forever would hold their workers through
    // every stall limit; closing the window must end them at once.
    RawHttpServer trickle(
        {"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n", Image("t"), 0, true});
    ASSERT_TRUE(trickle.Started());
    SetFolder(target.path());
    // Two workers take the first two lines; the poll acts once both connections are open, so the
    // third line never starts.
    SetThreads(2);
    SetList(trickle.Url("/1.jpg") + "\n" + trickle.Url("/2.jpg") + "\n" + trickle.Url("/3.jpg"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (trickle.Connections() < 2) return;
        poll.stop();
        // What the main window's closing does.
        RequestComponent::AbortAllTransfers();
        page->StopRunningJob();
    });
    // Polls every 10 ms.
    poll.start(10);
    // A watchdog, not a speed check: it ends the transfers if the abort
    // does not, so the test ends either way.
    std::atomic<bool> finished{false}, watchdogFired{false};
    std::thread watchdog([&] {
        // At most 2000 steps of 10 ms, about 20 s; stopping the server then ends the stuck
        // transfers.
        for (int i = 0; i < 2000 && !finished; ++i)
            std::this_thread::sleep_for(10ms);
        if (!finished) {
            watchdogFired = true;
            trickle.Stop();
        }
    });
    std::vector<std::string> shown = Click();
    finished = true;
    watchdog.join();
    // Called after the run so transfers are allowed again for the tests that follow.
    RequestComponent::AllowTransfers();
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(shown.empty());          // no message for a window that is gone
    EXPECT_EQ(trickle.Connections(), 2); // the third line never started
    // Nothing half-written, under a final name or any other.
    EXPECT_TRUE(
        QDir(FsPath(target.path())).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    ASSERT_EQ(page->Job().Report().Failures().size(), 2u);
    // Both started lines failed; the first carries the aborted detail.
    EXPECT_EQ(page->Job().Report().Failures()[0].detail, T("已中止"));
}

TEST_F(BatchServerTest, NamingChoiceNamesTheFiles) {
    server.Serve("/p/q/name.gif", ServedResponse::Bytes(Image("gif"), "image/gif"));
    SetFolder(target.path());
    SetList(Url("/p/q/name.gif"));
    Find<QRadioButton>(page.get(), "单选框原图片名")->setChecked(true);
    Click();
    EXPECT_TRUE(PathIsFile(target.file("name.gif")));

    // Same page, second run: path naming recreates the address folders under the target.
    Find<QRadioButton>(page.get(), "单选框原图片路径")->setChecked(true);
    Click();
    EXPECT_TRUE(PathIsFile(target.file("p/q/name.gif")));
}

TEST_F(BatchServerTest, ANamingChangeDuringTheJobNamesTheLaterSaves) {
    // One download at a time; before the third line starts the user picks
    // 原图片名: the two first images keep their content names, the rest
    // are named after their addresses.
    BatchDownloadJob job;
    // A slot limit of 1 makes one download at a time, so the hook's switch falls between the
    // second and third saves.
    job.State().SetSlotLimitSource([] { return 1; });
    job.SetNamingMode(kNameAuto);
    BatchDownloadJob::Hooks hooks;
    hooks.progress = [&](int, int i, const std::string&) {
        // The new mode is taken up by saves after the switch, not fixed at the start of Run.
        if (i == 3) job.SetNamingMode(kNameOriginal);
    };
    auto result = job.Run(Lines({"a", "b", "c", "d"}), target.path(), hooks);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved, 4);
    std::vector<std::string> expected{ShortHash(Image("a")) + ".jpg",
                                      ShortHash(Image("b")) + ".jpg", "c.jpg", "d.jpg"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(target.path()), expected);
}

TEST_F(BatchServerTest, LinesAreTrimmedAndPrefixedAsTheFetchDoes) {
    SetFolder(target.path());
    Find<QRadioButton>(page.get(), "单选框原图片名")->setChecked(true);
    const std::string hostAndPath = "127.0.0.1:" + std::to_string(server.Port()) + "/img/";
    // A line without a scheme gets "http://"; full-width spaces (U+3000) at
    // either end go as the fetch trims them; "//host" and other schemes are
    // no web address and fail at once.
    SetList(hostAndPath + "a.jpg\n\u3000" + Url("/img/b.jpg") + "\n" + Url("/img/c.jpg") +
            "\u3000\u3000\n//" + hostAndPath + "d.jpg\nhttpx://" + hostAndPath + "e.jpg");
    EXPECT_EQ(Click(), Done(5, 3, 0, 2));
    EXPECT_EQ(FilesIn(target.path()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(BatchServerTest, TheReportSaysWhatBecameOfEveryLine) {
    // Image bytes with status 410: the status alone makes it fail.
    server.On("/gone.jpg", [](const SeenRequest&) {
        ServedResponse r = ServedResponse::Bytes(Image("gone"), "image/jpeg");
        r.status = 410;
        return r;
    });
    BatchDownloadJob job;
    // Four lines: the same address twice, the 410 and a word that is no address.
    auto result = job.Run(Lines({"a", "a"}) + Url("/gone.jpg") + "\nword", target.path());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved, 1);
    EXPECT_EQ(result->identical, 1);
    EXPECT_EQ(result->failed, 2);
    const std::string saved = JoinPath(target.path(), ShortHash(Image("a")) + ".jpg");
    std::vector<std::string> failures;
    int identical = 0;
    // A Saved or Identical outcome names the one saved file; failures carry the source line and
    // the reason.
    for (const ItemOutcome& o : job.Report().Outcomes()) {
        if (o.state == ItemState::Failed) {
            failures.push_back(TextToUtf8Lenient(o.source + "|" + o.detail));
        } else {
            EXPECT_EQ(o.detail, saved);
        }
        identical += o.state == ItemState::Identical;
    }
    // Sorted so the check does not depend on the order in which lines finish.
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures,
              (std::vector<std::string>{Url("/gone.jpg") + "|服务器返回 410", "word|不是网址"}));
    EXPECT_EQ(identical, 1);
}

} // namespace
} // namespace tuji::test
