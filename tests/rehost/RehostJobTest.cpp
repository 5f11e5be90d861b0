/*
 * End-to-end tests of RehostJob, the job that fetches the images an article refers to, saves them
 * under the results folder and rewrites the references. Each test writes articles into a temporary
 * folder and serves images from a local HTTP server, or replaces the downloader. A FakeRehostView
 * supplies the inputs and answers, and records captions, progress lines, rows, messages and
 * questions. The tests check the view's record, the bytes written and the counts in job.Report().
 * SetUp registers the responses and the default inputs. StartServer is called only by tests that
 * fetch, and it points the old domain at the server. Each Run() is one press of the start/stop
 * button, so a second call while the job is running stops it.
 */
#include "rehost/RehostJob.h"

#include "app/Md5.h"
#include "app/Wait.h"
#include "collect/ImageDownload.h"
#include "fs/Files.h"
#include "rehost/FakeRehostView.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace tuji {
namespace {

using test::FakeRehostView;
using test::FakeRow;
using test::LocalHttpServer;
using test::ServedResponse;
using test::TempFolder;

// Each constant is built with an explicit length because of the embedded zero bytes; without that
// length the string would stop at the first "\0". The two contents differ, so they get different
// hash names.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR one", 13);
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF two", 14);

class RehostJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Waits are shortened for the test; TearDown restores the scale.
        SetWaitScale(0.01);
        // one.PNG and copy.png serve the same bytes to exercise sharing one saved file, while
        // empty.jpg and page.jpg serve bodies that are not images and must fail.
        server.Serve("/img/one.PNG", ServedResponse::Bytes(kPng, "image/png"));
        server.Serve("/img/copy.png", ServedResponse::Bytes(kPng, "image/png"));
        server.Serve("/img/two.jpeg", ServedResponse::Bytes(kJpeg, "image/jpeg"));
        server.Serve("/img/empty.jpg", ServedResponse::Bytes(""));
        server.Serve("/img/page.jpg",
                     ServedResponse::Text("<html><head><TITLE>Not here</TITLE></head></html>"));
        view.inputs.articleFolder = folder.path();
        view.inputs.filter = "*.htm";
        // The image folder is typed with a backslash, yet the results use "files/img/".
        view.inputs.imageFolder = "files\\img";
    }
    void TearDown() override { SetWaitScale(1.0); }

    // Only tests that download start the server: one stopped before it has
    // begun to listen would never stop.
    void StartServer() {
        ASSERT_TRUE(server.Start());
        // With the old domain set to the server's host and port, relative references such as
        // "/img/one.PNG" resolve to the local server, as DownloadAddress does for "old.cn:8080".
        view.inputs.oldDomain = "127.0.0.1:" + std::to_string(server.Port());
    }

    void WriteArticle(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(folder.file(name), bytes));
    }
    // The results folder sits directly in the article folder and ends with "/", so file names can
    // be appended.
    std::string Results() const { return folder.path() + "/" + T("转存结果") + "/"; }
    std::string Result(const std::string& name) const { return ReadFileBytes(Results() + name); }
    void Run(ListingMethod method = ListingMethod::Walk) { job.StartOrStopRehosting(method); }

    LocalHttpServer server;
    TempFolder folder;
    FakeRehostView view;
    // job is declared after view, so view is already constructed when job is given it.
    RehostJob job{view};
};

