// tuji download against a local server: defaults from a seeded settings
// file, options over them, standard input, the per-item lines, the exit
// statuses, Ctrl-C, and the same files as the batch download page.

#include "FolderFiles.h"
#include "RunTuji.h"
#include "app/Paths.h"
#include "app/ui/MessageBox.h"
#include "download/ui/BatchDownloadPage.h"
#include "fs/Files.h"
#include "settings/ui/WindowControls.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

#include <QPushButton>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace tuji {
namespace {

using test::LocalHttpServer;
using test::RunTuji;
using test::ServedResponse;
using test::TempFolder;

// Each test gets its own server, temporary folder and settings file, and the seeded list names
// urls served by this server.
class DownloadCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Serve("/img/a.png", ServedResponse::Bytes(kA, "image/png"));
        server.Serve("/pics/b.png", ServedResponse::Bytes(kB, "image/png"));
        ASSERT_TRUE(server.Start());
        settings = dir.file("settings.ini");
        saved = dir.file("saved");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(saved)));
        // The page as the window saved it: original names, the list in
        // its side file.
        test::SeedSettings(settings, "下载图片",
                           {{"编辑框保存目录", saved},
                            {"单选框原图片名", T("真")},
                            {"单选框原图片路径", T("假")},
                            {"单选框自动命名", T("假")},
                            {"组合框线程数", "1"}});
        // The list is CRLF-separated with a trailing break.
        test::SeedSideFile(settings, "下载图片", "编辑框图片地址列表",
                           server.Url("/img/a.png") + "\r\n" + server.Url("/pics/b.png") + "\r\n");
    }

    // 16 bytes: the 0x89 byte, which opens a PNG signature, then the 15 characters after it.
    const std::string kA = std::string("\x89PNG first image", 16);
    const std::string kB = std::string("\x89PNG second one", 15);
    LocalHttpServer server;
    TempFolder dir;
    std::string settings, saved;
};

TEST_F(DownloadCommandTest, StoredListFolderAndNamingWithoutADisplay) {
    std::string before;
    ReadFileBytes(settings, before);
    // The window is open and holds the settings: the run only reads them.
    SettingsStore window;
    ASSERT_TRUE(window.Open(settings));
    // With no list and no folder on the command line, both come from the seeded page settings.
    const auto run = RunTuji({"download", "--settings", settings});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto files = test::FolderFiles(QString::fromStdString(saved));
    // Original names: each file is named after the last part of its url path.
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.png", kA}, {"b.png", kB}}));
    // Two threads: the lines end in any order.
    std::map<std::string, std::vector<std::string>> items;
    // Keyed by the url, the second field, so the comparison ignores the order of the lines.
    for (const auto& item : run.Items())
        items[item.at(1)] = item;
    EXPECT_EQ(
        items,
        (std::map<std::string, std::vector<std::string>>{
            {server.Url("/img/a.png"), {"saved", server.Url("/img/a.png"), saved + "/a.png"}},
            {server.Url("/pics/b.png"), {"saved", server.Url("/pics/b.png"), saved + "/b.png"}}}))
        << run.out;
    // Read, never written.
    std::string after;
    ReadFileBytes(settings, after);
    // Byte-for-byte equality shows the run left the file exactly as it was.
    EXPECT_EQ(after, before);
}

TEST_F(DownloadCommandTest, StandardInputAndOptionsOverrideForThisRunOnly) {
    const std::string other = dir.file("other");
    const std::string list =
        server.Url("/img/a.png") + "\n" + server.Url("/missing.png") + "\nno address\n";
    // -o replaces the stored folder, --naming path keeps the url path below it, -q silences
    // standard error, and "-" reads the list from standard input.
    const auto run = RunTuji(
        {"download", "--settings", settings, "--naming", "path", "-o", other, "-q", "-"}, list);
    // Exit status 1: the run finished, but some items failed.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err; // quiet
    EXPECT_EQ(test::FolderFiles(QString::fromStdString(other)),
              (std::map<std::string, std::string>{{"img/a.png", kA}}));
    // The stored folder stays empty, and the "img/a.png" above shows path naming took the place of
    // original names.
    EXPECT_TRUE(test::FolderFiles(QString::fromStdString(saved)).empty());
    std::map<std::string, std::string> states;
    for (const auto& item : run.Items())
        states[item[1]] = item[0];
    // A line that is not an address becomes a failed item, not a usage error.
    EXPECT_EQ(states, (std::map<std::string, std::string>{{server.Url("/img/a.png"), "saved"},
                                                          {server.Url("/missing.png"), "failed"},
                                                          {"no address", "failed"}}));

    // The same run again: the images are there already.
    const auto again =
        RunTuji({"download", "--settings", settings, "--naming", "path", "-o", other, "-"},
                server.Url("/img/a.png") + "\n");
    // A file already present with the same bytes counts as success: exit 0, with the item marked
    // identical.
    EXPECT_EQ(again.exitCode, 0) << again.err;
    ASSERT_EQ(again.Items().size(), 1u);
    EXPECT_EQ(again.Items()[0][0], "identical");
}

