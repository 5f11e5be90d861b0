#include "collect/ImageDownload.h"

#include "app/Md5.h"
#include "app/Paths.h"
#include "app/Wait.h"
#include "collect/SavePath.h"
#include "fs/Files.h"
#include "support/LocalHttpServer.h"
#include "support/RawHttpServer.h"
#include "support/TempFolder.h"
#include "text/Encoding.h"
#include "web/RequestComponent.h"

#include <QCryptographicHash>
#include <QDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace tuji {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;
using test::RawHttpServer;
using test::ServedResponse;

const std::string kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);

// Every entry of the folder, hidden ones too: a failed download leaves none.
std::vector<std::string> Entries(const test::TempFolder& folder) {
    std::vector<std::string> names;
    for (const QString& n :
         QDir(folder.fsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names.push_back(n.toStdString());
    return names;
}

class ImageDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { SetWaitScale(0.01); }
    void TearDown() override { SetWaitScale(1.0); }
    test::TempFolder folder;
};

TEST_F(ImageDownloadTest, OnlyACompleteSuccessAnswerIsAnImage) {
    LocalHttpServer server;
    ServedResponse notFound = ServedResponse::Bytes(kJpeg + "looks like an image", "image/jpeg");
    notFound.status = 404;
    server.Serve("/404-image.jpg", notFound);
    server.Serve("/500-text.jpg", ServedResponse::Text("Internal error", "text/plain", 500));
    server.Serve("/404-page.jpg",
                 ServedResponse::Text("<html><body>gone</body></html>", "text/html", 404));
    server.Serve("/title.jpg", ServedResponse::Text("<html><head><TITLE>x</TITLE>", "text/html"));
    server.Serve("/empty.jpg", ServedResponse::Bytes("", "image/jpeg"));
    ServedResponse cut = ServedResponse::Bytes(kJpeg + "first half", "image/jpeg");
    cut.announcedLength = 5000;
    server.Serve("/cut.jpg", cut);
    server.Serve("/good.jpg", ServedResponse::Bytes(kJpeg + "good", "image/jpeg"));
    ASSERT_TRUE(server.Start());

    // A server that says 1000 bytes, sends 16 and hangs up.
    RawHttpServer shortBody({"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                             "Content-Length: 1000\r\nConnection: close\r\n\r\n",
                             kJpeg + "sixbyt"});
    ASSERT_TRUE(shortBody.Started());
    // Nothing listens here any more.
    std::string refused;
    {
        RawHttpServer gone({});
        refused = gone.Url("/a.jpg");
    }

    struct Case {
        std::string address;
        const char* reason; // UTF-8; empty: the image is good
    };
    const Case cases[] = {
        {server.Url("/404-image.jpg"), "服务器返回 404"},
        {server.Url("/500-text.jpg"), "服务器返回 500"},
        {server.Url("/404-page.jpg"), "服务器返回 404"},
        {server.Url("/title.jpg"), "不是图片"},
        {server.Url("/empty.jpg"), "不是图片"},
        {server.Url("/cut.jpg"), "数据不完整"},
        {shortBody.Url("/short.jpg"), "数据不完整"},
        {refused, "无法连接"},
        {server.Url("/good.jpg"), ""},
    };
    for (const Case& c : cases) {
        DownloadedImage image = DownloadImage(c.address, folder.path());
        EXPECT_EQ(TextToUtf8Lenient(image.failure()), c.reason) << c.address;
        EXPECT_EQ(image.ok(), *c.reason == '\0') << c.address;
        if (image.ok()) {
            EXPECT_EQ(image.md5(), Md5Hex(kJpeg + "good"));
            EXPECT_EQ(image.size(), long(kJpeg.size() + 4));
        }
        // Nothing of a failed body stays behind, not even its temporary file.
        EXPECT_TRUE(Entries(folder).empty()) << c.address;
    }
    // A 404 is an answer: it is not asked for again; a cut body is.
    size_t asked404 = 0, askedCut = 0;
    for (const auto& r : server.Requests()) {
        asked404 += r.path == "/404-image.jpg";
        askedCut += r.path == "/cut.jpg";
    }
    EXPECT_EQ(asked404, 1u);
    EXPECT_EQ(askedCut, 2u);
}

TEST_F(ImageDownloadTest, AnEncodingSentUnaskedIsUndone) {
    // gzip of the image bytes, sent as if the client had asked for it.
    const std::string image = kJpeg + [] {
        std::string s;
        for (int i = 0; i < 50; ++i)
            s += "zipped";
        return s;
    }();
    const std::string gzip(
        "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF\xFB\x7F\xE3\xFF\x03\x06\x01\x2F\x37\x4F\xB7"
        "\xAA\xCC\x82\x82\xD4\x94\x51\x92\x18\x12\x00\xC0\x0B\x9D\x08\x36\x01\x00\x00",
        40);
    RawHttpServer server({"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Encoding: "
                          "gzip\r\nContent-Length: 40\r\nConnection: close\r\n\r\n",
                          gzip});
    ASSERT_TRUE(server.Started());
    DownloadedImage downloaded = DownloadImage(server.Url("/z.jpg"), folder.path());
    ASSERT_TRUE(downloaded.ok()) << TextToUtf8Lenient(downloaded.failure());
    EXPECT_EQ(downloaded.md5(), Md5Hex(image));
    const std::string path = folder.file("z.jpg");
    ASSERT_TRUE(downloaded.SaveAs(path));
    EXPECT_EQ(ReadFileBytes(path), image);
}

// Two images racing for one name: the loser still compares its bytes with
// the winner's, so an identical image is not saved a second time as "_1".
TEST_F(ImageDownloadTest, ANameLostToAnIdenticalFileIsSeenAsTheSameImage) {
    const std::string image = kJpeg + "same bytes";
    LocalHttpServer server;
    server.Serve("/a.jpg", ServedResponse::Bytes(image, "image/jpeg"));
    ASSERT_TRUE(server.Start());
    const std::string path = folder.file("a.jpg");
    ASSERT_TRUE(WriteFileBytes(path, image));
    DownloadedImage downloaded = DownloadImage(server.Url("/a.jpg"), folder.path());
    ASSERT_TRUE(downloaded.ok());
    EXPECT_FALSE(downloaded.SaveAs(path));
    EXPECT_TRUE(downloaded.NameTaken());
    EXPECT_TRUE(downloaded.SameAs(path));
    EXPECT_EQ(SaveImageNoReplace(path, downloaded).status, SaveStatus::AlreadyThere);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.jpg"});
}

long ProcessKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

TEST_F(ImageDownloadTest, ABodyStreamsThroughBoundedMemory) {
    // 192 MiB made on the fly by the server: only the download could hold it.
    constexpr long long kSize = 192ll << 20;
    RawHttpServer server({"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                              std::to_string(kSize) + "\r\nConnection: close\r\n\r\n",
                          "", kSize});
    ASSERT_TRUE(server.Started());
    QCryptographicHash expected(QCryptographicHash::Md5);
    for (long long at = 0; at < kSize; at += 1 << 20)
        expected.addData(QByteArray::fromStdString(RawHttpServer::GeneratedBytes(at, 1 << 20)));

    // The peak resident size starts again from the current one ("5" resets
    // it), so what the download adds is measured, not earlier tests.
    bool peakReset = std::ofstream("/proc/self/clear_refs") << "5" ? true : false;
    const long before = ProcessKb("VmRSS:");
    RequestComponent::ResetLargestBodyHeld();
    DownloadedImage image = DownloadImage(server.Url("/huge.jpg"), folder.path());
    const long peak = ProcessKb("VmHWM:");
    ASSERT_TRUE(image.ok()) << TextToUtf8Lenient(image.failure());
    EXPECT_EQ(image.size(), kSize);
    EXPECT_EQ(image.md5(), expected.result().toHex().toStdString());
    EXPECT_EQ(RequestComponent::LargestBodyHeld(), 0); // no body in memory
    EXPECT_LE(image.LargestPiece(), size_t(1) << 20);
    if (peakReset && before > 0 && peak > 0) {
        EXPECT_LT(peak - before, 48 * 1024) << "peak " << peak << " kB, before " << before;
    }

    const std::string path = folder.file(image.ShortName() + ".jpg");
    EXPECT_EQ(SaveImageNoReplace(path, image).status, SaveStatus::Saved);
    EXPECT_EQ(QFileInfo(FsPath(path)).size(), kSize);
    EXPECT_EQ(Entries(folder).size(), 1u);
}

TEST_F(ImageDownloadTest, AFailedWriteIsNamedAndLeavesNothing) {
    RawHttpServer server(
        {"HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\nConnection: close\r\n\r\n", "", 4 << 20});
    ASSERT_TRUE(server.Started());
    // A full disk, as root sees one: no file of this process may grow past
    // 1 MiB (the write fails with EFBIG instead of a signal).
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    DownloadedImage image = DownloadImage(server.Url("/big.jpg"), folder.path());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(TextToUtf8Lenient(image.failure()), "写入失败");
    EXPECT_EQ(server.Connections(), 1); // a failed write is not tried again
    EXPECT_TRUE(Entries(folder).empty());

    // A target folder that is a file takes no temporary file either.
    ASSERT_TRUE(WriteFileBytes(folder.file("file"), "x"));
    image = DownloadImage(server.Url("/big.jpg"), folder.file("file"));
    EXPECT_EQ(TextToUtf8Lenient(image.failure()), "写入失败");
}

TEST_F(ImageDownloadTest, ClosingTheWindowEndsARunningTransferAtOnce) {
    // A server that trickles forever keeps a transfer alive past every
    // stall limit; only the abort ends it.
    RawHttpServer server({"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n", kJpeg, 0, true});
    ASSERT_TRUE(server.Started());
    std::string reason;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        reason = DownloadImage(server.Url("/slow.jpg"), folder.path()).failure();
        done = true;
    });
    while (server.Connections() == 0)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms); // some bytes are in the temporary file
    RequestComponent::AbortAllTransfers();
    // A watchdog, not a speed check: without the abort the transfer would
    // run until the server stops.
    for (int i = 0; i < 2000 && !done; ++i)
        std::this_thread::sleep_for(10ms);
    const bool endedByAbort = done;
    server.Stop();
    worker.join();
    RequestComponent::AllowTransfers();
    EXPECT_TRUE(endedByAbort);
    EXPECT_EQ(TextToUtf8Lenient(reason), "已中止");
    EXPECT_EQ(server.Connections(), 1); // no second attempt after an abort
    EXPECT_TRUE(Entries(folder).empty());
}

TEST(ErrorPageScanTest, FindsTheMarkerAcrossPiecesAndNeverAfterAZeroByte) {
    struct Case {
        std::vector<std::string> pieces;
        bool found;
    };
    const Case cases[] = {
        {{"<html><TiTlE>x"}, true},
        {{"<html><ti", "tle>"}, true},
        {{"<", "t", "i", "t", "l", "e", ">"}, true},
        {{std::string("\x89PNG\0", 5), "<title>"}, false},
        {{"abc", std::string("\0<title>", 8)}, false},
        {{"<titl", std::string("\0e>", 3)}, false},
        // An SVG picture's own <title> is its caption, not an error page's.
        {{"<?xml version=\"1.0\"?>\n<sv",
          "g xmlns=\"http://www.w3.org/2000/svg\"><title>t</title>"},
         false},
        {{"\xEF\xBB\xBF <svg><title>t</title></svg>"}, false},
        {{"<html><title>404</title><body><svg/></body></html>"}, true},
    };
    for (const Case& c : cases) {
        ErrorPageScan scan;
        for (const std::string& p : c.pieces)
            scan.Feed(p);
        EXPECT_EQ(scan.Found(), c.found) << c.pieces.front();
    }
}

} // namespace
} // namespace tuji