TEST_F(RehostJobTest, RehostsAnArticleFolder) {
    StartServer();
    const std::string absolute = server.Url("/img/two.jpeg");
    // The article mixes quote styles, an upper-case tag, unquoted values, an absolute address, two
    // names for the same content, two bodies that are not images and an address that is then
    // excluded.
    const std::string article = "<html><meta property=\"og:image\" "
                                "content=\"http://example.com/img/one.PNG\">"
                                "<img src=\"/img/one.PNG\"> <IMG SRC='" +
                                absolute +
                                "' alt=x><a href=\"/img/one.PNG\">big</a>"
                                "<img src=img/copy.png><img src=/img/empty.jpg>"
                                "<img src=\"/img/page.jpg\"><img src=\"/rel.gif\"></html>";
    WriteArticle("a.htm", article);
    // An article without references is still written to the results, while notes.txt does not
    // match "*.htm" and is never read.
    WriteArticle("plain.htm", "<p>no images \xE4\xB8\xAD</p>");
    WriteArticle("notes.txt", "<img src=\"/img/one.PNG\">");
    view.inputs.excluded = "rel.gif";
    // The closing question is answered yes, so the results folder is the one recorded in
    // openedFolders.
    view.answerYes = true;
    Run();

    // Saved names come from ShortHash of the content plus an extension, so "one.PNG" is saved as
    // ".png" and "two.jpeg" as ".jpg".
    const std::string png = ShortHash(kPng) + ".png", jpg = ShortHash(kJpeg) + ".jpg";
    // One file for the two references with the same content.
    EXPECT_EQ(ReadFileBytes(Results() + "files/img/" + png), kPng);
    EXPECT_EQ(ReadFileBytes(Results() + "files/img/" + jpg), kJpeg);
    std::string expected = article;
    expected = ReplaceText(expected, "\"/img/one.PNG\"", "\"/files/img/" + png + "\"");
    expected = ReplaceText(expected, "img/copy.png", "/files/img/" + png);
    expected = ReplaceText(expected, absolute, "/files/img/" + jpg);
    EXPECT_EQ(Result("a.htm"), expected);
    EXPECT_EQ(Result("plain.htm"), "<p>no images \xE4\xB8\xAD</p>");
    EXPECT_FALSE(PathExists(Results() + "notes.txt"));

    // Nothing was written outside the results folder.
    QDirIterator it(folder.fsPath(), QDir::Files, QDirIterator::Subdirectories);
    int written = 0;
    while (it.hasNext()) {
        std::string path = TextFromFsPath(it.next());
        if (StartsWithText(path, Results()))
            ++written;
        else
            EXPECT_TRUE(path == folder.file("a.htm") || path == folder.file("plain.htm") ||
                        path == folder.file("notes.txt"))
                << path;
    }
    // Four files: two articles and two images, the copy of the PNG adding none.
    EXPECT_EQ(written, 4);

    EXPECT_EQ(view.captions, (std::vector<std::string>{T("停止转存"), T("开始转存")}));
    // Progress lines are "(total:index)" followed by the article name without its extension.
    EXPECT_EQ(view.barMaximum, 2);
    EXPECT_EQ(view.progressLines, (std::vector<std::string>{"(2:1)a", "(2:2)plain"}));
    EXPECT_FALSE(view.running);
    // The live rows are cleared at the end; finishedRows keeps what they showed.
    EXPECT_TRUE(view.rows.empty());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0],
              T("转存完成。写入 2 篇文章，转存 3 张图片，失败 2 个图片地址，排除 1 个图片地址。"
                "\r\n转存结果保存在这个目录：") +
                  Results() + T("\r\n\r\n请问是否打开它？"));
    // These counts are the numbers in the question: 2 articles and 2 images saved plus 1 identical
    // image make 3 images rehosted, with 2 failures and 1 exclusion.
    EXPECT_EQ(job.Report().Count(ItemState::Saved), 2 + 2); // two articles, two images
    EXPECT_EQ(job.Report().Count(ItemState::Identical), 1); // the same PNG again
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 2);
    EXPECT_EQ(job.Report().Count(ItemState::Excluded), 1);
    ASSERT_EQ(view.offeredFailures.size(), 1u);
    // A failure line is the article path, a tab, the address fetched, a tab and the reason.
    EXPECT_NE(view.offeredFailures[0].find(folder.file("a.htm") + "\t" +
                                           server.Url("/img/page.jpg") + "\t" + T("下载失败：") +
                                           ReasonNotImage()),
              std::string::npos)
        << view.offeredFailures[0];
    EXPECT_EQ(view.openedFolders, std::vector<std::string>{Results()});

    // Rows: reverse article order; saved ones show the saved relative path.
    std::vector<std::pair<int, std::string>> rows;
    for (const FakeRow& row : view.finishedRows)
        rows.push_back({row.icon, row.status});
    const std::string failed = T("下载失败 ");
    // Five rows for five references, the excluded one having none; the two failures come first
    // because rows run in reverse order.
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{
                        {kIconFailed, failed},
                        {kIconFailed, failed},
                        {kIconSaved, "files/img/" + png},
                        {kIconSaved, "files/img/" + jpg},
                        {kIconSaved, "files/img/" + png},
                    }));
    EXPECT_EQ(view.finishedRows[3].reference, absolute);
}