TEST_F(DownloadCommandTest, UsageErrorsSayWhatIsWrongInOneLine) {
    // Each case pairs the arguments with the word that standard error must mention.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"download", "--bogus"}, "--bogus"},
        {{"download", "--threads", "11"}, "--threads"},
        {{"download", "--naming", "title"}, "--naming"},
        {{"download", "--output"}, "--output"},
        {{"download", "--quiet=yes"}, "--quiet"},
        {{"download", dir.file("no-such-list.txt")}, "no-such-list.txt"},
        {{"download", "--settings", dir.file("none.ini")}, "none.ini"},
        {{"frobnicate"}, "frobnicate"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"modify", dir.file("no-such-folder")}, "no-such-folder"},
        {{"rehost", dir.file("no-such-folder")}, "no-such-folder"},
        {{"modify", dir.path(), "--scale", "abc"}, "--scale"},
        {{"modify", dir.path(), "--format", "psd"}, "--format"},
        {{"collect", "--size", "huge", "x"}, "--size"},
    };
    for (const auto& [args, named] : cases) {
        std::vector<std::string> full = args;
        // Except for the unknown commands, the fixture's settings file is added after the command
        // word unless the case names its own, so every case runs against the seeded settings.
        if (full[0] != "frobnicate" && full[0] != "--frobnicate" &&
            std::find(full.begin(), full.end(), "--settings") == full.end()) {
            full.insert(full.begin() + 1, settings);
            full.insert(full.begin() + 1, "--settings");
        }
        const auto run = RunTuji(full);
        SCOPED_TRACE(full.back());
        // Exit status 2 marks a usage error.
        EXPECT_EQ(run.exitCode, 2);
        // Exactly one newline: the complaint is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // No usage error started a download into the stored folder.
    EXPECT_TRUE(test::FolderFiles(QString::fromStdString(saved)).empty());
}

TEST_F(DownloadCommandTest, CtrlCStartsNoFurtherLineAndExits130) {
    std::string list;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "/slow/" + std::to_string(i) + ".png";
        ServedResponse slow = ServedResponse::Bytes(kA + std::to_string(i), "image/png");
        // Each response is held back 1.5 s, so a signal sent once the first request is seen
        // arrives while downloads are still running.
        slow.delay = std::chrono::milliseconds(1500);
        server.Serve(path, slow);
        list += server.Url(path) + "\n";
    }
    const std::string out = dir.file("slow");
    // Only this run's requests are then seen by the polling and the count below.
    server.ClearRequests();
    const auto run = RunTuji({"download", "--settings", settings, "-j", "1", "-o", out, "-"}, list,
                             [&](QProcess& p) {
                                 // Once the first download runs (the handler is in place by then).
                                 auto slowAsked = [&] {
                                     for (const auto& request : server.Requests())
                                         if (request.path.rfind("/slow/", 0) == 0) return true;
                                     return false;
                                 };
                                 // Waits at most 500 × 10 ms = 5 s for the first /slow/ request
                                 // before sending SIGINT.
                                 for (int i = 0; i < 500 && !slowAsked(); ++i)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 ::kill(static_cast<pid_t>(p.processId()), SIGINT);
                             });
    // 130 is 128 plus SIGINT's number 2, the shell's convention for an interrupted program.
    EXPECT_FALSE(run.crashed) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 130) << run.err;
    // Fewer than six requests: not every listed download was begun.
    EXPECT_LT(server.RequestCount(), 6u);
    // Whatever was written is whole: every file is one of the images.
    const auto files = test::FolderFiles(QString::fromStdString(out));
    EXPECT_LE(files.size(), 2u);
    // Each slow body is kA followed by its index, so every file must begin with kA.
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(bytes.substr(0, kA.size()), kA) << name;
}

// Reseeds the page for path naming with the list also under the older key, lets the page download
// into the stored folder, then runs the command into another folder and expects the same files.
TEST_F(DownloadCommandTest, WritesWhatThePageWritesFromTheSameSettings) {
    // The list also as the key of older files, for a page that reads it there.
    test::SeedSettings(settings, "下载图片",
                       {{"编辑框图片地址列表",
                         server.Url("/img/a.png") + "\r\n" + server.Url("/pics/b.png") + "\r\n"},
                        {"单选框原图片名", T("假")},
                        {"单选框原图片路径", T("真")}});
    TempFolder program;
    SetProgramFolder(program.path());
    {
        SettingsStore store;
        store.Open(settings, SettingsMode::Memory);
        BatchDownloadPage page;
        RestoreWindowControls(store, &page, T("下载图片"));
        // Message boxes the page raises are answered Ok without being shown.
        ScopedMessageResponder answer([](const MessageRequest&) { return MessageButton::Ok; });
        page.findChild<QPushButton*>(QString::fromUtf8("按钮开始下载"))->click();
    }
    // These files are read right after the page is destroyed, so the download the click started
    // must already have finished.
    const auto byPage = test::FolderFiles(QString::fromStdString(saved));
    ASSERT_EQ(byPage.size(), 2u);

    const std::string other = dir.file("by-command");
    // No list argument: the list comes from the same settings the page used.
    const auto run = RunTuji({"download", "--settings", settings, "-o", other});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Same names and the same bytes as the page wrote.
    EXPECT_EQ(test::FolderFiles(QString::fromStdString(other)), byPage);
}

} // namespace
} // namespace tuji
