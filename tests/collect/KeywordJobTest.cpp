/*
 * Drives KeywordJob without a window: FakeView answers the job's questions from its public fields
 * and records every caption, column title, row and completion message, while FakeSearchService
 * stands in for the search service and image hosts. Each test sets the view's inputs, calls
 * OnStartClicked, and checks what the view recorded, the files written below the temporary folder,
 * and which requests the servers saw. A second OnStartClicked made from a view hook or a timer
 * during a run acts as the stop. The onAppend hook lets a test act at an exact row count, for
 * example to stop or to release a held image.
 */
#include "collect/KeywordJob.h"

#include "FakeSearchService.h"
#include "app/Md5.h"
#include "app/Paths.h"
#include "app/Wait.h"
#include "collect/SearchResults.h"
#include "fs/Files.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tuji {
namespace {

using test::FakeSearchService;

// One list row as the view received it: icon 0 for a row that went well, 1 for a failure, the
// state text, the address and the title.
struct Row {
    int icon;
    std::string state, address, title;
};

// The page without windows: what the job shows is recorded.
class FakeView : public KeywordView {
public:
    KeywordInputs inputs;
    SearchChoices choices{0, 0, T("全部颜色")};
    // Index into the thread count choices; 0 runs the downloads one after the other.
    int threadIndex = 4;
    std::string caption = T("开始采集");
    std::vector<std::string> captions, columnTitles, messages;
    // Each ClearRows appends the rows it removes to cleared and their number to clearedSizes, so
    // the tests can still check rows after the job has emptied the list.
    std::vector<Row> rows, cleared; // cleared: rows as they were when deleted
    std::vector<size_t> clearedSizes;
    // Every enable or disable of the address-only box, in order.
    std::vector<bool> addressOnlyLog;
    // Called after each appended row; tests use it to click stop or release a held image at an
    // exact row count.
    std::function<void(FakeView&)> onAppend;

    KeywordInputs Inputs() override { return inputs; }
    SearchChoices Choices() override { return choices; }
    int ThreadCountIndex() override { return threadIndex; }
    void SetStartCaption(const std::string& c) override {
        caption = c;
        captions.push_back(c);
    }
    void SetFirstColumnTitle(const std::string& t) override { columnTitles.push_back(t); }
    void SetAddressOnlyBoxEnabled(bool e) override { addressOnlyLog.push_back(e); }
    int RowCount() override { return int(rows.size()); }
    void ClearRows() override {
        clearedSizes.push_back(rows.size());
        cleared.insert(cleared.end(), rows.begin(), rows.end());
        rows.clear();
    }
    void AppendRow(int icon, const std::string& s, const std::string& a,
                   const std::string& t) override {
        rows.push_back({icon, s, a, t});
        if (onAppend) onAppend(*this);
    }
    void SetRowState(int row, int icon, const std::string& s) override {
        // Fails the test if the job updates a row index that an earlier ClearRows removed.
        ASSERT_LT(row, int(rows.size())) << "update for a deleted row";
        rows[size_t(row)].icon = icon;
        rows[size_t(row)].state = s;
    }
    void ScrollToRow(int) override {}
    void ShowCompletion(const std::string& text) override { messages.push_back(text); }
};

class KeywordJobTest : public ::testing::Test {
protected:
    // Every test starts with the fake service running, its address as the search service, the
    // temporary folder as the save folder and "全部" as the maximum, which means no limit.
    void SetUp() override {
        SetWaitScale(0);
        ASSERT_TRUE(service.Start());
        view.inputs.searchService = service.BaseUrl();
        view.inputs.saveFolderText = tmp.path();
        view.inputs.maximumText = T("全部");
    }
    void TearDown() override { SetWaitScale(1); }