TEST_F(RehostJobTest, NewAddressFollowsNewDomainAndImageFolder) {
    StartServer();
    const std::string png = ShortHash(kPng) + ".png";
    struct Case {
        const char* imageFolder;
        const char* newDomain;
        std::string address;
        std::string savedAt;
    } cases[] = {
        {"files\\img", "", "/files/img/" + png, "files/img/" + png},
        {"files\\img", "www.my.cn", "http://www.my.cn/files/img/" + png, "files/img/" + png},
        {"files\\img\\", "", "/files/img//" + png, "files/img/" + png},
        {"", "", "/" + png, png},
        {"pics", "my.cn", "http://my.cn/pics/" + png, "pics/" + png},
    };
    WriteArticle("a.htm", "<img src=\"/img/one.PNG\">");
    // Every case reruns the same article, so each Run's results replace the last.
    for (const Case& c : cases) {
        view.inputs.imageFolder = c.imageFolder;
        view.inputs.newDomain = c.newDomain;
        Run();
        EXPECT_EQ(Result("a.htm"), "<img src=\"" + c.address + "\">") << c.imageFolder;
        EXPECT_EQ(ReadFileBytes(Results() + c.savedAt), kPng) << c.imageFolder;
    }
}

// "a.html" does not match "*.htm", so the job reports the folder and filter, passes through its
// captions, asks nothing and creates no results folder.
TEST_F(RehostJobTest, NoMatchingFilesIsReportedAndNothingChanges) {
    WriteArticle("a.html", "<img src=/img/one.PNG>");
    Run();
    EXPECT_EQ(view.messages, std::vector<std::string>{T("在这个目录下‘") + folder.path() +
                                                      T("’找不到‘*.htm’类型的文件！")});
    EXPECT_EQ(view.captions, (std::vector<std::string>{T("停止转存"), T("开始转存")}));
    EXPECT_TRUE(view.questions.empty());
    EXPECT_FALSE(PathExists(Results()));
}

// A folder that climbs out of the results folder is refused before anything is fetched or created,
// either inside the results or above them.
TEST_F(RehostJobTest, ImageFolderOutsideTheResultsFolderIsRefused) {
    WriteArticle("a.htm", "<img src=/img/one.PNG>");
    view.inputs.imageFolder = "..\\..\\img";
    Run();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find(".."), std::string::npos);
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(PathExists(Results()));
    EXPECT_FALSE(PathExists(folder.path() + "/../img"));
}

TEST_F(RehostJobTest, StopDuringAnArticleWritesItWithTheRewritesMadeSoFar) {
    StartServer();
    // The 300 ms delay keeps a download in flight when the stop comes.
    server.Serve("/slow/1.gif", ServedResponse::Bytes("GIF89a-1").WithHeader("X", "1"));
    ServedResponse slow = ServedResponse::Bytes("GIF89a-slow");
    slow.delay = std::chrono::milliseconds(300);
    server.Serve("/slow/2.gif", slow);
    server.Serve("/slow/3.gif", slow);
    const std::string article = "<img src=/slow/1.gif><img src=/slow/2.gif><img src=/slow/3.gif>";
    WriteArticle("a.htm", article);
    WriteArticle("b.htm", "<img src=/slow/1.gif>");
    view.threadCountIndex = 0; // one download at a time
    bool stopped = false;
    // The first row to show the downloading icon presses the button again. Rows run last to first,
    // so /slow/3.gif is in flight; it still completes and is rewritten, 1.gif and 2.gif are never
    // requested, and b.htm is never reached.
    view.onRowChanged = [&](int, int icon) {
        if (icon == kIconDownloading && !stopped) {
            stopped = true;
            Run(); // the second press: stop
        }
    };
    Run();

    EXPECT_EQ(view.captions,
              (std::vector<std::string>{T("停止转存"), T("正在停止中.."), T("开始转存")}));
    // Rows run from the last reference to the first: only /slow/3.gif had
    // been started when the stop came.
    const std::string name = ShortHash("GIF89a-slow") + ".gif";
    EXPECT_EQ(Result("a.htm"),
              "<img src=/slow/1.gif><img src=/slow/2.gif><img src=/files/img/" + name + ">");
    EXPECT_FALSE(PathExists(Results() + "b.htm"));
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(RehostJobTest, LeftAndRightClickListDifferently) {
    StartServer();
    WriteArticle("a.htm", "");
    WriteArticle("ba.htm", "");
    view.inputs.filter = "a*";
    Run(ListingMethod::Walk); // unanchored pattern: both names contain "a"
    EXPECT_EQ(view.barMaximum, 2);
    Run(ListingMethod::Search); // whole-name wildcard: only a.htm
    EXPECT_EQ(view.barMaximum, 1);
    EXPECT_EQ(view.progressLines.back(), "(1:1)a");
}

TEST_F(RehostJobTest, NeverMoreDownloadsAtOnceThanChosen) {
    StartServer();
    std::atomic<int> now{0}, most{0};
    // The handler counts the requests in flight. The compare-exchange loop raises most to n only
    // when n is larger, reloading seen on each failed try, and the 60 ms sleep makes overlapping
    // requests visible.
    server.On("/many.gif", [&](const test::SeenRequest& request) {
        int n = ++now;
        int seen = most.load();
        while (n > seen && !most.compare_exchange_weak(seen, n)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        --now;
        return ServedResponse::Bytes("GIF89a" + request.target);
    });
    std::string article;
    // Eight distinct queries give eight fetches with distinct bodies, since each answer includes
    // its request target.
    for (int i = 0; i < 8; ++i)
        article += "<img src=/many.gif?" + std::to_string(i) + ">";
    WriteArticle("a.htm", article);
    view.threadCountIndex = 1;
    Run();
    // threadCountIndex 1 allows at most two downloads at once.
    EXPECT_LE(most.load(), 2);
    EXPECT_EQ(server.RequestCount(), 8u);
    EXPECT_EQ(Result("a.htm").find("/many.gif"), std::string::npos);
}

TEST_F(RehostJobTest, ImageThatCannotBeSavedKeepsItsReference) {
    StartServer();
    WriteArticle("a.htm", "<img src=/img/one.PNG>");
    ASSERT_TRUE(QDir().mkpath(FsPath(Results())));
    // A file named "files" stands where the image folder must be made, so saving fails after the
    // download.
    ASSERT_TRUE(WriteFileBytes(Results() + "files", "a file where the folder should be"));
    Run();
    EXPECT_EQ(Result("a.htm"), "<img src=/img/one.PNG>");
    // The failed row is still there to be read, and the failure is counted
    // and listed with its reason.
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].icon, kIconFailed);
    EXPECT_TRUE(StartsWithText(view.rows[0].status, T("保存失败 ")));
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_TRUE(
        StartsWithText(view.questions[0], T("转存完成。写入 1 篇文章，转存 0 张图片，失败 1 个")))
        << view.questions[0];
    ASSERT_EQ(job.Report().Failures().size(), 1u);
    EXPECT_EQ(job.Report().Failures()[0].source,
              folder.file("a.htm") + "\t" + server.Url("/img/one.PNG"));
    EXPECT_EQ(job.Report().Failures()[0].detail, T("保存失败：‘转存结果/files’不是文件夹"));
    EXPECT_EQ(view.offeredFailures.size(), 1u);
}

TEST_F(RehostJobTest, HalfWrittenImagesAreNeverLeftBehind) {
    StartServer();
    WriteArticle("a.htm", "<img src=/img/one.PNG>");
    Run();
    // Hidden entries are listed too, so any leftover temporary file would show up beside the final
    // image.
    QDirIterator it(FsPath(Results() + "files/img"),
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::vector<std::string> names;
    while (it.hasNext())
        names.push_back(TextFromFsPath(it.next()));
    EXPECT_EQ(names, std::vector<std::string>{Results() + "files/img/" + ShortHash(kPng) + ".png"});
}

// Links planted in the results folder: nothing is ever written through
// them, and what could not be written is failed and listed.
class RehostLinkTest : public RehostJobTest {
protected:
    // The parent folder is created first, then a symbolic link is made at "at" pointing to
    // "target".
    void Link(const std::string& target, const std::string& at) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(FsPath(at)).absolutePath()));
        ASSERT_TRUE(QFile::link(FsPath(target), FsPath(at))) << at;
    }
    std::string FailureText() const { return job.Report().FailureListText(); }

    TempFolder elsewhere;
};