    std::string Message() const { return view.messages.empty() ? "" : view.messages.back(); }
    // Files below the folder, "/"-separated relative names.
    std::vector<std::string> FilesBelow(const std::string& folder) const {
        std::vector<std::string> out;
        QDir base(FsPath(folder));
        QDirIterator it(base.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.push_back(FromQString(base.relativeFilePath(it.next())));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string KeywordFolder(const char* keyword) const { return tmp.path() + "/" + T(keyword); }

    test::TempFolder tmp;
    FakeSearchService service;
    FakeView view;
    // Declared after view so that view is already built when the job takes it.
    KeywordJob job{view};
};

TEST_F(KeywordJobTest, DownloadsEveryHitOfTwoKeywordsAndReportsTheCounts) {
    view.inputs.keywordList = T("猫|外星人");
    job.SetNamingMode(kNameAuto);
    job.OnStartClicked();
    EXPECT_EQ(Message(),
              T("处理完成，共 2 个关键词，成功下载 124 张图片，相同图片 0 张，下载失败 0 张"));
    EXPECT_EQ(FilesBelow(KeywordFolder("猫")).size(), 62u);
    EXPECT_EQ(FilesBelow(KeywordFolder("外星人")).size(), 62u);
    // Three pages with hits, then five without, for each keyword.
    std::vector<int> perKeyword{0, 30, 60, 90, 90, 90, 90, 90};
    // Both keywords get the same recorded answer, so they ask the same offsets. The offset stays
    // at 90 on pages without hits.
    std::vector<int> both = perKeyword;
    both.insert(both.end(), perKeyword.begin(), perKeyword.end());
    EXPECT_EQ(service.OffsetsAsked(), both);
    EXPECT_EQ(view.caption, T("开始采集"));
    EXPECT_EQ(view.columnTitles.front(), T("存放位置 (猫 第 1 页)"));
    EXPECT_EQ(view.columnTitles.back(), T("存放位置"));
    EXPECT_TRUE(view.rows.empty());
    // Icon 0 on every row: none of the 124 downloads failed.
    for (const Row& r : view.cleared)
        EXPECT_EQ(r.icon, 0) << r.address << " " << r.state;
    // The caption while the job runs counts the current keyword's images; 62 is b's full count.
    EXPECT_NE(std::find(view.captions.begin(), view.captions.end(),
                        T("停止采集 (外星人 已采集 62 张图片)")),
              view.captions.end());
}

TEST_F(KeywordJobTest, NamingModesDecideTheFileNames) {
    struct Case {
        int mode;
        std::string firstFile; // program text
    } cases[] = {
        {kNameOriginal, "1-9-1024x361.png"},
        {kNameOriginalPath, "img/0/wp-files/2016/07/1-9-1024x361.png"},
        {kNameTitle, T("Mobike产品体验--魔都出行的另一种选择 ｜ 人人都是产品经理.png")},
        {kNameAuto, ShortHash(FakeSearchService::ImageBytes(0)) + ".png"},
    };
    // One image per keyword. Each mode gets its own root folder, so files from an earlier mode
    // cannot take a later mode's name.
    view.inputs.maximumText = "1";
    view.inputs.keywordList = "a|b";
    for (const auto& c : cases) {
        std::string root = tmp.path() + "/mode" + NumberText(c.mode);
        view.inputs.saveFolderText = root;
        job.SetNamingMode(c.mode);
        job.OnStartClicked();
        EXPECT_EQ(Message(),
                  T("处理完成，共 2 个关键词，成功下载 2 张图片，相同图片 0 张，下载失败 0 张"));
        for (const char* k : {"a", "b"}) {
            auto files = FilesBelow(root + "/" + k);
            ASSERT_EQ(files.size(), 1u) << c.mode;
            EXPECT_EQ(files[0], c.firstFile) << c.mode;
        }
    }
}

TEST_F(KeywordJobTest, AddressOnlyWritesOneFilePerKeyword) {
    view.inputs.keywordList = "a|b";
    view.inputs.addressOnly = true;
    job.OnStartClicked();
    EXPECT_EQ(Message(), T("处理完成，共 2 个关键词，成功保存 124 张图片地址"));
    std::string expected;
    for (const std::string& hit : service.RecordedHits()) {
        // 7 is the length of "img":" (with its quotes), so i points at the first character of the
        // address.
        size_t i = hit.find("\"img\":\"") + 7;
        expected +=
            ReplaceText(hit.substr(i, hit.find('"', i) - i), "BASE", service.BaseUrl()) + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(tmp.file("a.txt")), expected);
    EXPECT_EQ(ReadFileBytes(tmp.file("b.txt")), expected);
    EXPECT_TRUE(FilesBelow(KeywordFolder("a")).empty());
    // No downloads: the list shows only the current page, each row done.
    ASSERT_FALSE(view.cleared.empty());
    // In address-only mode a row's state names the keyword file it went to.
    EXPECT_EQ(view.cleared.front().state, "a.txt");
    EXPECT_EQ(view.cleared.front().icon, 0);
    // The box is disabled when the job starts and enabled again when it ends.
    EXPECT_EQ(view.addressOnlyLog, (std::vector<bool>{false, true}));
    EXPECT_NE(std::find(view.captions.begin(), view.captions.end(),
                        T("停止采集 (b 已保存 62 张图片地址)")),
              view.captions.end());
}

// A keyword file planted as a link is never written through; its addresses
// fail, and the count says only what reached a file.
TEST_F(KeywordJobTest, AddressOnlyNeverWritesThroughALinkAndCountsOnlyWrittenAddresses) {
    const std::string outside = tmp.file("outside.txt");
    ASSERT_TRUE(WriteFileBytes(outside, "theirs"));
    // a.txt is a link to outside.txt. If the job wrote through it, "theirs" would change.
    ASSERT_TRUE(QFile::link(FsPath(outside), FsPath(tmp.file("a.txt"))));
    view.inputs.keywordList = "a|b";
    view.inputs.addressOnly = true;
    job.OnStartClicked();
    EXPECT_EQ(Message(), T("处理完成，共 2 个关键词，成功保存 62 张图片地址"));
    EXPECT_EQ(ReadFileBytes(outside), "theirs");
    // All 62 addresses of "a" fail; only b's 62 reach a file, as the message says.
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 62);
    EXPECT_EQ(SplitText(ReadFileBytes(tmp.file("b.txt")), "\r\n").size(), 62u);
}

TEST_F(KeywordJobTest, MaximumListsExactlyThatManyHitsPerKeyword) {
    view.inputs.keywordList = "a|b";
    view.inputs.addressOnly = true;
    view.inputs.maximumText = "25";
    job.OnStartClicked();
    EXPECT_EQ(Message(), T("处理完成，共 2 个关键词，成功保存 50 张图片地址"));
    // One page for each keyword already gives 25 hits, so no second offset is asked.
    EXPECT_EQ(service.OffsetsAsked(), (std::vector<int>{0, 0}));
    EXPECT_EQ(SplitText(ReadFileBytes(tmp.file("a.txt")), "\r\n").size(), 25u);
}

TEST(KeywordJobInputs, MaximumText) {
    // 0 stands for no limit. Full-width spaces and digits and a trailing unit are accepted, a sign
    // is kept, and text that does not start with a number gives 0.
    EXPECT_EQ(ParseMaximum(T("全部")), 0);
    EXPECT_EQ(ParseMaximum("25"), 25);
    EXPECT_EQ(ParseMaximum(T("　 ２５张")), 25);
    EXPECT_EQ(ParseMaximum("-3"), -3);
    EXPECT_EQ(ParseMaximum("x1"), 0);
}

TEST(KeywordJobInputs, KeywordListsAndSaveRoots) {
    EXPECT_EQ(SplitKeywords(T("猫|外星人")).size(), 2u);
    // An empty keyword between two bars is kept; a trailing bar adds none, and a line break
    // separates keywords as a bar does.
    EXPECT_EQ(SplitKeywords(T("猫||狗")), (std::vector<std::string>{T("猫"), "", T("狗")}));
    EXPECT_EQ(SplitKeywords(T("猫|")).size(), 1u);
    EXPECT_EQ(SplitKeywords("a\r\nb|c").size(), 3u);
    EXPECT_TRUE(SplitKeywords("").empty());
    std::string fallback = DefaultKeywordFolder() + "/";
    // The placeholder text and a relative path both fall back to the default folder. An absolute
    // path ends with exactly one slash.
    EXPECT_EQ(KeywordSaveRoot(T("若没有指定目录，将保存到软件目录下的“关键词目录”")), fallback);
    EXPECT_EQ(KeywordSaveRoot("pics"), fallback);
    EXPECT_EQ(KeywordSaveRoot("/data/pics"), "/data/pics/");
    EXPECT_EQ(KeywordSaveRoot("/data/pics/"), "/data/pics/");
}

TEST_F(KeywordJobTest, AnEmptyKeywordListDoesNothing) {
    view.inputs.keywordList = "";
    job.OnStartClicked();
    // No caption change, no message and no request: the job does not start.
    EXPECT_TRUE(view.captions.empty());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(service.Server().RequestCount(), 0u);
}

TEST_F(KeywordJobTest, FailedDownloadsAndIdenticalImagesShowInTheirRows) {
    std::string image = service.BaseUrl() + "/img/0/wp-files/2016/07/1-9-1024x361.png";
    service.SetHits("k",
                    {FakeSearchService::Hit(service.ErrorPageUrl(), "err"),
                     FakeSearchService::Hit(service.EmptyBodyUrl(), "empty"),
                     FakeSearchService::Hit(image, "same"), FakeSearchService::Hit(image, "same")});
    view.inputs.keywordList = "k";
    // With two workers, both copies could download at once, and neither would find the other's
    // file.
    view.threadIndex = 0; // one after the other, so the second copy sees the first
    job.OnStartClicked();
    EXPECT_EQ(Message(),
              T("处理完成，共 1 个关键词，成功下载 1 张图片，相同图片 1 张，下载失败 2 张"));
    ASSERT_EQ(view.cleared.size(), 4u);
    EXPECT_EQ(view.cleared[0].icon, 1);
    EXPECT_EQ(view.cleared[0].state, T("下载图片失败！服务器返回 404"));
    EXPECT_EQ(view.cleared[1].icon, 1);
    EXPECT_EQ(view.cleared[1].state, T("下载图片失败！不是图片"));
    EXPECT_EQ(view.cleared[2].icon, 0);
    EXPECT_EQ(view.cleared[2].state, "same.png");
    EXPECT_EQ(view.cleared[3].icon, 0);
    // The second copy of the same image is not saved again; its row says an identical image
    // exists.
    EXPECT_EQ(view.cleared[3].state, T("存在相同图片！"));
    EXPECT_EQ(FilesBelow(KeywordFolder("k")), (std::vector<std::string>{"same.png"}));
    // The empty body was asked for twice; a 404 is an answer, asked once.
    int emptyAsked = 0, errorAsked = 0;
    for (const auto& r : service.Server().Requests()) {
        emptyAsked += r.path == "/empty.jpg";
        errorAsked += r.path == "/error.jpg";
    }
    EXPECT_EQ(emptyAsked, 2);
    EXPECT_EQ(errorAsked, 1);
    // The report holds what the rows showed, with the reasons.
    ASSERT_EQ(job.Report().Failures().size(), 2u);
    EXPECT_EQ(job.Report().Count(ItemState::Saved), 1);
    EXPECT_EQ(job.Report().Count(ItemState::Identical), 1);
    // One line per failure, address and reason split by a tab, lines joined by CRLF with none
    // after the last.
    EXPECT_EQ(job.Report().FailureListText(), service.ErrorPageUrl() + "\t" + T("服务器返回 404") +
                                                  "\r\n" + service.EmptyBodyUrl() + "\t" +
                                                  T("不是图片"));
}

TEST_F(KeywordJobTest, AStopEndsASilentSearchAtOnce) {
    // The service takes the request and never answers: without the stop the
    // page would wait out its three attempts of two minutes each.
    test::LocalHttpServer silent;
    silent.Silent("/j");
    ASSERT_TRUE(silent.Start());
    view.inputs.searchService = silent.BaseUrl();
    view.inputs.keywordList = "a|b";
    // The timer can only fire on this thread while the first OnStartClicked below is still running
    // its event loop, so this call is the stop click during the silent request.
    QTimer::singleShot(200, [this] { job.OnStartClicked(); });
    // A watchdog, not a speed check: it frees the request if the stop is
    // not seen, so the test ends either way.
    std::atomic<bool> finished{false}, watchdogFired{false};
    std::thread watchdog([&] {
        // Up to 2000 waits of 10 ms, 20 seconds in all, before the watchdog stops the server
        // itself.
        for (int i = 0; i < 2000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            watchdogFired = true;
            silent.Stop();
        }
    });
    job.OnStartClicked();
    finished = true;
    watchdog.join();
    EXPECT_FALSE(watchdogFired);
    // One request in all: the stop ends the attempt in progress, and the job neither retries it
    // nor starts "b".
    EXPECT_EQ(silent.RequestCount(), 1u); // no further attempt, no second keyword
    EXPECT_EQ(Message(),
              T("处理完成，共 2 个关键词，成功下载 0 张图片，相同图片 0 张，下载失败 0 张"));
    EXPECT_FALSE(job.IsRunning());
}

TEST_F(KeywordJobTest, AnAnswerAboveTheLimitIsAFailedPage) {
    // Hits enough to pass the limit: none of them is listed.
    std::string hits;
    // Stops once the text is longer than kMaxAnswerBytes, so the answer goes over the limit
    // whatever one hit's size.
    while (hits.size() <= size_t(kMaxAnswerBytes))
        hits += FakeSearchService::Hit(service.BaseUrl() + "/img/a.png", "t") + ",";
    test::LocalHttpServer huge;
    // Sent as bytes: the test server would spend its time compressing text.
    huge.Serve("/j", test::ServedResponse::Bytes("{\"list\":[" + hits + "{}]}"));
    ASSERT_TRUE(huge.Start());
    view.inputs.searchService = huge.BaseUrl();
    view.inputs.keywordList = "k";
    job.OnStartClicked();
    EXPECT_TRUE(view.rows.empty());
    // Each page fails as if it had no answer, so the job spends all its attempts: five pages of
    // three attempts each.
    EXPECT_EQ(huge.RequestCount(), 15u); // five empty pages of three attempts
}

TEST_F(KeywordJobTest, StopDuringTheFirstPageStartsNothingMoreAndCountsEveryKeyword) {
    view.inputs.keywordList = "a|b|c";
    // Thread count index 1; in this test the stop comes while the page is still being listed, so
    // no download has started yet.
    view.threadIndex = 1;
    // The second click arrives while the first page is being listed.
    view.onAppend = [this](FakeView& v) {
        // The third row of the first page triggers the stop before any further row or page.
        if (v.rows.size() == 3) job.OnStartClicked();
    };
    job.OnStartClicked();
    EXPECT_EQ(view.messages.size(), 1u);
    // The message still counts all three keywords, though only a's first page was asked.
    EXPECT_TRUE(StartsWithText(Message(), T("处理完成，共 3 个关键词，成功下载 ")));
    EXPECT_EQ(service.OffsetsAsked(), (std::vector<int>{0}));
    // Stopped during the scan: three rows, none of them started.
    EXPECT_EQ(view.cleared.size(), 3u);
    EXPECT_NE(std::find(view.captions.begin(), view.captions.end(), T("正在停止..")),
              view.captions.end());
    EXPECT_EQ(view.caption, T("开始采集"));
    // No worker thread is left running once OnStartClicked returns.
    EXPECT_EQ(job.State().runningWorkers.load(), 0);
}

TEST_F(KeywordJobTest, AServiceWithoutAnswersGivesFiveEmptyPagesOfThreeAttempts) {
    // An HTML page where the job expects a search answer, served under the "/busy/" base.
    service.Server().Serve("/busy/j", test::ServedResponse::Text("<html>busy</html>"));
    view.inputs.searchService = service.BaseUrl() + "/busy/";
    view.inputs.keywordList = "k";
    job.OnStartClicked();
    EXPECT_EQ(Message(),
              T("处理完成，共 1 个关键词，成功下载 0 张图片，相同图片 0 张，下载失败 0 张"));
    EXPECT_EQ(service.Server().RequestCount(), 15u);
    // Without a good page the offset never moves past 0.
    for (const auto& r : service.Server().Requests())
        EXPECT_EQ(r.query.at("sn"), "0");
}

TEST_F(KeywordJobTest, TitlesOfTheRecordedAnswerAreClean) {
    view.inputs.keywordList = "k";
    view.inputs.addressOnly = true;
    job.OnStartClicked();
    ASSERT_EQ(view.cleared.size(), 62u);
    int highlighted = 0;
    for (const Row& r : view.cleared) {
        // No markup or escape sequences are left in titles after decoding.
        EXPECT_FALSE(ContainsText(r.title, "<")) << r.title;
        EXPECT_FALSE(ContainsText(r.title, "\\u")) << r.title;
        // The search word appears in titles even with its highlight tags gone.
        highlighted += ContainsText(r.title, "mobike", Case::Ignore);
    }
    EXPECT_GT(highlighted, 3);
    bool quoted = false;
    for (const Row& r : view.cleared)
        quoted = quoted || ContainsText(r.title, T("“"));
    EXPECT_TRUE(quoted); // from \u201c
}

TEST_F(KeywordJobTest, BeyondFiveThousandRowsTheNextPageStartsWithAnEmptyList) {
    // The first image is held back, so a worker runs at every page start
    // and the list is never cleared; past 5000 rows the job lets every
    // download finish (the image comes once the job waits), and the next
    // page starts with an empty list.
    std::atomic<bool> released{false};
    service.Server().On("/held.png", [&](const test::SeenRequest&) {
        for (int i = 0; i < 30000 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return test::ServedResponse::Bytes("held", "image/png");
    });
    service.Server().Serve("/fast.png", test::ServedResponse::Bytes("fast", "image/png"));
    // All 5040 hits but the first have the same bytes. With automatic names each of them after the
    // first is identical: 1 + 1 saved, 5038 identical.
    std::vector<std::string> hits(5040,
                                  FakeSearchService::Hit(service.BaseUrl() + "/fast.png", "s"));
    hits[0] = FakeSearchService::Hit(service.BaseUrl() + "/held.png", "h");
    service.SetHits("many", hits);
    view.inputs.keywordList = "many";
    view.threadIndex = 9;
    view.onAppend = [&](FakeView& v) {
        // Once 5010 rows are listed the job is waiting for the held image, and the timer releases
        // it 200 ms later.
        if (v.rows.size() == 5010) QTimer::singleShot(200, [&] { released = true; });
    };
    job.SetNamingMode(kNameAuto);
    job.OnStartClicked();
    ASSERT_GE(view.clearedSizes.size(), 2u);
    EXPECT_EQ(view.clearedSizes[0], 0u);    // before the first page
    // 5010 rows are 167 pages of 30 hits; the job clears the list only after every download has
    // finished.
    EXPECT_EQ(view.clearedSizes[1], 5010u); // 167 pages, then the drain
    EXPECT_EQ(Message(),
              T("处理完成，共 1 个关键词，成功下载 2 张图片，相同图片 5038 张，下载失败 0 张"));
    // The report keeps every row of the job, also those the list dropped.
    EXPECT_EQ(job.Report().Total(), 5040);
}

TEST_F(KeywordJobTest, ALateImageGoesToItsOwnKeywordAndCountsUnderTheCurrentOne) {
    // The image of "a" is held until "b" lists its hit, so it is saved while
    // "b" is the current keyword: into a's folder all the same, counted in
    // b's caption and in the total.
    std::atomic<bool> released{false};
    service.Server().On("/late.png", [&](const test::SeenRequest&) {
        for (int i = 0; i < 30000 && !released; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return test::ServedResponse::Bytes("late", "image/png");
    });
    service.Server().Serve("/soon.png", test::ServedResponse::Bytes("soon", "image/png"));
    service.SetHits("a", {FakeSearchService::Hit(service.BaseUrl() + "/late.png", "l")});
    service.SetHits("b", {FakeSearchService::Hit(service.BaseUrl() + "/soon.png", "s")});
    view.inputs.keywordList = "a|b";
    view.onAppend = [&](FakeView& v) {
        // The second row is b's hit, so a's image finishes while b is the current keyword.
        if (v.rows.size() == 2) released = true;
    };
    job.SetNamingMode(kNameOriginal);
    job.OnStartClicked();
    EXPECT_EQ(Message(),
              T("处理完成，共 2 个关键词，成功下载 2 张图片，相同图片 0 张，下载失败 0 张"));
    EXPECT_EQ(FilesBelow(KeywordFolder("a")), std::vector<std::string>{"late.png"});
    EXPECT_EQ(FilesBelow(KeywordFolder("b")), std::vector<std::string>{"soon.png"});
    EXPECT_NE(
        std::find(view.captions.begin(), view.captions.end(), T("停止采集 (b 已采集 2 张图片)")),
        view.captions.end());
    // The list was not cleared while a's download ran.
    ASSERT_EQ(view.cleared.size(), 2u);
    // a's late row is still first, as the list was not cleared while its download ran.
    EXPECT_EQ(view.cleared[0].state, "late.png");
}

TEST_F(KeywordJobTest, AKeywordNeverNamesAFolderOutsideTheSaveFolder) {
    std::string root = tmp.path() + "/root";
    view.inputs.saveFolderText = root;
    view.inputs.keywordList = "..";
    view.inputs.maximumText = "1";
    job.OnStartClicked();
    EXPECT_EQ(Message(),
              T("处理完成，共 1 个关键词，成功下载 1 张图片，相同图片 0 张，下载失败 0 张"));
    // ".." becomes the full-width "．．" folder inside the root; the single file under the temporary
    // folder shows that nothing was written above the root.
    EXPECT_EQ(FilesBelow(root + "/" + T("．．")).size(), 1u);
    EXPECT_EQ(FilesBelow(tmp.path()).size(), 1u);
}

} // namespace
} // namespace tuji