TEST_F(RehostLinkTest, AResultFileLinkedToTheSourceArticle) {
    StartServer();
    const std::string article = "<img src=\"/img/one.PNG\">";
    WriteArticle("a.htm", article);
    // The result file is a link back to the source article; the job must fail that article instead
    // of overwriting the source through it.
    Link("../a.htm", Results() + "a.htm");
    Run();
    EXPECT_EQ(ReadFileBytes(folder.file("a.htm")), article);
    EXPECT_TRUE(QFileInfo(FsPath(Results() + "a.htm")).isSymLink());
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 1);
    EXPECT_NE(
        FailureText().find(folder.file("a.htm") + "\t" + T("文章写入失败：‘转存结果/a.htm’是链接")),
        std::string::npos)
        << FailureText();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_TRUE(StartsWithText(view.questions[0], T("转存完成。写入 0 篇文章（1 篇未能写入）")))
        << view.questions[0];
}

// Each case replaces one level of the results path with a link to another folder; nothing may be
// written there and every image fails.
TEST_F(RehostLinkTest, ResultsFolderOrImageFolderLinkedElsewhere) {
    StartServer();
    WriteArticle("a.htm", "<img src=\"/img/one.PNG\">");
    WriteArticle("b.htm", "<img src=\"/img/one.PNG\"><img src=\"/img/two.jpeg\">");
    struct Case {
        std::string link;
        const char* reason;
    } cases[] = {
        {Results() + "files/img", "保存失败：‘转存结果/files/img’是链接"},
        {Results() + "files", "保存失败：‘转存结果/files’是链接"},
        {Results(), "保存失败：‘转存结果’是链接"},
    };
    for (const Case& c : cases) {
        // Both calls clear the last case: removeRecursively empties a real folder and
        // QFile::remove deletes the results folder when it was a link.
        QDir(FsPath(Results())).removeRecursively();
        QFile::remove(FsPath(folder.path() + "/" + T("转存结果")));
        std::string link = c.link;
        // The trailing "/" of Results() is dropped, so the link is made at the folder's own path.
        if (link.back() == '/') link.pop_back();
        Link(elsewhere.path(), link);
        Run();
        // Nothing went to the other folder, the article is left as it was.
        EXPECT_TRUE(QDir(elsewhere.fsPath())
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.link;
        EXPECT_NE(FailureText().find(folder.file("a.htm") + "\t" + server.Url("/img/one.PNG") +
                                     "\t" + T(c.reason)),
                  std::string::npos)
            << FailureText();
        // The articles are written (but for a linked results folder), each
        // with its references as they were.
        EXPECT_EQ(job.Report().Count(ItemState::Saved), c.link == Results() ? 0 : 2) << c.link;
        EXPECT_EQ(job.Report().Count(ItemState::Failed), c.link == Results() ? 5 : 3) << c.link;
        if (c.link != Results()) {
            EXPECT_EQ(Result("b.htm"), "<img src=\"/img/one.PNG\"><img src=\"/img/two.jpeg\">");
        }
    }
    // The linked folders are detected before any fetch, so the server sees no request in any case.
    EXPECT_EQ(server.RequestCount(), 0u); // known to fail before anything was fetched
}

TEST_F(RehostLinkTest, AnImageNameLinkedToAnotherFile) {
    StartServer();
    WriteArticle("a.htm", "<img src=\"/img/one.PNG\">");
    const std::string victim = elsewhere.file("victim.png");
    ASSERT_TRUE(WriteFileBytes(victim, "not the image"));
    // The image's hash name is a link to an unrelated file. The job neither writes through it nor
    // treats the existing file as the same image.
    Link(victim, Results() + "files/img/" + ShortHash(kPng) + ".png");
    Run();
    EXPECT_EQ(ReadFileBytes(victim), "not the image");
    // Not taken for the same image either: the reference stays.
    EXPECT_EQ(Result("a.htm"), "<img src=\"/img/one.PNG\">");
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 1);
    EXPECT_EQ(job.Report().Count(ItemState::Identical), 0);
}

TEST_F(RehostJobTest, ResultsThatCannotBeWrittenAreFailuresNotSuccess) {
    // Root writes into read-only folders, so the folder is made unusable
    // instead: "转存结果" is a file.
    StartServer();
    WriteArticle("a.htm", "<img src=\"/img/one.PNG\">");
    WriteArticle("b.htm", "<p>text</p>");
    // A file bearing the results folder's name makes every write fail, so the count is one image
    // and both articles.
    ASSERT_TRUE(WriteFileBytes(folder.path() + "/" + T("转存结果"), "in the way"));
    Run();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_TRUE(StartsWithText(
        view.questions[0],
        T("转存完成。写入 0 篇文章（2 篇未能写入），转存 0 张图片，失败 1 个图片地址")))
        << view.questions[0];
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 3);
    EXPECT_EQ(job.Report().Count(ItemState::Saved), 0);
    ASSERT_EQ(view.offeredFailures.size(), 1u);
    EXPECT_NE(view.offeredFailures[0].find(folder.file("b.htm") + "\t" + T("文章写入失败：")),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder.path() + "/" + T("转存结果")), "in the way");
}

TEST_F(RehostJobTest, ASecondPressWhileListingStopsInsteadOfStartingAgain) {
    StartServer();
    // Enough articles for the listing to take a while and keep the window
    // alive meanwhile; the second press arrives then.
    for (int i = 0; i < 4000; ++i)
        WriteArticle("a" + std::to_string(i) + ".htm", "");
    bool pressedWhileListing = false;
    // The zero-delay timer runs from the event loop during the listing; a negative barMaximum
    // shows the total was not yet known when the second press came.
    QTimer::singleShot(0, [this, &pressedWhileListing] {
        pressedWhileListing = view.barMaximum < 0;
        Run();
    });
    Run();
    ASSERT_TRUE(pressedWhileListing);
    EXPECT_EQ(view.captions,
              (std::vector<std::string>{T("停止转存"), T("正在停止中.."), T("开始转存")}));
    // After the stop, no question is asked and no results folder exists.
    EXPECT_TRUE(view.questions.empty());
    EXPECT_FALSE(PathExists(Results()));
    EXPECT_FALSE(job.Running());
}

TEST_F(RehostJobTest, TagsLazyImagesSrcsetEntitiesDataAndRealTypes) {
    StartServer();
    const std::string svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\">"
                            "<title>logo</title></svg>";
    const std::string webp = std::string("RIFF\x1a\0\0\0WEBPVP8 \x0e\0\0\0 webp", 26);
    server.Serve("/img/logo.svg", ServedResponse::Bytes(svg, "image/svg+xml"));
    server.Serve("/img/photo.jpg", ServedResponse::Bytes(webp, "image/webp"));
    // Only a query with "b" gets the JPEG, so the test fails unless "&amp;" in the src is decoded
    // to "&" before fetching.
    server.On("/img/get", [](const test::SeenRequest& r) {
        return ServedResponse::Bytes(r.query.count("b") ? kJpeg : "", "image/jpeg");
    });
    const std::string data = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
    // The lazy tag's data-src is rehosted while its data: src is kept. Both srcset entries are
    // rewritten, and the saved extensions follow the served content, not the name: photo.jpg is
    // served as WebP.
    const std::string article =
        "<p>\n<img\n  class=\"lazy\"\n  data-src=\"/img/one.PNG\"\n  src=\"" + data +
        "\"\n  alt=\"\">\n<img srcset=\"/img/photo.jpg 1x, /img/logo.svg 2x\" "
        "src=\"/img/get?a=1&amp;b=2\"></p>";
    WriteArticle("a.htm", article);
    Run();
    const std::string png = "/files/img/" + ShortHash(kPng) + ".png";
    const std::string wp = "/files/img/" + ShortHash(webp) + ".webp";
    const std::string sv = "/files/img/" + ShortHash(svg) + ".svg";
    const std::string jp = "/files/img/" + ShortHash(kJpeg) + ".jpg";
    EXPECT_EQ(Result("a.htm"), "<p>\n<img\n  class=\"lazy\"\n  data-src=\"" + png + "\"\n  src=\"" +
                                   data + "\"\n  alt=\"\">\n<img srcset=\"" + wp + " 1x, " + sv +
                                   " 2x\" src=\"" + jp + "\"></p>");
    EXPECT_EQ(ReadFileBytes(Results() + sv.substr(1)), svg);
    EXPECT_EQ(job.Report().Count(ItemState::Failed), 0) << job.Report().FailureListText();
    // One PNG, one WebP, one SVG and one JPEG request make four requests; the data: address is
    // never fetched.
    EXPECT_EQ(server.RequestCount(), 4u); // never the data: address
}

TEST_F(RehostJobTest, DomainsWithSchemesAndArticlesInTheirOwnEncodings) {
    std::map<std::string, std::string> fetched; // article -> address asked for
    std::mutex lock;
    // Downloads can run on several threads, hence the mutex. Each fetched address is stored under
    // its text after the last "/", so every case finds its own fetch by file name.
    job.SetDownloader([&](const std::string& address) {
        std::lock_guard<std::mutex> hold(lock);
        fetched[address.substr(address.rfind('/') + 1)] = address;
        return kJpeg;
    });
    struct Case {
        const char* name;
        std::string article; // "@" marks the image address
        std::string address; // "@" in the article, as written
        std::string fetch;
    } cases[] = {
        {"latin1.htm", "<meta charset=\"iso-8859-1\"><p>caf\xE9</p><img src=\"@\">", "/caf\xE9.jpg",
         "https://old.com/caf%E9.jpg"},
        {"gbk.htm", "<p>" + T("图片说明：") + "</p><img src=\"@\">", "/" + T("图片") + "/g.jpg",
         "https://old.com/%E5%9B%BE%E7%89%87/g.jpg"},
        {"big5.htm", "<meta charset=big5><p>\xB9\xCF\xA4\xF9</p><img src=\"@\">",
         "/\xB9\xCF\xA4\xF9/b.jpg", "https://old.com/%B9%CF%A4%F9/b.jpg"},
        {"utf8.htm", "<meta charset=gb2312><p>\xE4\xB8\xAD</p><img src=\"@\">",
         "/\xE5\x9B\xBE/u.jpg", "https://old.com/%E5%9B%BE/u.jpg"},
    };
    for (const Case& c : cases)
        WriteArticle(c.name, ReplaceText(c.article, "@", c.address));
    view.inputs.oldDomain = "https://old.com/";
    view.inputs.newDomain = "https://cdn";
    Run();
    // Every case gets the same JPEG, so all references become the one new address under the https
    // new domain.
    const std::string address = "https://cdn/files/img/" + ShortHash(kJpeg) + ".jpg";
    for (const Case& c : cases) {
        std::string file = c.fetch.substr(c.fetch.rfind('/') + 1);
        EXPECT_EQ(fetched[file], c.fetch) << c.name;
        EXPECT_EQ(Result(c.name), ReplaceText(c.article, "@", address)) << c.name;
    }
}

TEST_F(RehostJobTest, ARealPageWithLazyTagsOverSeveralLines) {
    // Two <img> tags over four lines each, their address in data-src only.
    const std::string page =
        ReadFileBytes(std::string(TUJI_TEST_DATA) + "/rehost/articles/lazy-image-3.htm");
    // The page must exist, or the expected text would equal an empty result.
    ASSERT_FALSE(page.empty());
    WriteArticle("lazy.htm", page);
    // Each address gets its own content, so the two images get different hash names.
    job.SetDownloader([](const std::string& address) { return "GIF89a" + address; });
    Run();
    std::string expected = page;
    for (const char* ext : {"jpg", "png"}) {
        const std::string address = std::string("https://p3-juejin.byteimg.com/tos-cn-i-k3u1fbpfcp/"
                                                "0579d17015b145a88dd93992c6447d7d~tplv-k3u1fbpfcp-"
                                                "watermark.") +
                                    ext;
        expected = ReplaceText(expected, "\"" + address + "\"",
                               "\"/files/img/" + ShortHash("GIF89a" + address) + ".gif\"");
    }
    // The replacements must have changed the text; otherwise an unchanged result would pass.
    EXPECT_NE(expected, page);
    EXPECT_EQ(Result("lazy.htm"), expected);
}

} // namespace
} // namespace tuji
